#include "engine/render/UiBridge.h"

#include "engine/render/SceneRenderer.h"
#include "engine/render/UiSprites.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::render {

UiBridge::UiBridge(SceneRenderer& renderer, Engine& engine) {
  // Without the default face there is nothing to measure with; the estimate stays.
  if (Font::Default()) Text::SetMeasurer([](const Text& text, float maxWidth) { return UiRenderer::Measure(text, maxWidth); });
  engine::Image::SetSpriteCatalogue([](std::string_view name) { return UiSprites::Exists(name); });
  connections_.Add(renderer.drawUi.Connect([this](DrawList2D& list) {
    for (const UiDrawItem& item : Ui::CollectDrawList()) ui_.DrawItem(list, item);
  }));
  // The labels are made in the immediate-mode pass, after the tree is drawn.
  connections_.Add(renderer.drawImmediateUi.Connect([this](DrawList2D& list) { ui_.DrawLabels(list, ImmediateUi::Labels()); }));
  if (Window* window = renderer.System().GetWindow()) input_ = std::make_unique<WindowInput>(*window, engine);
}

UiBridge::~UiBridge() {
  connections_.Clear();
  input_.reset();
  Text::SetMeasurer(nullptr);
  engine::Image::SetSpriteCatalogue(nullptr);
}

}  // namespace engine::render
