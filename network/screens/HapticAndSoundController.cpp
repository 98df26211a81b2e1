/*
 * Keeps the sound and vibration choices in step across three places: the encrypted store, the two
 * sliders and the game's own services. setupSoundAndHaptic carries the stored values outward at
 * creation and after each level event. The toggles go the other way, from a slider through a
 * setter into the store and the game. The click feedback reads only the cached fields, so both
 * paths have to refresh them.
 */
#include "network/screens/HapticAndSoundController.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Controls.h"
#include "game/services/HapticManager.h"
#include "game/services/SoundManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/screens/HapticFeedbackController.h"
#include "network/screens/PackageInstanceKeeper.h"

namespace network {

namespace {
// The game's services are gone only while the run ends; then there is nothing to switch.
void ApplyGameVibration(bool on) {
  if (game::HapticManager* haptics = game::HapticManager::Instance()) haptics->SetIsVibration(on);
}
void ApplyGameSound(bool on) {
  if (game::SoundManager* sound = game::SoundManager::Instance()) {
    sound->SetIsSounds(on);
    sound->SetIsMusic(on);
  }
}
float SwitchValue(bool on) { return on ? 1.0f : 0.0f; }
}  // namespace

void HapticAndSoundController::OnCreate() {
  setupSoundAndHaptic();
  engine::Ref<HapticAndSoundController> self(this);
  // For the run: the root that holds this controller lives as long.
  PackageInstanceKeeper::OnLevelCompletedOrFailed().Add([self] {
    if (HapticAndSoundController* controller = self.Get()) controller->setupSoundAndHaptic();
  });
}

// With nothing stored yet, sound is on; getHapticPref has the same default.
bool HapticAndSoundController::getSoundPref() { return EncryptedSave::Fetch<bool>(EncryptedSaveKeys::UseSounds, true); }

bool HapticAndSoundController::getHapticPref() {
  return EncryptedSave::Fetch<bool>(EncryptedSaveKeys::CanVibrate, true);
}

void HapticAndSoundController::setupSoundAndHaptic() {
  UseHaptic = getHapticPref();
  UseSounds = getSoundPref();
  // Showing the stored choice is not a flip by the user: nothing to store again.
  if (engine::Slider* slider = soundSlider.Get()) slider->SetValueWithoutNotify(SwitchValue(UseSounds));
  if (engine::Slider* slider = hapticSlider.Get()) slider->SetValueWithoutNotify(SwitchValue(UseHaptic));
  // Applied whether or not the sliders are placed, so the stored choice takes effect without a
  // settings screen.
  ApplyGameVibration(UseHaptic);
  ApplyGameSound(UseSounds);
}

// Only a value of exactly 1 means on; a slider resting at 0.5 would switch the sound off.
void HapticAndSoundController::ToggleSoundPref() {
  if (engine::Slider* slider = soundSlider.Get()) setSoundPref(slider->value() == 1.0f);
}

void HapticAndSoundController::ToggleHapticPref() {
  if (engine::Slider* slider = hapticSlider.Get()) setHapticPref(slider->value() == 1.0f);
}

// The choice is stored, applied to the game, then read back, so UseSounds mirrors what the store
// returns. The slider isn't moved here; setHapticPref follows the same steps.
void HapticAndSoundController::setSoundPref(bool on) {
  EncryptedSave::Save(EncryptedSaveKeys::UseSounds, on);
  ApplyGameSound(on);
  UseSounds = getSoundPref();
}

void HapticAndSoundController::setHapticPref(bool on) {
  EncryptedSave::Save(EncryptedSaveKeys::CanVibrate, on);
  ApplyGameVibration(on);
  UseHaptic = getHapticPref();
}

void HapticAndSoundController::PerformSoundAndHaptic() {
  if (UseHaptic) HapticFeedbackController::Vibrate(VibrationStrengthMS);
  if (UseSounds)
    if (engine::AudioSource* source = soundSource.Get()) source->Play();
}

}  // namespace network
