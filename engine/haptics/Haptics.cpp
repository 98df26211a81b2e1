/*
 * Turns haptic requests into HapticCall entries in a log held in per-run state. The play and stop
 * methods each fill in a call, limit its numbers and hand it to Record, which applies the failure
 * and enabled switches and appends it. The switches and the log share one mutex, which the setters
 * and readers also take.
 */
#include "engine/haptics/Haptics.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/RunState.h"

namespace engine {

namespace {
// The run's device state and the calls it received.
struct HapticsRun {
  std::mutex mutex;
  bool enabled = true;
  bool failing = false;
  std::string failure;
  std::vector<HapticCall> calls;
};
HapticsRun& S() { return RunState<HapticsRun>(); }
// NaN is tested first because std::clamp would hand it back unchanged. Otherwise 1.7 becomes 1 and
// -0.2 becomes 0.
float Unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void Record(HapticCall call) {
  HapticsRun& s = S();
  std::lock_guard lock(s.mutex);
  // Throwing before the append keeps the log unchanged, and unwinding releases the lock.
  if (s.failing) throw HapticsError(s.failure);
  // A Stop is logged but never marked played, so PlayedCount leaves it out.
  call.played = s.enabled && call.kind != HapticCall::Kind::Stop;
  s.calls.push_back(call);
}
}  // namespace

const char* HapticPresetName(HapticPreset p) {
  switch (p) {
    case HapticPreset::Selection: return "Selection";
    case HapticPreset::Success: return "Success";
    case HapticPreset::Warning: return "Warning";
    case HapticPreset::Failure: return "Failure";
    case HapticPreset::LightImpact: return "LightImpact";
    case HapticPreset::MediumImpact: return "MediumImpact";
    case HapticPreset::HeavyImpact: return "HeavyImpact";
    case HapticPreset::RigidImpact: return "RigidImpact";
    case HapticPreset::SoftImpact: return "SoftImpact";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "?";
}

void Haptics::SetEnabled(bool enabled) {
  std::lock_guard lock(S().mutex);
  S().enabled = enabled;
}

bool Haptics::Enabled() {
  std::lock_guard lock(S().mutex);
  return S().enabled;
}

void Haptics::Play(HapticPreset preset) {
  HapticCall c;
  c.kind = HapticCall::Kind::Preset;
  c.preset = preset;
  Record(c);
}

void Haptics::PlayEmphasis(float amplitude, float frequency) {
  HapticCall c;
  c.kind = HapticCall::Kind::Emphasis;
  c.amplitude = Unit(amplitude);
  c.frequency = Unit(frequency);
  Record(c);
}

void Haptics::PlayConstant(float amplitude, float frequency, float duration) {
  HapticCall c;
  c.kind = HapticCall::Kind::Constant;
  c.amplitude = Unit(amplitude);
  c.frequency = Unit(frequency);
  // Unlike amplitude and frequency, a duration has no upper limit.
  c.duration = std::isnan(duration) ? 0.0f : std::max(0.0f, duration);
  Record(c);
}

void Haptics::Stop() {
  HapticCall c;
  c.kind = HapticCall::Kind::Stop;
  Record(c);
}

std::vector<HapticCall> Haptics::Calls() {
  std::lock_guard lock(S().mutex);
  // The copy is made before the lock is released, so later requests do not alter it.
  return S().calls;
}

int Haptics::PlayedCount() {
  std::lock_guard lock(S().mutex);
  return static_cast<int>(std::count_if(S().calls.begin(), S().calls.end(), [](const HapticCall& c) { return c.played; }));
}

void Haptics::ClearCalls() {
  std::lock_guard lock(S().mutex);
  S().calls.clear();
}

void Haptics::SetFailing(bool failing, std::string message) {
  std::lock_guard lock(S().mutex);
  S().failing = failing;
  S().failure = std::move(message);
}

// The failure text is left alone: it is read only while failing, and SetFailing replaces it on
// each call.
void Haptics::Reset() {
  std::lock_guard lock(S().mutex);
  S().enabled = true;
  S().failing = false;
  S().calls.clear();
}

}  // namespace engine
