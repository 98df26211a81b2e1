// A picture of a level as the player sees it: the podium, the model, the slingshot and a shot
// in flight, drawn offscreen and written as PNG.
#pragma once
#include <filesystem>
#include <iosfwd>

namespace game {

// 0 when written; 1 (with the reason on err) for a bad model or when nothing can be drawn.
int PreviewLevel(const std::filesystem::path& model, const std::filesystem::path& png, std::ostream& err);

}  // namespace game
