// The window's SDL events into the engine's input system: the mouse (which also acts as the
// primary touch), fingers and keys (Escape and the back key feed "Back"). SDL gives the mouse
// in window coordinates, which differ from the drawable's pixels on high-density screens;
// everything reaches the input system in drawable pixels from the bottom-left, y up, the
// space the canvases and cameras use.
#pragma once
#include <optional>

#include "engine/Event.h"
#include "engine/input/InputEvent.h"

union SDL_Event;

namespace engine {
class Engine;
}

namespace engine::render {

class Window;

struct WindowSizes {
  int windowWidth = 0, windowHeight = 0;      // SDL's window coordinates
  int drawableWidth = 0, drawableHeight = 0;  // pixels
};

// The input event for an SDL event, in drawable pixels; none for what is not input.
std::optional<InputEvent> WindowInputEvent(const SDL_Event& event, const WindowSizes& sizes);

// Feeds a window's events to an engine's input system while it lives.
class WindowInput {
 public:
  WindowInput(Window& window, Engine& engine);
  // One event, as the window raises it; true when it was input.
  bool Feed(const SDL_Event& event);

 private:
  Window& window_;
  Engine& engine_;
  ScopedConnection connection_;
};

}  // namespace engine::render
