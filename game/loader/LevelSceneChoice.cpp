#include "game/loader/LevelSceneChoice.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace game {

namespace {
// A fair draw needs few tries; the bound keeps a broken draw source from hanging the load.
constexpr int kMaxRedraws = 64;
}  // namespace

std::string ExtraLevelKey(int level) { return kExtraLevelKeyPrefix + std::to_string(level); }

std::optional<int> ChooseLevelScene(int level, const std::vector<std::string>& scenes,
                                    const std::string& lastSceneName, engine::SaveFile& save) {
  const int count = static_cast<int>(scenes.size());
  if (count == 0) {
    engine::Log::Error("GameLoader: the settings asset lists no level scenes; there is no level to load");
    return std::nullopt;
  }
  level = std::max(level, 1);
  if (level <= kLastOrderedLevel) return (level - 1) % count;

  const std::string key = ExtraLevelKey(level);
  const int saved = save.GetInt(key, -1);
  if (saved >= 0 && saved < count) return saved;
  if (saved != -1)
    engine::Log::Warning("GameLoader: saved scene index " + std::to_string(saved) + " for level " +
                         std::to_string(level) + " is outside the scene list; drawing again");

  const bool anotherExists = std::any_of(scenes.begin(), scenes.end(), [&](const std::string& s) { return s != lastSceneName; });
  int index = std::clamp(engine::Random::Range(0, count), 0, count - 1);
  for (int tries = 0; anotherExists && scenes[static_cast<size_t>(index)] == lastSceneName; ++tries) {
    if (tries >= kMaxRedraws) {
      // Take the next scene that differs, so the level still gets a new scene.
      while (scenes[static_cast<size_t>(index)] == lastSceneName) index = (index + 1) % count;
      break;
    }
    index = std::clamp(engine::Random::Range(0, count), 0, count - 1);
  }
  save.SetInt(key, index);
  return index;
}

}  // namespace game
