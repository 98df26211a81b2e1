/*
 * Links a particle system's stopped signal to the pools, so whoever takes the effect need not
 * return it; without a system it neither plays nor returns itself.
 */
#include "game/level/slingshot/ParticleController.h"

#include "engine/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/level/LevelServices.h"

namespace game {

void ParticleController::OnCreate() {
  engine::render::ParticleSystem* system = GetComponent<engine::render::ParticleSystem>();
  _particleSystem = system;
  if (system) stopped_ = system->stopped.Connect([this] { ReturnToPool(gameObject()); });
}

void ParticleController::OnEnable() {
  if (engine::render::ParticleSystem* system = _particleSystem.Get()) system->Play();
}

}  // namespace game
