// The haptic presets the core plays. Until the engine's haptics are in, a play is recorded
// (tests read the record) and a test can make the next play fail.
#pragma once
#include <vector>

namespace core {

enum class QelvHapticPreset { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact };

class QelvHaptics {
 public:
  // Throws when a failure was armed for this play.
  static void Play(QelvHapticPreset preset);
  static const std::vector<QelvHapticPreset>& Played();
  static void FailNextPlay();
};

}  // namespace core
