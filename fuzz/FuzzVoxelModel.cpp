// The level model reader (the game's voxel model files).
#include "fuzz/FuzzSupport.h"
#include "game/level/VoxelModelFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto load = game::ParseVoxelModelText(fuzz::AsText(data, size), "fuzz");
  // What loads must also pass the checks applied to a model built in memory.
  if (load.Ok() && !game::ValidateVoxelModel(load.model).empty()) __builtin_trap();
  return 0;
}
