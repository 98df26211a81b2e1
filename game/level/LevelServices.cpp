#include "game/level/LevelServices.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Templates.h"
#include "engine/haptics/Haptics.h"

namespace game {

engine::GameObject* TakeFromPool(const std::string& templateName, engine::Vec3 position, engine::Quat rotation) {
  if (templateName.empty()) return nullptr;
  engine::GameObject* made = engine::Templates::Instantiate(templateName, nullptr, position, rotation);
  if (!made) engine::Log::Error("no template \"" + templateName + "\"");
  return made;
}

void ReturnToPool(engine::GameObject* object) {
  if (object) engine::Destroy(object);
}

void PlayRandomClip(const ClipList& clips, float /*volume*/) {
  if (clips.empty()) return;
  (void)engine::Random::Range(0, static_cast<int>(clips.size()));
}

void PlayLightHaptic() { engine::Haptics::Play(engine::HapticPreset::LightImpact); }

}  // namespace game
