// The voxel model of a level on its root object: prepares the voxels, counts what breaks,
// reports progress and the win, flies the debris, sends every third broken voxel to the coin
// counter as a coin, spawns the debris and explosion effects and plays the burst sounds and the
// praise. The rules themselves are VoxelDestruction's; this component ties them to the voxel
// objects, the pools, the camera and the sounds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderWorld.h"
#include "game/Tick.h"
#include "game/level/LevelServices.h"
#include "game/level/VoxelDestruction.h"

namespace engine {
class Camera;
class FeedbackPlayer;
class FloatingTextFeedback;
namespace render {
class MeshRenderer;
}
}  // namespace engine

namespace game {

class CoinsAsset;
class Voxel;

class DestructibleObject : public engine::Component, public IUpdater, private IDestructionView {
 public:
  // Scene data, with the defaults of a new component.
  engine::Vec3 _gravity{0, 10, 0};
  float _impulse = 3;
  float _rebound = 0.4f;
  engine::physics::LayerMask _layerCollision = 0;  // the projectiles' layer
  std::string _coinTemplate;
  float _lifetime = 0.6f;
  std::string _templateDestroy, _templateExplosionStone;
  int _amountVoxelsForFeedbacks = 90;
  float _cooldownResetHit = 0.1f;
  ClipList _mediumHitClips, _bigHitClips;
  std::shared_ptr<CoinsAsset> _coinsAsset;
  float _percentToWin = 0.9f;
  bool _isGradientColorModel = false;
  engine::Color _bottomColor = engine::Color::White(), _topColor = engine::Color::White();
  float _maxHeight = 0;
  std::vector<engine::Ref<Voxel>> _voxels;
  float _scaleVoxel = 0.2f;  // the voxels' size
  std::vector<std::string> _messageHits{"NICE", "COOL", "GREAT", "WOW"};
  // The most explosion effects, and the most debris effects, taken from the pools in one
  // frame. A hit that breaks thousands of voxels would otherwise start thousands of bursts in
  // one spot, which look like a few dozen and cost as many particle systems; the counts,
  // coins and sounds of every broken voxel are kept regardless.
  int maxEffectsPerFrame = 8;

  // Each voxel's full health and the voxels resting on it, in _voxels order; read by Setup.
  void SetVoxelData(std::vector<float> health, DependencyGraph dependencies);

  // Called by the level installer: the camera, the feedback player, the voxels' set-up and
  // colours, and the destruction state.
  void Setup();
  void OnUpdate() override;

  // A voxel of this model joins (leaves) the flying set; other tickers are ignored.
  void AddTo(ITickable& tick) override;
  void RemoveFrom(ITickable& tick) override;
  // A voxel broke; a piece of debris finished.
  void ExplosionStone(Voxel& voxel);
  void DestroyVoxel(Voxel& voxel);

  // The level ended without a win: coins still queued are dropped.
  void StopCoins() { destruction_.StopCoins(); }

  // The one coin asset of the level: the model's own, made when the scene gave it none. The
  // installer sets up and ticks this one, so the coins the model spawns are the ones that fly.
  std::shared_ptr<CoinsAsset> CoinsAssetInUse();

  VoxelDestruction& Destruction() { return destruction_; }
  const VoxelDestruction& Destruction() const { return destruction_; }
  Voxel* VoxelAt(VoxelIndex v) const;

  engine::Event<> OnFullDestroyModelEvent;
  engine::Event<float> OnProgressDestroyObjectEvent;

 private:
  void VoxelPosed(VoxelIndex v) override;
  void VoxelsFlown(const std::vector<VoxelIndex>& voxels) override;
  void VoxelBroken(VoxelIndex v) override;
  void VoxelFinished(VoxelIndex v) override;
  void ExplosionEffect(engine::Vec3 at) override;
  void DebrisEffect(engine::Vec3 at) override;
  void MediumHit() override;
  void BigHit() override;
  void SpawnCoin(engine::Vec3 at) override;

  // Whether one more effect of a kind fits this frame's budget, counting it when it does.
  bool EffectFits(int& takenThisFrame);
  // Whether the voxel's pose goes straight to its drawn instance this frame.
  bool DrawnOnly(VoxelIndex v) const {
    return frameWorld_ && destruction_.Destroyed(v) && v < instances_.size() && instances_[v].Valid();
  }
  // Writes a voxel's pose to its transform (its collider and renderer follow).
  void WritePose(VoxelIndex v);

  VoxelDestruction destruction_{this};
  // Flying debris has no collider, so during its flight only its drawn instance is moved;
  // its transform catches up when the flight ends.
  std::vector<engine::render::MeshInstanceId> instances_;
  // The renderers of broken voxels, found when they break (a frame that has the time) for the
  // frames in which their flights end; made at the first break, so a model at rest has none.
  std::vector<engine::Ref<engine::render::MeshRenderer>> brokenRenderers_;
  std::weak_ptr<engine::render::RenderWorld> world_;
  engine::render::RenderWorld* frameWorld_ = nullptr;
  engine::Vec3 voxelScale_ = engine::Vec3::One();
  bool rootAtOrigin_ = true;
  std::vector<float> health_;
  DependencyGraph dependencies_;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::FeedbackPlayer> feedbacks_;
  engine::FloatingTextFeedback* floatingText_ = nullptr;
  engine::ConnectionList connections_;
  std::uint64_t effectFrame_ = 0;
  int explosionsThisFrame_ = 0, debrisThisFrame_ = 0;
};

}  // namespace game
