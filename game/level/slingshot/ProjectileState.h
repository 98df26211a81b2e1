// A projectile's own rules, apart from its physics body: its damage power at a speed, its
// reaction to the voxel it passes through, the hit cooldown and its ten seconds of flight.
#pragma once
#include "engine/Math.h"

namespace game {

struct ProjectileSettings {
  float lifeTime = 10;      // seconds of flight before it ends
  float cooldownHit = 0.1f; // seconds between two hit effects
  float durationShake = 0.3f;
  float intensityShake = 0.7f;
};

class ProjectileState {
 public:
  static constexpr float kFullPowerSpeed = 15;  // at or above this speed the full power counts
  static constexpr float kSlowSpeed = 2;        // at or below this speed voxels do not slow it
  static constexpr float kHitPowerShare = 0.6f;

  explicit ProjectileState(ProjectileSettings settings = {}) : settings_(settings) {}

  // A fresh projectile in the pouch: power given, nothing flown, cooldown over.
  void Setup(float power) {
    power_ = power;
    flown_ = 0;
    cooldown_ = 0;
  }
  float RawPower() const { return power_; }
  float Power(float speed) const { return power_ * std::min(speed / kFullPowerSpeed, 1.0f); }

  struct Reaction {
    engine::Vec3 velocity;  // the body's new velocity
    engine::Vec3 impulse;   // pushed away from the voxel (mass-dependent)
    bool hit = false;       // a hit effect plays (and the power dropped to 60 %)
  };
  // Passing a voxel with `remaining` of its health left; `away` points voxel -> projectile.
  Reaction Collision(engine::Vec3 velocity, float remaining, engine::Vec3 away) {
    Reaction r;
    r.velocity = velocity;
    if (velocity.Length() > kSlowSpeed) r.velocity = velocity * engine::math::Clamp(1 - remaining, 0.05f, 0.98f);
    r.impulse = away * remaining;
    // The impulse changes the speed only in the next physics step; the power is read now.
    if (cooldown_ < 0 && Power(r.velocity.Length()) > 1) {
      power_ *= kHitPowerShare;
      cooldown_ = settings_.cooldownHit;
      r.hit = true;
    }
    return r;
  }

  // One frame of flight; true when the projectile's life has just run out.
  bool Advance(float dt) {
    flown_ += dt;
    cooldown_ -= dt;
    return flown_ > settings_.lifeTime;
  }
  float Flown() const { return flown_; }
  float Cooldown() const { return cooldown_; }
  const ProjectileSettings& Settings() const { return settings_; }

 private:
  ProjectileSettings settings_;
  float power_ = 0;
  float flown_ = 0;
  float cooldown_ = 0;
};

}  // namespace game
