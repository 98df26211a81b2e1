// The game's settings map of switches ("OnSounds", "OnMusic", "OnVibration").
#pragma once
#include <map>
#include <string>

namespace game {

using SettingsMap = std::map<std::string, bool>;

// A switch of the map; a key that is missing reads as on, as a new player's settings are.
inline bool SettingSwitch(const SettingsMap& settings, const std::string& key) {
  auto it = settings.find(key);
  return it == settings.end() ? true : it->second;
}

}  // namespace game
