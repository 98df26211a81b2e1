// Generated game icons: a PNG with a diagonal two-colour gradient and a ring, both colours
// drawn from the game's id, so every game of the list has its own recognisable icon.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace server {

// Empty only when PNG encoding fails.
std::vector<std::uint8_t> PaintGameIcon(std::string_view gameId, int size = 128);

}  // namespace server
