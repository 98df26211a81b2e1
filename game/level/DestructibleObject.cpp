/*
 * Puts the results of the destruction simulation into the scene. Setup binds the voxels, collects
 * their positions and drawn instances and loads them into destruction_, which OnUpdate then
 * advances by the frame time. The simulation answers through the private view methods, which move
 * poses, switch off colliders and renderers and start effects, sounds and coins. A voxel index
 * means the same slot in _voxels, the instances and the simulation's data.
 */
#include "game/level/DestructibleObject.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/camera/Camera.h"
#include "engine/feedback/FeedbackPlayer.h"
// Collider.h needs Rigidbody complete for its Ref.
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "game/level/EulerRotation.h"
#include "game/level/Voxel.h"
#include "game/level/coins/CoinsAsset.h"

namespace game {

using engine::Vec3;

// Call before Setup, which moves both values out; a later Setup needs them given again.
void DestructibleObject::SetVoxelData(std::vector<float> health, DependencyGraph dependencies) {
  health_ = std::move(health);
  dependencies_ = std::move(dependencies);
}

std::shared_ptr<CoinsAsset> DestructibleObject::CoinsAssetInUse() {
  if (!_coinsAsset) _coinsAsset = std::make_shared<CoinsAsset>();
  return _coinsAsset;
}

// Gives null both for an index past the end and for a voxel that no longer exists.
Voxel* DestructibleObject::VoxelAt(VoxelIndex v) const { return v < _voxels.size() ? _voxels[v].Get() : nullptr; }

void DestructibleObject::Setup() {
  camera_ = engine::Camera::main();
  feedbacks_ = GetComponent<engine::FeedbackPlayer>();
  floatingText_ = feedbacks_ ? feedbacks_->Find<engine::FloatingTextFeedback>() : nullptr;

  engine::render::MaterialPtr material = engine::render::MaterialLibrary::Shared().Find("VoxelColored");
  std::vector<Vec3> positions(_voxels.size());
  instances_.assign(_voxels.size(), {});
  const engine::Transform& root = transform();
  // Under a root at the origin, unrotated and unscaled, a direct child's local pose equals its
  // world pose, so WritePose can set local values without converting. This is taken once; a root
  // moved later is not noticed.
  rootAtOrigin_ = root.position() == Vec3{} && root.rotation() == engine::Quat::Identity() && root.lossyScale() == Vec3::One();
  if (engine::render::SceneRenderer* sr = engine::render::SceneRenderer::Current()) world_ = sr->SharedWorld();
  for (size_t i = 0; i < _voxels.size(); ++i) {
    Voxel* voxel = _voxels[i].Get();
    // A missing voxel keeps its slot, with position zero and a default instance, so the later
    // indices still match the health and dependency lists.
    if (!voxel) continue;
    voxel->Bind(this, static_cast<VoxelIndex>(i));
    voxel->Setup();
    positions[i] = voxel->transform().position();
    // The pose matrices use this one scale for the whole model, so the voxels need to share it.
    if (i == 0) voxelScale_ = voxel->transform().lossyScale();
    if (_isGradientColorModel) {
      // The blend follows world height: with _maxHeight 10, a voxel at y 2.5 gets t 0.25, and a
      // red of 1 at the bottom and 0 at the top gives 0.75. A height of zero gives the bottom
      // colour instead of a division by zero.
      float t = _maxHeight > 0 ? engine::math::Clamp01(positions[i].y / _maxHeight) : 0.0f;
      engine::Color c{_bottomColor.r + (_topColor.r - _bottomColor.r) * t,
                      _bottomColor.g + (_topColor.g - _bottomColor.g) * t,
                      _bottomColor.b + (_topColor.b - _bottomColor.b) * t,
                      _bottomColor.a + (_topColor.a - _bottomColor.a) * t};
      if (engine::render::MeshRenderer* r = voxel->Renderer()) {
        if (material) r->SetSharedMaterial(material);
        // The colour goes in a per-renderer block, so the voxels can differ in colour while
        // sharing one material.
        engine::render::PropertyBlock block;
        block.SetColor(engine::render::kColorProperty, c);
        r->SetPropertyBlock(block);
      }
    }
    if (engine::render::MeshRenderer* r = voxel->Renderer()) instances_[i] = r->Instance();
  }
  DestructionSettings settings;
  settings.scene.gravity = _gravity;
  settings.scene.impulse = _impulse;
  settings.scene.rebound = _rebound;
  settings.scene.lifetime = _lifetime;
  settings.scene.amountVoxelsForFeedbacks = _amountVoxelsForFeedbacks;
  settings.scene.cooldownResetHit = _cooldownResetHit;
  settings.scene.percentToWin = _percentToWin;
  settings.scaleVoxel = _scaleVoxel;
  // A list of the wrong length is cut or filled up with 1: three values for five voxels leave the
  // last two at 1.
  if (health_.size() != _voxels.size()) health_.resize(_voxels.size(), 1.0f);
  destruction_.Load(std::move(positions), std::move(health_), std::move(dependencies_), settings);
  // A moved-from vector has unspecified contents; emptying it makes a repeated Setup fall back to
  // the default health.
  health_ = {};
  dependencies_ = {};
  destruction_.Setup();
  // The old connections go first, so that a repeated Setup does not forward each event twice.
  connections_.Clear();
  connections_.Add(destruction_.OnProgressDestroyObjectEvent.Connect(
      [this](float progress) { OnProgressDestroyObjectEvent.Raise(progress); }));
  connections_.Add(destruction_.OnFullDestroyModelEvent.Connect([this] { OnFullDestroyModelEvent.Raise(); }));
}

void DestructibleObject::OnUpdate() {
  // The local shared pointer keeps the render world alive for the whole update, which is what
  // makes the raw frameWorld_ valid. It is cleared afterwards, so a pose reported outside the
  // update goes to the transform.
  std::shared_ptr<engine::render::RenderWorld> world = world_.lock();
  frameWorld_ = world.get();
  destruction_.Update(engine::Time::deltaTime());
  frameWorld_ = nullptr;
}

namespace {
// The voxel of `model` behind a ticker, if it is one.
Voxel* VoxelOf(ITickable& tick, const DestructibleObject* model) {
  auto* voxel = dynamic_cast<Voxel*>(&tick);
  return voxel && voxel->Model() == model ? voxel : nullptr;
}
}  // namespace

void DestructibleObject::AddTo(ITickable& tick) {
  if (Voxel* v = VoxelOf(tick, this)) destruction_.AddTo(v->Index());
}

void DestructibleObject::RemoveFrom(ITickable& tick) {
  if (Voxel* v = VoxelOf(tick, this)) destruction_.RemoveFrom(v->Index());
}

void DestructibleObject::ExplosionStone(Voxel& voxel) {
  // An index only has meaning within its own model; another model's voxel would hit an unrelated
  // slot here.
  if (voxel.Model() == this) destruction_.ExplosionStone(voxel.Index());
}

void DestructibleObject::DestroyVoxel(Voxel& voxel) {
  if (voxel.Model() == this) destruction_.DestroyVoxel(voxel.Index());
}

void DestructibleObject::WritePose(VoxelIndex v) {
  Voxel* voxel = VoxelAt(v);
  if (!voxel) return;
  engine::Transform& t = voxel->transform();
  if (rootAtOrigin_) {
    t.SetLocalPosition(destruction_.Position(v));
    t.SetLocalEulerAngles(destruction_.Euler(v));
  } else {
    t.SetPositionAndRotation(destruction_.Position(v), engine::Quat::Euler(destruction_.Euler(v)));
  }
}

void DestructibleObject::VoxelPosed(VoxelIndex v) {
  if (DrawnOnly(v)) {
    frameWorld_->SetTransform(instances_[v], PoseMatrix(destruction_.Position(v), destruction_.Euler(v), voxelScale_));
    return;
  }
  WritePose(v);
}

void DestructibleObject::VoxelsFlown(const std::vector<VoxelIndex>& voxels) {
  // Four poses at a time; a short last group repeats its last voxel.
  Vec3 positions[4], angles[4];
  engine::Mat4 poses[4];
  for (size_t i = 0; i < voxels.size(); i += 4) {
    // With six voxels the second group has n = 2 and its lanes hold voxels 4, 5, 5, 5; only the
    // first two poses are written out.
    const size_t n = std::min<size_t>(4, voxels.size() - i);
    for (size_t k = 0; k < 4; ++k) {
      const VoxelIndex v = voxels[i + std::min(k, n - 1)];
      positions[k] = destruction_.Position(v);
      angles[k] = destruction_.Euler(v);
    }
    PoseMatrices4(positions, angles, voxelScale_, poses);
    for (size_t k = 0; k < n; ++k) {
      const VoxelIndex v = voxels[i + k];
      if (DrawnOnly(v))
        frameWorld_->SetTransform(instances_[v], poses[k]);
      else
        WritePose(v);
    }
  }
}

void DestructibleObject::VoxelBroken(VoxelIndex v) {
  Voxel* voxel = VoxelAt(v);
  if (!voxel) return;
  // The collider and the renderer in one pass over the object's components, past the voxel
  // itself: a whole model can break in one frame.
  engine::SphereCollider* collider = nullptr;
  engine::render::MeshRenderer* renderer = nullptr;
  for (const auto& c : voxel->gameObject()->components()) {
    if (c.get() == voxel || c->IsBeingDestroyed()) continue;
    // Only the first sphere collider is taken; once it is found, the remaining components are
    // tested for the renderer alone.
    if (!collider && (collider = dynamic_cast<engine::SphereCollider*>(c.get()))) continue;
    if (!renderer) renderer = dynamic_cast<engine::render::MeshRenderer*>(c.get());
  }
  if (collider) collider->SetEnabled(false);
  if (brokenRenderers_.size() != _voxels.size()) brokenRenderers_.assign(_voxels.size(), {});
  brokenRenderers_[v] = renderer;
}

void DestructibleObject::VoxelFinished(VoxelIndex v) {
  // The renderer goes off first, so the pose written after it is not sent to the drawing.
  engine::render::MeshRenderer* r = v < brokenRenderers_.size() ? brokenRenderers_[v].Get() : nullptr;
  // The stored reference is empty when no renderer was found at the break or it has since been
  // destroyed, so the voxel itself is asked.
  if (!r)
    if (Voxel* voxel = VoxelAt(v)) r = voxel->Renderer();
  if (r) r->SetEnabled(false);
  WritePose(v);
}

bool DestructibleObject::EffectFits(int& takenThisFrame) {
  const std::uint64_t frame = engine::Time::frameCount();
  // The first request in a new frame clears both counters. The argument refers to one of them, so
  // the test below already sees the zero. With a limit of 8, a ninth explosion is refused while
  // debris still has its own eight.
  if (frame != effectFrame_) {
    effectFrame_ = frame;
    explosionsThisFrame_ = debrisThisFrame_ = 0;
  }
  if (takenThisFrame >= maxEffectsPerFrame) return false;
  ++takenThisFrame;
  return true;
}

void DestructibleObject::ExplosionEffect(Vec3 at) {
  // The template is tested first, so a model without this effect uses none of the budget.
  if (!_templateExplosionStone.empty() && EffectFits(explosionsThisFrame_)) TakeFromPool(_templateExplosionStone, at);
}

void DestructibleObject::DebrisEffect(Vec3 at) {
  if (!_templateDestroy.empty() && EffectFits(debrisThisFrame_)) TakeFromPool(_templateDestroy, at);
}

void DestructibleObject::MediumHit() { PlayRandomClip(_mediumHitClips, 0.6f); }

void DestructibleObject::BigHit() {
  PlayRandomClip(_bigHitClips, 0.6f);
  // The message is set before Play, so that this run of the feedback has it.
  if (!_messageHits.empty() && floatingText_)
    floatingText_->text = _messageHits[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_messageHits.size())))];
  if (engine::FeedbackPlayer* f = feedbacks_.Get()) f->Play();
}

void DestructibleObject::SpawnCoin(Vec3 at) {
  // The camera taken at set-up can be the boot scene's, which goes once the level is up.
  if (!camera_.Get()) camera_ = engine::Camera::main();
  engine::Camera* camera = camera_.Get();
  if (!camera || !_coinsAsset) return;
  Vec3 screen = camera->WorldToScreenPoint(at);
  // The coin starts at the voxel's place on the screen, with the depth dropped.
  engine::GameObject* coin = TakeFromPool(_coinTemplate, {screen.x, screen.y, 0});
  if (coin) _coinsAsset->AddCoinsToList(coin);
}

}  // namespace game
