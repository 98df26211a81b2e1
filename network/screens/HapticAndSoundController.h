// The package's sound and vibration choices, its click feedback, and the game's switches.
// The choices are kept as plain values of the package's store and applied to the game's
// sound-effect, music and vibration services when the package starts, after every level load
// (the package's level-change event comes after the level has applied the game's own saved
// settings, so the package's choice is the one in force) and whenever the user flips a
// switch. One sound choice drives both the game's effects and its music. Main thread only.
#pragma once
#include <cstdint>

#include "engine/Component.h"

namespace engine {
class AudioSource;
class Slider;
}  // namespace engine

namespace network {

class HapticAndSoundController : public engine::Component {
 public:
  std::int64_t VibrationStrengthMS = 30;
  bool UseHaptic = true;
  bool UseSounds = true;
  // Scene data: the click sound's source and the two switches (value 1 on, 0 off). The
  // switches' value changes are bound to ToggleSoundPref and ToggleHapticPref.
  engine::Ref<engine::AudioSource> soundSource;
  engine::Ref<engine::Slider> soundSlider;
  engine::Ref<engine::Slider> hapticSlider;

  // The click feedback: a vibration, then the click sound, each only while its choice is on.
  void PerformSoundAndHaptic();
  void ToggleSoundPref();
  void ToggleHapticPref();
  void setSoundPref(bool on);
  void setHapticPref(bool on);
  static bool getSoundPref();
  static bool getHapticPref();
  // Reads both choices, shows them on the switches and applies them to the game.
  void setupSoundAndHaptic();

  void OnCreate() override;
};

}  // namespace network
