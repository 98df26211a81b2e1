/*
 * Joins the flight rules in ProjectileState to the physics body: Setup prepares a pooled ball,
 * Launch frees it, and collisions and frames then feed speed and time into state_. The body's
 * kinematic flag is what separates waiting in the pouch from flying.
 */
#include "game/level/slingshot/Projectile.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
// Collider.h needs Rigidbody complete for its Ref.
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "game/cameras/IWatcher.h"

namespace game {

using engine::Vec3;

void Projectile::OnCreate() {
  rigidbody_ = GetComponent<engine::Rigidbody>();
  sphereCollider_ = GetComponent<engine::SphereCollider>();
}

void Projectile::Setup(IWatcher* watcher, float power, float size) {
  watcher_ = watcher;
  state_ = ProjectileState({_lifeTime, _cooldownHit, _durationShake, _intensityShake});
  state_.Setup(power);
  if (engine::SphereCollider* c = sphereCollider_.Get()) c->SetEnabled(true);
  transform().SetRotation(engine::Quat::Identity());
  transform().SetLocalScale(Vec3::One() * size);
  if (engine::Rigidbody* body = rigidbody_.Get()) {
    // A projectile from the pool would otherwise leave the pouch with its last flight's spin
    // and, once no longer kinematic, its last velocity.
    body->SetKinematic(true);
    body->SetVelocity({});
    body->SetAngularVelocity({});
    body->MoveRotation(engine::Quat::Identity());
  }
}

void Projectile::Launch(Vec3 velocityChange) {
  engine::Rigidbody* body = rigidbody_.Get();
  if (!body) return;
  body->SetKinematic(false);
  // Starting from zero makes the added change the whole launch velocity.
  body->SetVelocity({});
  body->AddForce(velocityChange, engine::ForceMode::VelocityChange);
}

engine::Rigidbody* Projectile::Body() const { return rigidbody_.Get(); }

// A projectile without a body also counts as waiting, so OnUpdate does not age it.
bool Projectile::InPouch() const {
  engine::Rigidbody* body = rigidbody_.Get();
  return !body || body->isKinematic();
}

float Projectile::Power() const {
  engine::Rigidbody* body = rigidbody_.Get();
  return state_.Power(body ? body->velocity().Length() : 0.0f);
}

void Projectile::Collision(float remaining, Vec3 direction) {
  engine::Rigidbody* body = rigidbody_.Get();
  if (!body) return;
  // At speed 20 with 0.4 health remaining, the speed becomes 20 x 0.6 = 12; a power of 4 then
  // counts as 3.2, and if the cooldown is over a hit cuts it to 2.4.
  ProjectileState::Reaction r = state_.Collision(body->velocity(), remaining, direction);
  body->SetVelocity(r.velocity);
  body->AddForce(r.impulse, engine::ForceMode::Impulse);
  if (r.hit) Hit(_intensityShake, _durationShake);
}

void Projectile::Hit(float intensity, float duration) {
  TakeFromPool(_sparkleHit, transform().position(), engine::Quat::Identity());
  PlayRandomClip(_hitClips, 0.6f);
  PlayLightHaptic();
  if (watcher_) watcher_->Shake(intensity, duration);
}

void Projectile::OnUpdate() {
  if (InPouch()) return;
  if (state_.Advance(engine::Time::deltaTime())) {
    // Raised before the return to the pool, so listeners such as CheckFailGame can release this
    // flight before the object is reused.
    OnDeathProjectileEvent.Raise(*this);
    ReturnToPool(gameObject());
  }
}

}  // namespace game
