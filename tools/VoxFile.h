// Reader of MagicaVoxel .vox files. Every size and count is checked against the bytes that are
// really there before it is used; unknown chunks are skipped by their sizes; a damaged file is
// refused with a message that says what is wrong and where, never read past its end.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

struct VoxVoxel {
  std::uint8_t x = 0, y = 0, z = 0, colour = 0;  // editor axes (z up); colour 1..255
};

struct VoxModelData {
  int sizeX = 0, sizeY = 0, sizeZ = 0;
  std::vector<VoxVoxel> voxels;
};

// One placed copy of a model: editor position = rotation * (voxel - size / 2) + translation.
struct VoxInstance {
  int model = 0;
  int rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int translation[3] = {0, 0, 0};
};

struct VoxFile {
  int version = 0;
  std::vector<VoxModelData> models;
  // Colour index i (1..255) is palette[i]; palette[0] is unused.
  std::array<std::uint32_t, 256> palette{};  // 0xAABBGGRR
  bool hasPalette = false;
  // Placements from the scene graph; empty when the file has none.
  std::vector<VoxInstance> instances;
  std::vector<std::string> skippedChunks;  // ids of chunks that were not needed, in order, once each
};

struct VoxReadLimits {
  int maxModelSize = 1024;            // per axis
  size_t maxModels = 4096;
  size_t maxTotalVoxels = 8'000'000;
  size_t maxInstances = 4096;
  int maxSceneDepth = 64;
};

struct VoxReadResult {
  VoxFile file;
  std::string error;  // empty when the file was read
  bool Ok() const { return error.empty(); }
};

VoxReadResult ReadVox(const std::uint8_t* data, size_t size, const VoxReadLimits& limits = {});
VoxReadResult ReadVox(const std::vector<std::uint8_t>& bytes, const VoxReadLimits& limits = {});

// The editor's palette for files that carry none, in the same 0xAABBGGRR form.
const std::array<std::uint32_t, 256>& VoxDefaultPalette();

}  // namespace game
