// Turns a .vox file into a level model: the models placed by the file's scene graph (or its
// first model when it has none), editor z-up turned to our y-up, centred on the podium, scaled
// down by whole factors until it is playable, and sized to fit the podium. A model that stays
// too large even scaled down is refused with a message.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/level/VoxelModel.h"
#include "tools/VoxFile.h"

namespace game {

struct VoxImportOptions {
  std::string name;              // the model's name; empty: "Imported"
  size_t maxVoxels = 10'000;     // scale down until at most this many remain
  int maxScaleDown = 16;         // refuse what needs more than this factor
  float voxelSize = 0;           // 0: the largest that fits the podium, at most maxVoxelSize
  float maxVoxelSize = 0.25f;
  float minVoxelSize = 0.04f;    // smaller cubes are scaled down further instead
  float health = 1;
  std::vector<GridOffset> offsets{{0, 1, 0}};  // "rests on": the voxel above
};

struct VoxImportResult {
  VoxelModel model;
  int scaleDown = 1;         // the factor applied; 1 when the model was small enough
  size_t sourceVoxels = 0;   // voxels placed from the file before scaling
  std::vector<std::string> errors;
  bool Ok() const { return errors.empty(); }
};

VoxImportResult ImportVox(const VoxFile& file, const VoxImportOptions& options);
VoxImportResult ImportVoxBytes(const std::vector<std::uint8_t>& bytes, const VoxImportOptions& options);
VoxImportResult ImportVoxFile(const std::filesystem::path& path, const VoxImportOptions& options);

}  // namespace game
