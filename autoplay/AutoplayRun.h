// A run played by the bot: the bot's seed is also the game's random draws' seed, its object
// lives across the level scenes, every finished attempt is one line on standard output
// ("attempt 3: level 2 won shots 4 destroyed 0.912 coins 0"), and the lobby, a shot and a
// result are written as screenshots when asked.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "autoplay/AutoplayBot.h"
#include "engine/Object.h"

namespace autoplay {

struct AutoplayOptions {
  int attempts = 3;                // finished attempts before quitting (0: shop in the lobby and quit)
  std::uint32_t seed = 1;
  std::optional<std::filesystem::path> shotsDir;  // for lobby.png, shot.png and result.png
};

// Starts the bot in the current engine, after its boot.
engine::Ref<AutoplayBot> StartAutoplay(const AutoplayOptions& options);

}  // namespace autoplay
