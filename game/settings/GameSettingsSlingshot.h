// The level's settings asset: the music clip and the saved sound, music and vibration
// switches ("Settings" in the save file, a map from switch key to on/off).
#pragma once
#include <string>

#include "game/services/SettingsMap.h"

namespace game {

class GameSettingsSlingshot {
 public:
  static constexpr const char* kSaveKey = "Settings";
  static constexpr const char* kOnSounds = "OnSounds";
  static constexpr const char* kOnMusic = "OnMusic";
  static constexpr const char* kOnVibration = "OnVibration";

  explicit GameSettingsSlingshot(std::string musicClip = {});

  // Values <- the saved map laid over the defaults, so a saved map that lacks a switch reads
  // it as on; the defaults themselves never change.
  SettingsMap& LoadSettings();
  bool SaveSettings() const;

  const std::string& MusicClip() const { return _musicClip; }
  SettingsMap& Values() { return _values; }
  const SettingsMap& Values() const { return _values; }
  const SettingsMap& DefaultSetting() const { return _defaultSetting; }

 private:
  std::string _musicClip;
  const SettingsMap _defaultSetting;
  SettingsMap _values;
};

}  // namespace game
