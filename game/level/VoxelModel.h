// A level's voxel model as authored: grid cells with colour and health, the "rests on" links
// between them, the height colouring and the destruction settings of the model's scene.
// World placement: cell (x, y, z) is a cube of side voxelSize whose centre is
// ((x + 0.5), (y + 0.5), (z + 0.5)) * voxelSize, so grid y 0 stands on the podium's top (height 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace game {

// The podium the models stand on: its top is at height 0, its centre at the world origin, and
// debris bounces on it only within this radius.
inline constexpr float kPodiumRadius = 4.8f;
inline constexpr float kPodiumTop = 0.0f;

// The most voxels that one voxel may carry (the voxels resting on it).
inline constexpr int kMaxFanOut = 4;

struct VoxelCell {
  int x = 0, y = 0, z = 0;
  int colour = 0;     // index into the palette
  float health = 1;   // full health; 0 breaks at the first touch
  bool operator==(const VoxelCell&) const = default;
};

// Height colouring: a voxel's colour runs from bottomColor at height 0 to topColor at maxHeight.
struct VoxelGradient {
  bool enabled = false;
  engine::Color bottomColor = engine::Color::White();
  engine::Color topColor = engine::Color::White();
  float maxHeight = 0;
  bool operator==(const VoxelGradient&) const = default;
};

// The destruction settings that the model's scene gives its DestructibleObject.
struct VoxelModelScene {
  engine::Vec3 gravity{0, 10, 0};       // debris' downward acceleration
  float impulse = 3;                    // debris launch speed factor
  float rebound = 0.4f;                 // share of vertical speed kept in a bounce
  float lifetime = 0.6f;                // base of the debris' lingering time
  int amountVoxelsForFeedbacks = 90;    // burst size above which the praise plays
  float cooldownResetHit = 0.1f;        // longest pause between two voxels of one burst
  float percentToWin = 0.9f;            // destroyed fraction that wins
  bool operator==(const VoxelModelScene&) const = default;
};

// The voxels resting on each voxel, flattened: dependents of voxel i are
// dependents[first[i] .. first[i + 1]). Authored either as explicit lists or derived from
// offsets: the voxel at cell + offset rests on the voxel at cell.
struct DependencyGraph {
  std::vector<std::uint32_t> first{0};
  std::vector<std::uint32_t> dependents;

  size_t VoxelCount() const { return first.empty() ? 0 : first.size() - 1; }
  size_t FanOut(size_t voxel) const { return first[voxel + 1] - first[voxel]; }
  const std::uint32_t* Begin(size_t voxel) const { return dependents.data() + first[voxel]; }
  const std::uint32_t* End(size_t voxel) const { return dependents.data() + first[voxel + 1]; }
  bool operator==(const DependencyGraph&) const = default;
};

struct GridOffset {
  int x = 0, y = 0, z = 0;
  bool operator==(const GridOffset&) const = default;
};

struct VoxelModel {
  std::string name;
  float voxelSize = 0.2f;
  std::vector<engine::Color> palette;
  std::vector<VoxelCell> voxels;
  // Exactly one of the two authoring forms is used: offsets when non-empty, else lists.
  std::vector<GridOffset> dependencyOffsets;
  DependencyGraph dependencies;  // always filled: derived from the offsets or as authored
  VoxelGradient gradient;
  VoxelModelScene scene;

  size_t Count() const { return voxels.size(); }
  engine::Vec3 WorldPosition(size_t i) const {
    const VoxelCell& c = voxels[i];
    return {(static_cast<float>(c.x) + 0.5f) * voxelSize, (static_cast<float>(c.y) + 0.5f) * voxelSize,
            (static_cast<float>(c.z) + 0.5f) * voxelSize};
  }
  // The colour a voxel shows: its palette colour, or the height gradient when it is enabled.
  engine::Color DisplayColor(size_t i) const;
};

// Derives the dependents of every voxel from the offsets, in offset order.
DependencyGraph DeriveDependencies(const std::vector<VoxelCell>& voxels, const std::vector<GridOffset>& offsets);

// Figures a level designer checks: extent, footprint and how far destruction spreads.
struct VoxelModelStats {
  size_t voxels = 0;
  float footprintRadius = 0;  // farthest cell corner from the vertical axis through the origin
  float height = 0;
  float minHealth = 0, maxHealth = 0;
  size_t maxFanOut = 0;
  size_t unsupported = 0;      // voxels above the bottom layer that rest on nothing
  // Share of the model that falls with the bottom layer, through the dependencies.
  float bottomCascadeShare = 0;
};
VoxelModelStats ComputeStats(const VoxelModel& model);

}  // namespace game
