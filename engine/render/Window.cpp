/*
 * Opens an SDL window with an OpenGL 3.3 core context, on the desktop or offscreen, and turns
 * SDL's event queue into the window's own events. Open builds everything step by step into
 * Handles, whose destructor undoes whatever was reached, so each failure can simply return null.
 * PollEvents then keeps the closing and minimised flags and raises events when they change.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace engine::render {

struct Window::Handles {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoStarted = false;
  // The order matters: the context goes before its window, and both before the video subsystem
  // they depend on.
  ~Handles() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// Only looks at the environment and does not try to connect. A variable that is set but empty
// counts as not set.
bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

namespace {

// Keeps the GL driver's libraries mapped for the rest of the process once a context exists.
// Otherwise every window closed unloads them (Mesa's software driver pulls in LLVM) and the
// next one loads them again, and allocations they keep cannot be traced to any library.
void PinGlDriverLibraries() {
  // The names are gathered first and opened afterwards, so that dlopen does not run inside the
  // loader's own walk over its libraries.
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const char* name = info->dlpi_name;
        if (name && *name &&
            (std::strstr(name, "/dri/") || std::strstr(name, "libEGL") || std::strstr(name, "libGL") ||
             std::strstr(name, "libglapi") || std::strstr(name, "libLLVM") || std::strstr(name, "libgallium")))
          static_cast<std::vector<std::string>*>(out)->push_back(name);
        // Zero tells dl_iterate_phdr to go on to the next library.
        return 0;
      },
      &paths);
  // RTLD_NOLOAD loads nothing new and only finds libraries already mapped; RTLD_NODELETE then
  // marks them to stay.
  for (const std::string& p : paths) dlopen(p.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

Window::Window() : handles_(std::make_unique<Handles>()) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  std::unique_ptr<Window> w(new Window());
  w->offscreen_ = options.offscreen;
  Handles& h = *w->handles_;
  const char* wanted = options.offscreen ? "offscreen" : nullptr;
  // SDL runs one video driver per process and reads the driver hint only when video starts. If
  // video is already up with the other kind of driver, the hint below would change nothing, so
  // Open fails instead.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* current = SDL_GetCurrentVideoDriver();
    bool isOffscreen = current && std::strcmp(current, "offscreen") == 0;
    if (isOffscreen != options.offscreen) {
      error = std::string("SDL video already runs the '") + (current ? current : "?") + "' driver";
      return nullptr;
    }
  }
  // Offscreen wins over an inherited SDL_VIDEODRIVER; a window takes the desktop's default.
  if (wanted)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, wanted, SDL_HINT_OVERRIDE);
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // Set only after a successful start, because SDL counts starts and stops of a subsystem and the
  // destructor must give back just the one taken here.
  h.videoStarted = true;

  // These attributes have to be set before the window is created, since they decide its pixel
  // format as well as the context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.resizable && !options.offscreen) flags |= SDL_WINDOW_RESIZABLE;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  h.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!h.window) {
    error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  h.context = SDL_GL_CreateContext(h.window);
  if (!h.context) {
    error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(h.window, h.context) != 0) {
    error = std::string("OpenGL context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetSwapInterval(options.vsync && !options.offscreen ? 1 : 0);
  // Comes after the context is made, when the driver's libraries have been loaded and can be
  // found.
  PinGlDriverLibraries();
  return w;
}

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(handles_->window, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(handles_->window, &w, &h);
  return h;
}

void Window::Present() { SDL_GL_SwapWindow(handles_->window); }

void* Window::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void Window::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      // Closing the last window makes SDL send both a close event and SDL_QUIT. The flag, which is
      // not reset here, lets OnCloseRequested go out just once for the two.
      if (!closeRequested_) {
        closeRequested_ = true;
        OnCloseRequested.Raise();
      }
    } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(handles_->window)) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (!closeRequested_) {
            closeRequested_ = true;
            OnCloseRequested.Raise();
          }
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          // Minimised and hidden count as one state, so a hide that follows a minimise raises
          // nothing more. An offscreen window is created hidden and must not count as minimised.
          // The flag changes before the event is raised, so handlers already see the new value.
          if (!minimized_ && !offscreen_) {
            minimized_ = true;
            OnMinimizedChanged.Raise(true);
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimized_) {
            minimized_ = false;
            OnMinimizedChanged.Raise(false);
          }
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Passes the drawable size in pixels and not the event's own numbers, which are in
          // window units and can differ on high-DPI screens.
          OnResized.Raise(Width(), Height());
          break;
        default: break;
      }
    }
    // Raw listeners run last, for every event, so the flags are already up to date when they look
    // at the window.
    OnSdlEvent.Raise(e);
  }
}

}  // namespace engine::render
