/*
 * Keeps one render-world instance in step with a component's look, colour and pose. Setters store
 * the new value in the component first and pass it to the instance when there is one, so changes
 * made earlier are picked up when OnEnable creates it. After that, switching off and on only hides
 * and shows the instance, until Release destroys it. Mesh and material pairs go through
 * SharedLook, which hands renderers with the same pair the same Look.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/GameObject.h"
#include "engine/RunState.h"

namespace engine::render {

namespace {
// The run's looks by the pair they hold; an entry goes with the last renderer using it, at the
// next miss. A live entry holds its mesh and material, so their addresses cannot be reused under it.
struct LookRun {
  std::map<std::pair<const Mesh*, const Material*>, std::weak_ptr<const MeshRenderer::Look>> looks;
  size_t sweepAt = 64;  // sweeping at every miss would cost renderers with materials of their own dearly
};

std::shared_ptr<const MeshRenderer::Look> SharedLook(MeshPtr mesh, MaterialPtr material) {
  auto& run = RunState<LookRun>();
  auto& looks = run.looks;
  // Taken before the pointers are moved into the new Look below, which leaves both arguments null.
  const auto key = std::make_pair(mesh.get(), material.get());
  auto it = looks.find(key);
  if (it != looks.end())
    if (auto look = it->second.lock()) return look;
  size_t& sweepAt = run.sweepAt;
  if (looks.size() >= sweepAt) {
    std::erase_if(looks, [](const auto& entry) { return entry.second.expired(); });
    // The threshold follows what survived: 100 live looks put the next sweep at 200 entries, 10
    // put it back at 64. Sweep cost therefore stays in proportion to the entries added.
    sweepAt = std::max<size_t>(64, looks.size() * 2);
  }
  auto look = std::make_shared<const MeshRenderer::Look>(MeshRenderer::Look{std::move(mesh), std::move(material)});
  // Also replaces an expired entry left under the same pair.
  looks[key] = look;
  return look;
}
}  // namespace

// Even an empty renderer gets a look, of two nulls, so look_ itself is never null and can be
// dereferenced without a check.
MeshRenderer::MeshRenderer() : look_(SharedLook(nullptr, nullptr)) {}

MeshRenderer::MeshRenderer(MeshPtr mesh, MaterialPtr material) : look_(SharedLook(std::move(mesh), std::move(material))) {}

MeshRenderer::~MeshRenderer() { Release(); }

void MeshRenderer::SetLook(MeshPtr mesh, MaterialPtr material) {
  look_ = SharedLook(std::move(mesh), std::move(material));
  if (auto w = World(); w && instance_) w->SetMeshAndMaterial(instance_, look_->mesh, look_->material);
}

void MeshRenderer::Release() {
  if (auto w = World(); w && instance_) w->DestroyInstance(instance_);
  // Cleared so that a second call, such as the destructor's, finds nothing to destroy.
  instance_ = {};
}

void MeshRenderer::SetMesh(MeshPtr mesh) { SetLook(std::move(mesh), look_->material); }

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
  // The next material() call clones again, from the new shared material.
  ownMaterial_ = false;
  SetLook(look_->mesh, std::move(material));
}

const MaterialPtr& MeshRenderer::material() {
  if (!ownMaterial_ && look_->material) {
    ownMaterial_ = true;
    // The clone has its own address and so its own look. The returned reference points into that
    // look; copy the pointer to keep it past the next mesh or material change.
    SetLook(look_->mesh, look_->material->Clone(look_->material->Name() + " (Instance)"));
  }
  return look_->material;
}

void MeshRenderer::SetPropertyBlock(const PropertyBlock& block) {
  const std::optional<Color> main = block.GetColor(kColorProperty);
  hasColor_ = main.has_value();
  color_ = main.value_or(Color{});
  if (block.HasOthers())
    otherProperties_ = std::make_unique<PropertyBlock>(block);
  else
    otherProperties_.reset();
  if (auto w = World(); w && instance_) w->SetColor(instance_, OwnColor());
}

void MeshRenderer::GetPropertyBlock(PropertyBlock& out) const {
  // The whole block was copied with its "_Color", so nothing needs adding.
  if (otherProperties_) {
    out = *otherProperties_;
    return;
  }
  out.Clear();
  if (hasColor_) out.SetColor(kColorProperty, color_);
}

bool MeshRenderer::IsDrawn() const {
  auto w = World();
  return w && instance_ && w->IsEnabled(instance_);
}

void MeshRenderer::OnEnable() {
  auto w = AttachWorld();
  if (!w) return;
  if (!w->Alive(instance_)) {
    instance_ = w->CreateInstance(look_->mesh, look_->material, transform().localToWorldMatrix());
    w->SetColor(instance_, OwnColor());
    WatchTransform();
  } else {
    // Only the pose is resent: look and colour changes reach a hidden instance directly, but
    // SyncTransform skips it.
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
