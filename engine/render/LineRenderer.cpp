/*
 * Keeps one ribbon registered with the render world, which is handed a pointer to line_ the first
 * time the component is enabled with a world present. Disabling only clears a flag in the line,
 * and the registration lasts until Release.
 */
#include "engine/render/LineRenderer.h"

#include "engine/GameObject.h"

namespace engine::render {

// The world's pointer to line_ must be withdrawn before the member goes away.
LineRenderer::~LineRenderer() { Release(); }

void LineRenderer::Release() {
  if (auto w = World(); w && lineId_) w->DestroyLine(lineId_);
  lineId_ = {};
}

void LineRenderer::SetPositionCount(int count) { line_.points.resize(static_cast<size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index >= 0 && index < positionCount()) line_.points[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? line_.points[static_cast<size_t>(index)] : Vec3{};
}

void LineRenderer::SetUseWorldSpace(bool world) {
  line_.worldSpace = world;
  if (gameObject()) line_.transform = transform().localToWorldMatrix();
}

void LineRenderer::SetSharedMaterial(MaterialPtr material) {
  line_.material = std::move(material);
  ownMaterial_ = false;
}

const MaterialPtr& LineRenderer::material() {
  // Copies once; SetSharedMaterial clears the flag, so the next call after it copies again.
  if (!ownMaterial_ && line_.material) {
    line_.material = line_.material->Clone(line_.material->Name() + " (Instance)");
    ownMaterial_ = true;
  }
  return line_.material;
}

void LineRenderer::OnEnable() {
  line_.enabled = true;
  line_.transform = transform().localToWorldMatrix();
  auto w = AttachWorld();
  // A line that is enabled again keeps its first registration.
  if (w && !lineId_) {
    lineId_ = w->AddLine(&line_);
    WatchTransform();
  }
}

void LineRenderer::OnDisable() { line_.enabled = false; }

void LineRenderer::SyncTransform() { line_.transform = transform().localToWorldMatrix(); }

}  // namespace engine::render
