// What joins the UI and input to a scene renderer, for as long as it lives: the UI tree is
// drawn into the 2D list each frame and the immediate-mode labels over it; texts are measured
// with the real fonts and image sprite names checked against the sprite catalogue; the
// window's events reach the input system. The scene renderer makes one for itself.
#pragma once
#include <memory>

#include "engine/Event.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/WindowInput.h"

namespace engine {
class Engine;
}

namespace engine::render {

class SceneRenderer;

class UiBridge {
 public:
  UiBridge(SceneRenderer& renderer, Engine& engine);
  ~UiBridge();
  UiBridge(const UiBridge&) = delete;
  UiBridge& operator=(const UiBridge&) = delete;

  // Null without a window (the null renderer).
  WindowInput* Input() { return input_.get(); }

 private:
  UiRenderer ui_;
  ConnectionList connections_;
  std::unique_ptr<WindowInput> input_;
};

}  // namespace engine::render
