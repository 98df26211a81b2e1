// Builds voxel models from shape definitions: boxes, cylinders, cones, ellipsoids, revolved
// profiles and extruded polygons, combined in order (later shapes paint over earlier ones,
// subtracting shapes carve), optionally hollowed, striped or mirrored. Coordinates are world
// units with y up and the podium's top at height 0.
//
// {
//  "name": "Watchtower", "output": "level-01", "voxelSize": 0.2, "voxelRange": [1000, 10000],
//  "palette": ["#8a7f70", ...], "health": 1,
//  "dependencies": {"offsets": [[0, 1, 0]]}, "gradient": {...}, "scene": {...},   // as in the model file
//  "shapes": [
//   {"type": "cylinder", "center": [0, 0, 0], "radius": 1.2, "height": 3, "colour": 0, "hollow": 2},
//   {"type": "box", "min": [-1, 0, -1], "max": [1, 1, 1], "colour": 1, "health": 3, "subtract": false},
//   {"type": "cone", "center": [0, 3, 0], "radius": 1.5, "height": 1.5},
//   {"type": "ellipsoid", "center": [0, 1, 0], "radii": [1, 0.6, 0.8], "mirror": "x"},
//   {"type": "revolve", "center": [0, 0, 0], "profile": [[0, 1.2], [0.4, 0.8], [2, 1.1]]},
//   {"type": "extrude", "plane": "xy", "polygon": [[-1, 0], [1, 0], [0, 2]], "from": -0.3, "to": 0.3},
//   ... "pattern": {"axis": "y", "period": 0.4, "colours": [0, 1]}   // stripes across an axis
//  ]
// }
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/level/VoxelModel.h"

namespace game {

struct GeneratedModel {
  VoxelModel model;
  std::string output;               // file stem, e.g. "level-01"
  std::vector<std::string> errors;  // definition or result problems, each naming the field
  bool Ok() const { return errors.empty(); }
};

GeneratedModel GenerateModel(const nlohmann::json& definition);
GeneratedModel GenerateModelFromText(std::string_view text);

}  // namespace game
