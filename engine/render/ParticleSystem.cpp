/*
 * Ties a particle simulation to a component's life: the object's pose goes in, frame time drives
 * it, and the render world draws from it. The world entry is made on the first enable that finds a
 * world, then hidden and shown until Release.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine::render {

ParticleSystem::ParticleSystem(std::uint32_t seed) : sim_(seed), material_(MaterialLibrary::Shared().Find("Particle")) {
  stopConnection_ = sim_.OnStopped.Connect([this] { stopped.Raise(); });
}

// The world was given a pointer to sim_, so the entry must go before the members do.
ParticleSystem::~ParticleSystem() { Release(); }

void ParticleSystem::Release() {
  if (auto w = World(); w && particlesId_) w->DestroyParticles(particlesId_);
  particlesId_ = {};
}

void ParticleSystem::SetMaterial(MaterialPtr material) {
  material_ = std::move(material);
  if (auto w = World(); w && particlesId_) w->SetParticlesMaterial(particlesId_, material_);
}

void ParticleSystem::Play() {
  // The pose goes first because Play emits bursts at time 0 at once. Without an object yet,
  // OnCreate supplies it later.
  if (gameObject()) sim_.SetEmitterTransform(transform().localToWorldMatrix());
  sim_.Play();
}

void ParticleSystem::OnCreate() { sim_.SetEmitterTransform(transform().localToWorldMatrix()); }

void ParticleSystem::OnEnable() {
  // Moves while it was off were not synced.
  sim_.SetEmitterTransform(transform().localToWorldMatrix());
  auto w = AttachWorld();
  if (w && !particlesId_) {
    particlesId_ = w->AddParticles(&sim_, material_);
    WatchTransform();
  }
  if (w) w->SetParticlesVisible(particlesId_, true);
  if (sim_.settings.playOnEnable) Play();
}

void ParticleSystem::OnUpdate() {
  // An idle system skips the step altogether.
  if (!sim_.IsAlive()) return;
  sim_.Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::OnDisable() {
  sim_.Stop(true, false);
  if (auto w = World(); w && particlesId_) w->SetParticlesVisible(particlesId_, false);
}

void ParticleSystem::SyncTransform() { sim_.SetEmitterTransform(transform().localToWorldMatrix()); }

}  // namespace engine::render
