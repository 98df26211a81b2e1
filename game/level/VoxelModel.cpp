/*
 * Works out what a voxel model implies but does not store directly: the colour a voxel shows, the
 * flattened lists of which voxels rest on which, and the figures describing its size and collapse.
 * The dependency lists feed the statistics, which follow them upward from the bottom layer.
 */
#include "game/level/VoxelModel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "game/level/VoxelGrid.h"

namespace game {

engine::Color VoxelModel::DisplayColor(size_t i) const {
  if (gradient.enabled) {
    // The height is taken at the voxel's centre: with size 0.2 and maxHeight 2, the bottom layer
    // gets t = 0.1 / 2 = 0.05. A zero maxHeight gives the bottom colour instead of a division by
    // zero.
    float t = gradient.maxHeight > 0 ? engine::math::Clamp01(WorldPosition(i).y / gradient.maxHeight) : 0.0f;
    const engine::Color& b = gradient.bottomColor;
    const engine::Color& u = gradient.topColor;
    return {b.r + (u.r - b.r) * t, b.g + (u.g - b.g) * t, b.b + (u.b - b.b) * t, b.a + (u.a - b.a) * t};
  }
  int c = voxels[i].colour;
  return c >= 0 && static_cast<size_t>(c) < palette.size() ? palette[static_cast<size_t>(c)] : engine::Color::White();
}

DependencyGraph DeriveDependencies(const std::vector<VoxelCell>& voxels, const std::vector<GridOffset>& offsets) {
  CellIndex index(voxels);
  DependencyGraph graph;
  graph.first.assign(1, 0);
  graph.first.reserve(voxels.size() + 1);
  graph.dependents.reserve(voxels.size() * std::min<size_t>(offsets.size(), 2));
  for (const VoxelCell& v : voxels) {
    for (const GridOffset& o : offsets) {
      auto found = index.Find(v.x + o.x, v.y + o.y, v.z + o.z);
      if (found) graph.dependents.push_back(*found);
    }
    // Closes this voxel's range even when nothing was found. Fan-outs of 2, 0 and 1 give first =
    // 0, 2, 2, 3.
    graph.first.push_back(static_cast<std::uint32_t>(graph.dependents.size()));
  }
  return graph;
}

VoxelModelStats ComputeStats(const VoxelModel& model) {
  VoxelModelStats s;
  s.voxels = model.Count();
  if (model.voxels.empty()) return s;
  s.minHealth = s.maxHealth = model.voxels[0].health;
  std::vector<char> supported(model.Count(), 0);
  const DependencyGraph& g = model.dependencies;
  for (size_t i = 0; i < model.Count(); ++i) {
    const VoxelCell& c = model.voxels[i];
    s.footprintRadius = std::max(s.footprintRadius, CellFootprintRadius(c, model.voxelSize));
    s.height = std::max(s.height, static_cast<float>(c.y + 1) * model.voxelSize);
    s.minHealth = std::min(s.minHealth, c.health);
    s.maxHealth = std::max(s.maxHealth, c.health);
    if (i < g.VoxelCount()) {
      s.maxFanOut = std::max(s.maxFanOut, g.FanOut(i));
      for (auto* d = g.Begin(i); d != g.End(i); ++d) supported[*d] = 1;
    }
  }
  // Everything reachable from the bottom layer falls with it.
  std::vector<char> falls(model.Count(), 0);
  // An explicit stack instead of recursion, so a tall model cannot exhaust the call stack.
  std::vector<std::uint32_t> stack;
  for (size_t i = 0; i < model.Count(); ++i) {
    if (model.voxels[i].y != 0) {
      if (!supported[i]) ++s.unsupported;
      continue;
    }
    falls[i] = 1;
    stack.push_back(static_cast<std::uint32_t>(i));
  }
  while (!stack.empty()) {
    std::uint32_t v = stack.back();
    stack.pop_back();
    if (v >= g.VoxelCount()) continue;
    for (auto* d = g.Begin(v); d != g.End(v); ++d)
      if (!falls[*d]) {
        // Marked when pushed, not when popped, so a voxel enters the stack once and cyclic
        // dependencies still end.
        falls[*d] = 1;
        stack.push_back(*d);
      }
  }
  s.bottomCascadeShare =
      static_cast<float>(std::count(falls.begin(), falls.end(), 1)) / static_cast<float>(model.Count());
  return s;
}

}  // namespace game
