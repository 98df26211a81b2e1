/*
 * Loads the switches by laying the saved JSON map over the defaults, and writes the current values
 * back as one JSON object under the same key.
 */
#include "game/settings/GameSettingsSlingshot.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Stores.h"

namespace game {

// _values copies _defaultSetting, which relies on the header declaring _defaultSetting first.
GameSettingsSlingshot::GameSettingsSlingshot(std::string musicClip)
    : _musicClip(std::move(musicClip)),
      _defaultSetting{{kOnSounds, true}, {kOnMusic, true}, {kOnVibration, true}},
      _values(_defaultSetting) {}

SettingsMap& GameSettingsSlingshot::LoadSettings() {
  _values = _defaultSetting;
  nlohmann::json stored = engine::Stores::Save().GetJson(kSaveKey);
  if (stored.is_object()) {
    for (const auto& [key, value] : stored.items()) {
      // For a saved {"OnMusic": false, "OnSounds": 1}, music is off while sounds stay on, with a
      // warning.
      if (value.is_boolean()) _values[key] = value.get<bool>();
      else engine::Log::Warning("GameSettingsSlingshot: the saved switch \"" + key + "\" is not on/off; ignored");
    }
  } else if (!stored.is_null()) {
    // A null result counts as nothing saved and gives no warning.
    engine::Log::Warning("GameSettingsSlingshot: the saved settings are not a map; the defaults are used");
  }
  return _values;
}

bool GameSettingsSlingshot::SaveSettings() const {
  nlohmann::json map = nlohmann::json::object();
  for (const auto& [key, value] : _values) map[key] = value;
  return engine::Stores::Save().SetJson(kSaveKey, map);
}

}  // namespace game
