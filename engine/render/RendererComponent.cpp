/*
 * Gives a component its render world: the remembered one while it lives, else the current scene
 * renderer's, whose serial is then remembered.
 */
#include "engine/render/RendererComponent.h"

#include "engine/GameObject.h"
#include "engine/render/SceneRenderer.h"

namespace engine::render {

RenderWorld* RendererComponent::AttachWorld() {
  if (RenderWorld* w = World()) return w;
  SceneRenderer* sr = SceneRenderer::Current();
  if (!sr) return nullptr;
  std::shared_ptr<RenderWorld> w = sr->SharedWorld().lock();
  worldSerial_ = w ? w->Serial() : 0;
  return w.get();
}

void RendererComponent::WatchTransform() { transform().Watch(TransformWatch::Render); }

}  // namespace engine::render
