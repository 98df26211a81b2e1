// The destruction of a voxel model, without the scene: what a projectile's touch does to a
// voxel, how pushes and breaks spread through the voxels resting on each other, the debris'
// flight and bounces on the podium, the destroyed count, progress and win, the coins every
// third destroyed voxel brings, and the sounds and praise of large bursts.
//
// Per-voxel state is held here in flat arrays, so a model at rest costs nothing per frame and
// little memory; the scene side (DestructibleObject, Voxel) mirrors poses and switches
// colliders and renderers through IDestructionView.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "game/level/VoxelModel.h"

namespace game {

using VoxelIndex = std::uint32_t;

// What the scene does when the model's state changes. Every call has a default that does nothing.
class IDestructionView {
 public:
  virtual ~IDestructionView() = default;
  virtual void VoxelPosed(VoxelIndex) {}     // its position or rotation changed
  // The frame's flight moved these voxels (each once, none of them finished), in groups of a
  // few dozen; by default one VoxelPosed each.
  virtual void VoxelsFlown(const std::vector<VoxelIndex>& voxels) {
    for (VoxelIndex v : voxels) VoxelPosed(v);
  }
  virtual void VoxelBroken(VoxelIndex) {}    // destroyed: its collider goes off
  virtual void VoxelFinished(VoxelIndex) {}  // debris done: its renderer goes off
  virtual void ExplosionEffect(engine::Vec3) {}
  virtual void DebrisEffect(engine::Vec3) {}
  virtual void MediumHit() {}
  virtual void BigHit() {}  // the big clip, a praise text and the feedback player
  // A queued coin becomes a flying coin at this world position.
  virtual void SpawnCoin(engine::Vec3) {}
};

// The destruction settings of the model's scene, checked: a win fraction outside (0, 1) is
// reported and clamped into it.
struct DestructionSettings {
  VoxelModelScene scene;
  float scaleVoxel = 0.2f;  // voxel size: debris below this height has reached the podium
};

class VoxelDestruction {
 public:
  // The most coin positions turned into flying coins per frame.
  static constexpr int kCoinsPerFrame = 3;
  static constexpr float kPodiumRadius = game::kPodiumRadius;

  explicit VoxelDestruction(IDestructionView* view = nullptr) : view_(view) {}

  // Takes the voxels' world positions, healths and dependencies, and the settings. A win
  // fraction outside (0, 1) is logged and clamped; an empty model is logged.
  void Load(std::vector<engine::Vec3> positions, std::vector<float> health, DependencyGraph dependencies,
            DestructionSettings settings);
  void Load(const VoxelModel& model);
  // Per voxel, in array order: its randomised lifetime and impulse and its target rotation.
  void Setup();
  void SetView(IDestructionView* view) { view_ = view; }

  // A projectile of `power` at `projectilePosition` touches voxel v: v loses health. The
  // projectile's reaction takes the remaining share and the vector voxel -> projectile; then
  // the caller pushes v away from the projectile (PushFrom). A destroyed voxel is not touched.
  struct Touch {
    float remaining = 0;
    engine::Vec3 awayFromVoxel;  // not normalised
  };
  std::optional<Touch> TakeHit(VoxelIndex v, engine::Vec3 projectilePosition, float power);
  void PushFrom(VoxelIndex v, engine::Vec3 projectilePosition, float power, float dt) {
    Push(v, (position_[v] - projectilePosition).Normalized(), power, dt);
  }
  // Moves v and what rests on it by halving powers; breaks it when it has no health left.
  void Push(VoxelIndex v, engine::Vec3 direction, float power, float dt);
  // Breaks v and, depth first, everything resting on it, each with 95 % of the force.
  void Destruct(VoxelIndex v, engine::Vec3 direction, float force);
  // The frame: the debris flies, queued coins take off (three at most), burst feedback.
  void Update(float dt);
  // One voxel's flight step alone, when it is flying.
  void TickVoxel(VoxelIndex v, float dt);

  // The level ended without a win: the coins still queued are dropped and no more queue.
  void StopCoins();
  // A voxel was destroyed: flight, count, coin, progress, win, effect (nothing after the win).
  void ExplosionStone(VoxelIndex v);
  // A piece of debris finished: every second one leaves a debris effect; it leaves the set.
  void DestroyVoxel(VoxelIndex v);
  // The flying set: a voxel in it is ticked every frame.
  void AddTo(VoxelIndex v);
  void RemoveFrom(VoxelIndex v);

  size_t Count() const { return position_.size(); }
  engine::Vec3 Position(VoxelIndex v) const { return position_[v]; }
  engine::Vec3 Euler(VoxelIndex v) const { return euler_[v]; }
  bool Destroyed(VoxelIndex v) const { return (flags_[v] & kDestroyed) != 0; }
  bool Flying(VoxelIndex v) const { return flyingSlot_[v] != kNotFlying; }
  bool Resting(VoxelIndex v) const { return (flags_[v] & kFall) != 0; }
  bool Hidden(VoxelIndex v) const { return (flags_[v] & kFinished) != 0; }
  int Rebounds(VoxelIndex v) const { return rebounds_[v]; }
  float CurrentHealth(VoxelIndex v) const { return currentHealth_[v]; }
  float Health(VoxelIndex v) const { return health_[v]; }
  float Lifetime(VoxelIndex v) const { return lifetime_[v]; }
  float Impulse(VoxelIndex v) const { return impulse_[v]; }
  engine::Vec3 TargetRotate(VoxelIndex v) const { return targetRotate_[v]; }
  engine::Vec3 LaunchVelocity(VoxelIndex v) const { return addForce_[v]; }
  const DependencyGraph& Dependencies() const { return dependencies_; }
  const DestructionSettings& Settings() const { return settings_; }

  size_t FlyingCount() const { return flying_.size(); }
  int TotalDestroyed() const { return totalCountDestroy_; }
  bool FullDestroy() const { return fullDestroy_; }
  size_t QueuedCoins() const { return queueNewCoins_.size(); }
  int BurstCount() const { return amountPerHit_; }

  engine::Event<float> OnProgressDestroyObjectEvent;  // destroyed share / win share
  engine::Event<> OnFullDestroyModelEvent;

  // Bytes of per-voxel state held here (diagnostics and the memory benchmark).
  size_t HotBytes() const;

 private:
  enum Flag : std::uint8_t { kDestroyed = 1, kFall = 2, kFinished = 4 };
  static constexpr std::uint32_t kNotFlying = 0xffffffffu;

  // One flight step; true when it moved the voxel and the voxel is still shown.
  bool Tick(VoxelIndex v, float dt);

  IDestructionView* view_;
  DestructionSettings settings_;
  DependencyGraph dependencies_;
  // Hot per-voxel state.
  std::vector<engine::Vec3> position_, euler_, targetRotate_;
  std::vector<float> health_, currentHealth_, impulse_, lifetime_;
  std::vector<std::uint8_t> flags_, rebounds_;
  std::vector<std::uint32_t> flyingSlot_;
  // Flight state: the launch (or last bounce) velocity and the time since.
  std::vector<engine::Vec3> addForce_;
  std::vector<float> time_;

  std::vector<VoxelIndex> flying_;         // the flying set, in joining order
  std::vector<VoxelIndex> tickCopy_;       // reused by Update
  std::vector<VoxelIndex> flown_;          // moved by this frame's flight, reused
  std::deque<engine::Vec3> queueNewCoins_;  // oldest first
  struct WalkFrame {
    VoxelIndex voxel;
    float strength;      // the push's power or the break's force at this voxel
    std::uint32_t next;  // the next dependent to visit
  };
  template <typename Enter>
  void WalkDependents(VoxelIndex v, float strength, float share, std::vector<WalkFrame>& spare, Enter enter);
  // Kept between walks to save allocations.
  std::vector<WalkFrame> pushStack_, breakStack_;

  int spawnCoinCounter_ = 0, destroyEffectCounter_ = 0, explosionEffectCounter_ = 0;
  int totalCountDestroy_ = 0, amountPerHit_ = 0;
  float cooldownReset_ = 0;
  bool fullDestroy_ = false;
  bool coinsStopped_ = false;
};

}  // namespace game
