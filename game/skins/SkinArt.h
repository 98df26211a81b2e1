// The four slingshot skins drawn by code: for the result screens a picture and its silhouette,
// for the shop a picture on a round backdrop. Named "SkinMain0".., "SkinSilhouette0".. and
// "ShopSkin0".. as the level canvas uses them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Image.h"

namespace game {

class SkinArt {
 public:
  enum class Kind { Main, Silhouette, Shop };
  static engine::render::Image Draw(int skin, Kind kind, int size = 256);
  // Every picture with its sprite name.
  static std::vector<std::pair<std::string, engine::render::Image>> All();
  // Registers every picture as the UI sprite of its name; only a run that draws needs them.
  static void RegisterSprites();
};

}  // namespace game
