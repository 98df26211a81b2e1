// The level model file: JSON, validated as a whole on load. A file either loads completely or
// is refused with errors that name the field and what is wrong with it; nothing half-loads.
//
// {
//  "format": "vorlakin-voxel-model", "version": 1, "name": "Watchtower",
//  "voxelSize": 0.2,                                  // side of one cube, world units
//  "palette": ["#8a7f70", "#c0b8a8ff"],              // up to 256 colours
//  "gradient": {"enabled": true, "bottomColor": "#..", "topColor": "#..", "maxHeight": 3},  // optional
//  "scene": {"percentToWin": 0.9, "impulse": 3, "rebound": 0.4, "lifetime": 0.6,           // optional,
//            "gravity": [0, 10, 0], "amountVoxelsForFeedbacks": 90, "cooldownResetHit": 0.1},  // each key too
//  "dependencies": {"offsets": [[0, 1, 0], [1, 1, 0]]}  // the voxel at cell + offset rests on cell
//             or {"lists": [2, 5, 6, 0, 1, 7, ...]}     // per voxel: a count, then that many indices
//  "voxels": [x, y, z, length, colour, health, ...]    // runs of `length` cells along +x
// }
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/level/VoxelModel.h"

namespace game {

inline constexpr const char* kVoxelModelFormat = "vorlakin-voxel-model";
inline constexpr int kVoxelModelVersion = 1;
// Bounds that keep a damaged or hostile file from taking the process's memory.
inline constexpr size_t kMaxModelVoxels = 250'000;
inline constexpr size_t kMaxModelFileBytes = 64u << 20;

struct VoxelModelLoad {
  VoxelModel model;                 // complete only when Ok()
  std::vector<std::string> errors;  // each names the field: "scene.percentToWin: 1.2 is not in (0, 1)"
  bool Ok() const { return errors.empty(); }
  // The errors in one message, prefixed with where the model came from.
  std::string Message() const;
  std::string source;  // file or resource name, for messages
};

VoxelModelLoad ParseVoxelModel(const nlohmann::json& json, std::string source = {});
VoxelModelLoad ParseVoxelModelText(std::string_view text, std::string source = {});
VoxelModelLoad ReadVoxelModelFile(const std::filesystem::path& path);
// A model from the assets by name, e.g. "levels/level-01".
VoxelModelLoad LoadVoxelModel(std::string_view resourceName);

// The errors the model's content has as a level: the same rules as loading, applied to a model
// built in memory (by the generator or the importer) before it is written.
std::vector<std::string> ValidateVoxelModel(const VoxelModel& model);

// Compact, stable text: one run per line, so regenerated files diff cleanly.
std::string VoxelModelToText(const VoxelModel& model);
// Writes atomically; false (logged) when it failed, leaving any old file untouched.
bool WriteVoxelModelFile(const std::filesystem::path& path, const VoxelModel& model);

}  // namespace game
