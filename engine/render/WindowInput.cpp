#include "engine/render/WindowInput.h"

#include <SDL.h>

#include "engine/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Window.h"

namespace engine::render {

namespace {
// The size SDL measures the mouse in for the event's window; the drawable's when unknown.
void WindowCoordinates(const SDL_Event& e, WindowSizes& sizes) {
  Uint32 id = 0;
  if (e.type == SDL_MOUSEMOTION) id = e.motion.windowID;
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) id = e.button.windowID;
  SDL_Window* w = id != 0 ? SDL_GetWindowFromID(id) : nullptr;
  int width = 0, height = 0;
  if (w) SDL_GetWindowSize(w, &width, &height);
  sizes.windowWidth = width > 0 && height > 0 ? width : sizes.drawableWidth;
  sizes.windowHeight = width > 0 && height > 0 ? height : sizes.drawableHeight;
}
}  // namespace

std::optional<InputEvent> WindowInputEvent(const SDL_Event& event, const WindowSizes& sizes) {
  if (sizes.windowWidth <= 0 || sizes.windowHeight <= 0) return std::nullopt;
  std::optional<InputEvent> e = TranslateSdlEvent(event, sizes.windowWidth, sizes.windowHeight);
  if (!e) return e;
  // Fingers come as fractions of the window and the mouse in window coordinates: both scale
  // to the drawable alike.
  e->position.x *= static_cast<float>(sizes.drawableWidth) / static_cast<float>(sizes.windowWidth);
  e->position.y *= static_cast<float>(sizes.drawableHeight) / static_cast<float>(sizes.windowHeight);
  return e;
}

WindowInput::WindowInput(Window& window, Engine& engine)
    : window_(window), engine_(engine), connection_(window.OnSdlEvent.Connect([this](const SDL_Event& e) { Feed(e); })) {}

bool WindowInput::Feed(const SDL_Event& event) {
  WindowSizes sizes;
  sizes.drawableWidth = window_.Width();
  sizes.drawableHeight = window_.Height();
  WindowCoordinates(event, sizes);
  std::optional<InputEvent> e = WindowInputEvent(event, sizes);
  if (!e) return false;
  engine_.Service<InputSystem>().Queue(std::move(*e));
  return true;
}

}  // namespace engine::render
