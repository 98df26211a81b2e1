// A pooled physics ball shot from the slingshot: kinematic in the pouch, then flying for ten
// seconds through the voxels' triggers, which slow it and cut its power, before it ends and
// returns to its pool.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "game/level/LevelServices.h"
#include "game/level/slingshot/ProjectileState.h"

namespace engine {
class Rigidbody;
class SphereCollider;
}  // namespace engine

namespace game {

class IWatcher;

class Projectile : public engine::Component {
 public:
  // Scene data.
  float _lifeTime = 10;
  float _cooldownHit = 0.1f;
  float _durationShake = 0.3f;
  float _intensityShake = 0.7f;
  std::string _sparkleHit;  // the hit effect's template
  ClipList _hitClips;

  engine::Event<Projectile&> OnDeathProjectileEvent;

  void OnCreate() override;
  // Fresh in the pouch: the power given, nothing flown, a kinematic body at rest with no
  // rotation (a pooled projectile keeps nothing of its last flight), the given size.
  void Setup(IWatcher* watcher, float power, float size);
  // Leaves the pouch with this velocity change.
  void Launch(engine::Vec3 velocityChange);
  // The hit effect, a hit clip, the light haptic and a camera shake.
  void Hit(float intensity, float duration);
  // The damage it deals now: its power, less when slower than 15 units per second.
  float Power() const;
  // Its reaction to a voxel it passes with `remaining` of its health left; `direction` points
  // from the voxel to the projectile.
  void Collision(float remaining, engine::Vec3 direction);
  void OnUpdate() override;

  bool InPouch() const;
  const ProjectileState& State() const { return state_; }
  engine::Rigidbody* Body() const;

 private:
  ProjectileState state_;
  engine::Ref<engine::Rigidbody> rigidbody_;
  engine::Ref<engine::SphereCollider> sphereCollider_;
  IWatcher* watcher_ = nullptr;
};

}  // namespace game
