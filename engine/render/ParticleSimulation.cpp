/*
 * Advances particles on the CPU and emits new ones from bursts and a steady rate. Simulate moves
 * and expires the existing particles first and emits afterwards, so a new particle starts at age 0
 * and first moves in the next call. Random choices draw from one generator in sequence, so adding
 * or reordering a draw changes what a given seed produces. The stopped notice waits in
 * stopPending_ until the particle list is empty.
 */
#include "engine/render/ParticleSimulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine::render {

namespace {
// Atomic, so simulations made on different threads still take different seeds.
std::atomic<std::uint32_t> seedCounter{0x2545f491u};
constexpr float kGravity = 9.81f;
}  // namespace

ParticleSimulation::ParticleSimulation(std::uint32_t seed) {
  // Should the counter wrap to 0, Reseed substitutes a nonzero value; xorshift would stay at 0
  // forever.
  Reseed(seed ? seed : (seedCounter += 0x9e3779b9u));
}

float ParticleSimulation::Random01() {
  // xorshift32: deterministic for a seed, cheap, good enough for effects.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

int ParticleSimulation::BurstCount(MinMax m) {
  // A whole number drawn evenly from [min, max].
  int lo = static_cast<int>(std::max(0.0f, std::round(std::min(m.min, m.max))));
  int hi = static_cast<int>(std::max(0.0f, std::round(std::max(m.min, m.max))));
  if (hi <= lo) return lo;
  // The + 1 gives the upper end its share: for 2 to 4, a draw of 0.9 gives 0.9 * 3 = 2.7, cut to
  // 2, so 4.
  return std::min(hi, lo + static_cast<int>(Random01() * static_cast<float>(hi - lo + 1)));
}

void ParticleSimulation::Play() {
  if (playing_) return;
  playing_ = true;
  // Restarting while old particles linger drops the earlier run's pending notice; the new run's
  // notice covers both.
  stopPending_ = false;
  time_ = 0;
  rateCarry_ = 0;
  nextBurst_ = 0;
  // Bursts at time 0 come out at once, so a burst is visible in the frame it was played.
  std::sort(settings.bursts.begin(), settings.bursts.end(),
            [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  while (nextBurst_ < settings.bursts.size() && settings.bursts[nextBurst_].time <= 0)
    Emit(BurstCount(settings.bursts[nextBurst_++].count));
}

void ParticleSimulation::Stop(bool clear, bool notify) {
  // Read before the state below is cleared, or Stop(true) would always look like stopping an idle
  // system and raise nothing.
  bool wasAlive = IsAlive();
  playing_ = false;
  if (clear) particles_.clear();
  stopPending_ = wasAlive && notify;
  if (stopPending_ && particles_.empty()) {
    stopPending_ = false;
    OnStopped.Raise();
  }
}

void ParticleSimulation::Emit(int count) {
  // Negative when maxParticles was lowered below the live count: a limit of 10 with 12 alive gives
  // -2, and the loop below does not run.
  const auto room = static_cast<int>(std::max<int>(settings.maxParticles, 0) - static_cast<int>(particles_.size()));
  count = std::min(count, room);
  for (int i = 0; i < count; ++i) {
    Vec3 dir;
    switch (settings.shape) {
      case EmitShape::Sphere:
      case EmitShape::Hemisphere: {
        // An evenly drawn z spreads directions evenly over the sphere's surface; drawing the polar
        // angle evenly would crowd them at the poles.
        float z = settings.shape == EmitShape::Sphere ? Random01() * 2 - 1 : Random01();
        float a = Random01() * 2 * kPi, r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(a), r * std::sin(a), z};
        break;
      }
      case EmitShape::Cone: {
        float maxAngle = math::Clamp(settings.coneAngle, 0, 90) * kDeg2Rad;
        // The cosine is drawn evenly, not the angle, to cover the cone's cap evenly. At 60 degrees
        // a draw of 0.5 gives 1 - 0.5 * 0.5 = 0.75, about 41 degrees off the axis rather than 30.
        float cosT = 1 - Random01() * (1 - std::cos(maxAngle));
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT)), a = Random01() * 2 * kPi;
        dir = {sinT * std::cos(a), sinT * std::sin(a), cosT};
        break;
      }
    }
    Particle p;
    // The offset and the velocity share one direction, so a positive speed carries the particle
    // straight away from the centre.
    Vec3 localPos = dir * (settings.shapeRadius * Random01());
    Vec3 localVel = dir * Range(settings.startSpeed);
    if (settings.worldSpace) {
      p.position = emitter_.MultiplyPoint(localPos);
      p.velocity = emitter_.MultiplyVector(localVel);
    } else {
      p.position = localPos;
      p.velocity = localVel;
    }
    // Kept above zero because Life() reports 1, the end of life, for a lifetime of 0.
    p.lifetime = std::max(Range(settings.startLifetime), 1e-4f);
    p.startSize = Range(settings.startSize);
    p.rotation = Range(settings.startRotation);
    p.rotationSpeed = Range(settings.rotationSpeed);
    p.startColor = settings.startColorAlt ? Color::Lerp(settings.startColor, *settings.startColorAlt, Random01())
                                          : settings.startColor;
    particles_.push_back(p);
  }
}

void ParticleSimulation::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move the particles that exist before this step's emission.
  Vec3 gravity{0, -kGravity * settings.gravityModifier, 0};
  // Floored at 0 so that a long step stops a particle instead of reversing it: drag 2 keeps 0.8
  // over 0.1 s and 0 over 1 s.
  float keep = std::max(0.0f, 1 - settings.drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.rotationSpeed * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  if (playing_) {
    // A looping system with duration 0 would take steps of 0 and never leave the loop below.
    float duration = std::max(settings.duration, 1e-3f);
    float remaining = dt;
    // Each pass runs to the end of the cycle or of dt. With duration 1, time 0.9 and dt 0.3, a
    // looping system steps 0.1, wraps, then steps 0.2 and ends at time 0.2.
    while (playing_ && remaining >= 0) {
      float step = std::min(remaining, duration - time_);
      float end = time_ + step;
      while (nextBurst_ < settings.bursts.size() && settings.bursts[nextBurst_].time <= end)
        Emit(BurstCount(settings.bursts[nextBurst_++].count));
      // The fraction carries over: rate 50 with steps of 0.016 adds 0.8 each time, so the first
      // step emits none and the second, at 1.6, emits one and keeps 0.6.
      rateCarry_ += settings.rate * step;
      int n = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(n);
      Emit(n);
      time_ = end;
      remaining -= step;
      if (time_ >= duration) {
        if (settings.looping) {
          time_ = 0;
          nextBurst_ = 0;
          // A step ending exactly on the cycle's end leaves the bursts at time 0 to the next call.
          if (remaining <= 0) break;
        } else {
          playing_ = false;
          stopPending_ = true;
        }
      } else {
        break;
      }
    }
  }
  if (stopPending_ && particles_.empty()) {
    // Cleared before raising, so a handler may call Play and start a new run.
    stopPending_ = false;
    OnStopped.Raise();
  }
}

// Reads the current setting, so changing worldSpace reinterprets the positions of particles
// already alive.
Vec3 ParticleSimulation::WorldPosition(const Particle& p) const {
  return settings.worldSpace ? p.position : emitter_.MultiplyPoint(p.position);
}

Color ParticleSimulation::ColorOf(const Particle& p) const {
  Color over = settings.colorOverLifetime.Evaluate(p.Life(), Color::White());
  return {p.startColor.r * over.r, p.startColor.g * over.g, p.startColor.b * over.b, p.startColor.a * over.a};
}

float ParticleSimulation::SizeOf(const Particle& p) const {
  return p.startSize * settings.sizeOverLifetime.Evaluate(p.Life(), 1.0f);
}

}  // namespace engine::render
