// vorlakin-level: builds, imports and checks level models.
//   vorlakin-level generate [SHAPES.json ...] [--out DIR]
//   vorlakin-level import IN.vox OUT.json [--name NAME] [--max-voxels N] [--voxel-size S] [--health H]
//   vorlakin-level check FILE.json ...
// Exit codes: 0 done, 1 a bad input file (the message says which and why), 2 a usage error.
#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace game {

// The source tree's shape definitions and level folder, the defaults of `generate`.
std::filesystem::path DefaultShapesDir();
std::filesystem::path DefaultLevelsDir();

int RunLevelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace game
