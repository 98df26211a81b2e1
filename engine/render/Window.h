// The game's window and its OpenGL 3.3 core context, through SDL2. Offscreen, SDL's
// offscreen video driver renders through Mesa's EGL with no display at all (screenshots, CI).
#pragma once
#include <memory>
#include <string>

#include "engine/Event.h"

union SDL_Event;

namespace engine::render {

struct WindowOptions {
  std::string title = "Vorlakin";
  int width = 540;   // portrait 9:16
  int height = 960;
  bool resizable = true;
  bool offscreen = false;
  bool vsync = true;  // ignored offscreen
};

// True when a desktop session is there to show a window (X11 or Wayland).
bool DisplayAvailable();

class Window {
 public:
  // Null, with `error` filled, when SDL cannot open the window or make a GL 3.3 core context.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Offscreen() const { return offscreen_; }
  // The drawable size in pixels.
  int Width() const;
  int Height() const;
  void Present();
  // Drains SDL's queue: raw events go to OnSdlEvent (the input system), and closing,
  // minimising and resizing are tracked and announced.
  void PollEvents();
  bool CloseRequested() const { return closeRequested_; }
  bool Minimized() const { return minimized_; }
  // The context's GL entry points (for the GL renderer).
  static void* GetProcAddress(const char* name);

  Event<const SDL_Event&> OnSdlEvent;
  Event<> OnCloseRequested;
  Event<bool> OnMinimizedChanged;  // true when minimised or hidden, false when back
  Event<int, int> OnResized;       // drawable width, height

 private:
  struct Handles;
  Window();
  std::unique_ptr<Handles> handles_;
  bool offscreen_ = false;
  bool closeRequested_ = false;
  bool minimized_ = false;
};

}  // namespace engine::render
