/*
 * Passes the vibration switch and play requests to the haptics library, caching no value here.
 */
#include "game/services/HapticManager.h"

#include "engine/Log.h"
#include "engine/haptics/Haptics.h"

namespace game {

bool HapticManager::IsVibration() const { return engine::Haptics::Enabled(); }

void HapticManager::SetIsVibration(bool on) { engine::Haptics::SetEnabled(on); }

void HapticManager::Setup(const SettingsMap& settings) {
  SetIsVibration(SettingSwitch(settings, "OnVibration"));
}

// A failure is logged and dropped, so callers such as ButtonStart still go on to change the state.
void HapticManager::PlayLightHaptic() {
  try {
    engine::Haptics::Play(engine::HapticPreset::LightImpact);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("HapticManager: ") + e.what());
  }
}

}  // namespace game
