// A CPU particle system: bursts and a steady rate while playing, particles with a lifetime,
// velocity under gravity, and colour and size over their life. It is advanced by its owner
// (normally each frame with the scaled time step) and drawn as camera-facing quads.
// Stopping (the duration ends without looping, or Stop) lets live particles finish; when the
// last one is gone OnStopped is raised once.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/render/Curves.h"

namespace engine::render {

struct MinMax {
  float min = 0, max = 0;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant converts implicitly
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
  float time = 0;     // seconds into each cycle
  MinMax count = 10;  // particles
};

enum class EmitShape { Sphere, Hemisphere, Cone };

struct ParticleSettings {
  float duration = 1;           // seconds per cycle
  bool looping = false;
  bool playOnEnable = true;     // read by the component that owns the system
  MinMax startLifetime = 1;
  MinMax startSpeed = 5;
  MinMax startSize = 0.5f;
  MinMax startRotation = 0;     // degrees about the view axis
  MinMax rotationSpeed = 0;     // degrees per second
  Color startColor = Color::White();
  std::optional<Color> startColorAlt;  // when set, each particle picks a colour between the two
  float gravityModifier = 0;    // times (0, -9.81, 0)
  float drag = 0;               // fraction of speed lost per second
  float rate = 0;               // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  EmitShape shape = EmitShape::Sphere;
  float shapeRadius = 0;        // emission from within this radius of the emitter
  float coneAngle = 25;         // degrees around the emitter's forward (+z)
  Gradient colorOverLifetime;   // multiplies the start colour; empty = white
  Curve sizeOverLifetime;       // multiplies the start size; empty = 1
  int maxParticles = 1000;
  bool worldSpace = true;       // false: particles move with the emitter
};

struct Particle {
  Vec3 position;   // world space, or emitter space when not worldSpace
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  float rotation = 0;
  float rotationSpeed = 0;
  Color startColor;
  float Life() const { return lifetime > 0 ? age / lifetime : 1.0f; }
};

class ParticleSimulation {
 public:
  explicit ParticleSimulation(std::uint32_t seed = 0);

  ParticleSettings settings;

  void Play();
  // Ends emission; live particles run out unless `clear` removes them at once. Without
  // `notify` the run ends without a stopped notice (an effect switched off mid-flight).
  void Stop(bool clear = false, bool notify = true);
  void Clear() { particles_.clear(); }
  void Simulate(float dt);

  bool IsPlaying() const { return playing_; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  size_t ParticleCount() const { return particles_.size(); }
  const std::vector<Particle>& Particles() const { return particles_; }
  float Time() const { return time_; }

  // The emitter's pose; with local simulation particles follow it.
  void SetEmitterTransform(const Mat4& m) { emitter_ = m; }
  const Mat4& EmitterTransform() const { return emitter_; }
  // Particle positions in world space.
  Vec3 WorldPosition(const Particle& p) const;
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  void Reseed(std::uint32_t seed) { rng_ = seed ? seed : 0x9e3779b9u; }
  Event<> OnStopped;

 private:
  void Emit(int count);
  float Random01();
  float Range(MinMax m) { return m.min + (m.max - m.min) * Random01(); }
  int BurstCount(MinMax m);

  std::vector<Particle> particles_;
  Mat4 emitter_;
  std::uint32_t rng_;
  bool playing_ = false;
  bool stopPending_ = false;  // stopped, waiting for the last particle
  float time_ = 0;            // seconds into the current cycle
  float rateCarry_ = 0;
  size_t nextBurst_ = 0;
};

}  // namespace engine::render
