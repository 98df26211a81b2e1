// Draws the UI's draw list into the renderer's 2D pass each frame: images with their sprites
// (the built-in generated art and the pictures registered here), fills and slicing, texts in
// DejaVu Sans, canvas-group alpha and mask clips.
#pragma once
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/render/Image.h"

namespace engine::render {
class SceneRenderer;
}

namespace app {

class UiPainter {
 public:
  explicit UiPainter(engine::render::SceneRenderer& renderer);
  // A picture under a sprite name (replaces one of the same name).
  static void RegisterSprite(const std::string& name, const engine::render::Image& image);
  // Tells the UI which sprite names exist.
  static void InstallCatalogue();

 private:
  engine::ScopedConnection connection_;
};

}  // namespace app
