/*
 * Forwards requests to the pool, sound and haptic managers, and quietly drops those that cannot be
 * met, such as an empty template name, a null object or a manager with no instance.
 */
#include "game/level/LevelServices.h"

#include "engine/Clock.h"
#include "game/services/HapticManager.h"
#include "game/services/PoolManager.h"
#include "game/services/SoundManager.h"

namespace game {

engine::GameObject* TakeFromPool(const std::string& templateName, engine::Vec3 position, engine::Quat rotation) {
  if (templateName.empty()) return nullptr;
  return PoolManager::GetPool(templateName, position, rotation);
}

engine::GameObject* TakeFromPool(const std::string& templateName, engine::Vec3 position) {
  if (templateName.empty()) return nullptr;
  return PoolManager::GetPool(templateName, position);
}

void ReturnToPool(engine::GameObject* object) {
  if (object) PoolManager::SetPool(object);
}

void PlayRandomClip(const ClipList& clips, float volume) {
  if (clips.empty()) return;
  // The index relies on Range leaving out its upper bound: three clips give 0, 1 or 2.
  const auto& clip = clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
  // A null entry plays nothing; no second draw is made.
  if (!clip) return;
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(clip, false, volume);
}

void PlayLightHaptic() {
  if (HapticManager* haptics = HapticManager::Instance()) haptics->PlayLightHaptic();
}

}  // namespace game
