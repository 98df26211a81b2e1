// The haptics library stand-in: presets and simple patterns behind one global switch. The
// desktop has no motor, so every request is recorded (tests read the log) and, with the
// switch on, counts as played. A failure switch makes requests throw, as a broken device
// library would, so callers can prove they contain it.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

enum class HapticPreset { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact };

const char* HapticPresetName(HapticPreset preset);

struct HapticCall {
  enum class Kind { Preset, Emphasis, Constant, Stop };
  Kind kind = Kind::Preset;
  HapticPreset preset = HapticPreset::LightImpact;
  float amplitude = 0;  // 0..1
  float frequency = 0;  // 0..1
  float duration = 0;   // seconds
  bool played = false;  // false when the switch was off
};

class HapticsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Haptics {
 public:
  static void SetEnabled(bool enabled);
  static bool Enabled();
  static void Play(HapticPreset preset);
  static void PlayEmphasis(float amplitude, float frequency);
  static void PlayConstant(float amplitude, float frequency, float duration);
  static void Stop();

  static std::vector<HapticCall> Calls();
  static int PlayedCount();
  static void ClearCalls();
  // While set, every request throws HapticsError (and is not recorded).
  static void SetFailing(bool failing, std::string message = "haptics engine unavailable");
  // Switch on, not failing, no calls.
  static void Reset();
};

}  // namespace engine
