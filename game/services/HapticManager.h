// The game-wide vibration switch: it is the haptics library's global switch, so it can be set
// at any time (the game's settings and the earning-network package both set it) and takes
// effect at once. A failing haptics library is contained here: play requests never throw.
#pragma once
#include "game/services/SettingsMap.h"
#include "game/services/Singleton.h"

namespace game {

class HapticManager : public Singleton<HapticManager> {
 public:
  static constexpr const char* kTypeName = "HapticManager";

  bool IsVibration() const;
  void SetIsVibration(bool on);
  // "OnVibration" of the settings map (a missing key reads as on).
  void Setup(const SettingsMap& settings);
  // The light-impact preset; with the switch off the library plays nothing.
  void PlayLightHaptic();
};

}  // namespace game
