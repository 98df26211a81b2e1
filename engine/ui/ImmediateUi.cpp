/*
 * Collects labels in a service of the current engine, stamped with the frame that drew them;
 * readers get a copy while that stamp is at most one frame old.
 */
#include "engine/ui/ImmediateUi.h"

#include "engine/Engine.h"
#include "engine/camera/Viewport.h"

namespace engine {

namespace {
struct ImmediatePass {
  std::uint64_t frame = 0;
  std::vector<ImmediateLabel> labels;
};
}  // namespace

void ImmediateUi::Label(const Rect& guiRect, std::string text, int fontSize, Color color) {
  Engine& engine = Engine::Current();
  ImmediatePass& pass = engine.Service<ImmediatePass>();
  const std::uint64_t frame = engine.time().frameCount;
  // The first label of a new frame drops the older ones.
  if (pass.frame != frame) {
    pass.labels.clear();
    pass.frame = frame;
  }
  const float h = Viewport::Height();
  // Flips y: in a viewport 600 high, y 10 and height 20 give 570.
  Rect screen{guiRect.x, h - guiRect.y - guiRect.height, guiRect.width, guiRect.height};
  pass.labels.push_back({guiRect, screen, std::move(text), fontSize, color});
}

std::vector<ImmediateLabel> ImmediateUi::Labels() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return {};
  ImmediatePass* pass = engine->FindService<ImmediatePass>();
  if (!pass) return {};
  // This frame's pass, or the last frame's while this one has not reached its pass yet.
  if (pass->frame + 1 < engine->time().frameCount) return {};
  return pass->labels;
}

}  // namespace engine
