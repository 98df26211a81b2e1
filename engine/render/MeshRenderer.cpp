#include "engine/render/MeshRenderer.h"

#include "engine/GameObject.h"

namespace engine::render {

MeshRenderer::~MeshRenderer() { Release(); }

void MeshRenderer::Release() {
  if (auto w = World(); w && instance_) w->DestroyInstance(instance_);
  instance_ = {};
}

void MeshRenderer::SetMesh(MeshPtr mesh) {
  mesh_ = std::move(mesh);
  if (auto w = World(); w && instance_) w->SetMeshAndMaterial(instance_, mesh_, material_);
}

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
  material_ = std::move(material);
  ownMaterial_ = false;
  if (auto w = World(); w && instance_) w->SetMeshAndMaterial(instance_, mesh_, material_);
}

const MaterialPtr& MeshRenderer::material() {
  if (!ownMaterial_ && material_) {
    material_ = material_->Clone(material_->Name() + " (Instance)");
    ownMaterial_ = true;
    if (auto w = World(); w && instance_) w->SetMeshAndMaterial(instance_, mesh_, material_);
  }
  return material_;
}

void MeshRenderer::SetPropertyBlock(const PropertyBlock& block) {
  block_ = block;
  if (auto w = World(); w && instance_) w->SetColor(instance_, block_.GetColor(kColorProperty));
}

bool MeshRenderer::IsDrawn() const {
  auto w = World();
  return w && instance_ && w->IsEnabled(instance_);
}

void MeshRenderer::OnEnable() {
  auto w = AttachWorld();
  if (!w) return;
  if (!w->Alive(instance_)) {
    instance_ = w->CreateInstance(mesh_, material_, transform().localToWorldMatrix());
    w->SetColor(instance_, block_.GetColor(kColorProperty));
    WatchTransform();
  } else {
    w->SetTransform(instance_, transform().localToWorldMatrix());
    w->SetEnabled(instance_, true);
  }
}

void MeshRenderer::OnDisable() {
  if (auto w = World(); w && instance_) w->SetEnabled(instance_, false);
}

void MeshRenderer::SyncTransform() {
  // A switched-off renderer draws nothing; switching it on again sends its pose.
  if (!isActiveAndEnabled()) return;
  if (auto w = World(); w && instance_) w->SetTransform(instance_, transform().localToWorldMatrix());
}

}  // namespace engine::render
