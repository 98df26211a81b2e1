// The screens' sounds and the level music, made by code: a click, a closing swoosh, the
// new-skin fanfare and a calm looping tune. Registered as the clips "Click", "Close",
// "NewSkin" and "LevelMusic".
#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace game {

class ScreenSounds {
 public:
  static constexpr const char* kClick = "Click";
  static constexpr const char* kClose = "Close";
  static constexpr const char* kNewSkin = "NewSkin";
  static constexpr const char* kMusic = "LevelMusic";

  static std::shared_ptr<engine::AudioClip> Make(const std::string& name);
  // Registers the four clips (again: replaced by equal ones).
  static void RegisterAll();
};

}  // namespace game
