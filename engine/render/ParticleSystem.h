// A particle effect on an object: its simulation advanced each frame with the game's time
// step (or real time), emitting from the object's pose, drawn as camera-facing quads.
// With playOnEnable it plays each time it is switched on; switching it off clears it without
// a stopped notice. `stopped` comes once per run, when the run is over and its last
// particle is gone.
#pragma once
#include <cstdint>

#include "engine/Event.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/RendererComponent.h"

namespace engine::render {

class ParticleSystem : public RendererComponent {
 public:
  // A seed of 0 takes a fresh one per system.
  explicit ParticleSystem(std::uint32_t seed = 0);
  ~ParticleSystem() override;

  ParticleSettings& main() { return sim_.settings; }
  const ParticleSettings& main() const { return sim_.settings; }
  void Play();
  void Stop(bool clear = false) { sim_.Stop(clear); }
  void Clear() { sim_.Clear(); }
  bool isPlaying() const { return sim_.IsPlaying(); }
  bool IsAlive() const { return sim_.IsAlive(); }
  size_t particleCount() const { return sim_.ParticleCount(); }
  const ParticleSimulation& simulation() const { return sim_; }

  const MaterialPtr& material() const { return material_; }
  void SetMaterial(MaterialPtr material);
  bool useUnscaledTime = false;

  Event<> stopped;

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;
  void OnDisable() override;
  void SyncTransform() override;

 private:
  void Release() override;
  ParticleSimulation sim_;
  MaterialPtr material_;
  ParticlesId particlesId_;
  ScopedConnection stopConnection_;
};

}  // namespace engine::render
