// Which level scene a level number plays. Levels 1 to 12 walk the scene list in order
// (wrapping); from level 13 on each level draws a scene other than the one played last and
// keeps the draw in the save file under "ExtraLevel_" + level, so a restart replays it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Stores.h"

namespace game {

inline constexpr int kLastOrderedLevel = 12;
inline const std::string kExtraLevelKeyPrefix = "ExtraLevel_";

std::string ExtraLevelKey(int level);

// The index into scenes for level, or empty (with an error logged) when the list is empty.
// A level below 1 counts as level 1. A saved index outside the list is drawn again and
// overwritten; when every scene has the last scene's name the draw is accepted as it is.
std::optional<int> ChooseLevelScene(int level, const std::vector<std::string>& scenes,
                                    const std::string& lastSceneName, engine::SaveFile& save);

}  // namespace game
