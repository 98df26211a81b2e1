// Lookups over a model's grid: which voxel sits in a cell, and how far a cell reaches out.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "game/level/VoxelModel.h"

namespace game {

// Grid coordinates a model may use on each axis; keeps cell keys exact and sizes bounded.
inline constexpr int kMaxGridCoordinate = 4095;

inline std::uint64_t CellKey(int x, int y, int z) {
  auto u = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v + 32768) & 0xffffu); };
  return (u(x) << 32) | (u(y) << 16) | u(z);
}

// Cell -> voxel index. With duplicate cells the first voxel wins.
class CellIndex {
 public:
  explicit CellIndex(const std::vector<VoxelCell>& voxels) {
    map_.reserve(voxels.size() * 2);
    for (size_t i = 0; i < voxels.size(); ++i)
      map_.emplace(CellKey(voxels[i].x, voxels[i].y, voxels[i].z), static_cast<std::uint32_t>(i));
  }
  std::optional<std::uint32_t> Find(int x, int y, int z) const {
    if (std::abs(x) > kMaxGridCoordinate + 8 || std::abs(y) > kMaxGridCoordinate + 8 ||
        std::abs(z) > kMaxGridCoordinate + 8)
      return std::nullopt;
    auto it = map_.find(CellKey(x, y, z));
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::unordered_map<std::uint64_t, std::uint32_t> map_;
};

// The horizontal distance from the vertical axis through the origin to the cell's farthest corner.
inline float CellFootprintRadius(const VoxelCell& c, float voxelSize) {
  float x0 = static_cast<float>(c.x) * voxelSize, x1 = x0 + voxelSize;
  float z0 = static_cast<float>(c.z) * voxelSize, z1 = z0 + voxelSize;
  float fx = std::max(std::fabs(x0), std::fabs(x1));
  float fz = std::max(std::fabs(z0), std::fabs(z1));
  return std::sqrt(fx * fx + fz * fz);
}

}  // namespace game
