#include "engine/render/RendererComponent.h"

#include "engine/GameObject.h"
#include "engine/render/SceneRenderer.h"

namespace engine::render {

std::shared_ptr<RenderWorld> RendererComponent::AttachWorld() {
  if (auto w = world_.lock()) return w;
  SceneRenderer* sr = SceneRenderer::Current();
  if (!sr) return nullptr;
  world_ = sr->SharedWorld();
  return world_.lock();
}

void RendererComponent::WatchTransform() { transform().Watch(TransformWatch::Render); }

}  // namespace engine::render
