// The level's sounds, made by code when the level is built: the slingshot's launches, the
// projectile's hits, the medium and big bursts of the destruction, and the coin. Each is also
// registered by name ("Launch1", "Hit2", "BurstMedium1", "BurstBig1", "Coin") for scene data.
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace game {

using ClipList = std::vector<std::shared_ptr<engine::AudioClip>>;

struct LevelSounds {
  ClipList launch, hits, mediumBursts, bigBursts;
  std::shared_ptr<engine::AudioClip> coin;
};

// Made once for the process (the same samples for every run) and shared; registered by name in
// each run's clips on its first use in that run.
const LevelSounds& GetLevelSounds();

}  // namespace game
