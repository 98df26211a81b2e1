// The level scenes, built from each level's data ("Level01" from "levels/level-01", ...): the
// installer with the main canvas and every window, the podium, the voxel model, the lobby and
// play cameras, the coin asset and the slingshot, all under one root that owns the adapters
// the installer sees them through.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/installer/LevelAdapters.h"
#include "game/installer/LevelParts.h"
#include "game/settings/GameSettingsSlingshot.h"

namespace engine {
class GameObject;
}

namespace game {
class DestructibleObject;
}

namespace app {

// The objects a level scene owns beyond its scene objects; its installer keeps them.
struct LevelContent {
  std::unique_ptr<game::GameSettingsSlingshot> settings;
  std::shared_ptr<game::CoinsAsset> coinsAsset;
  std::unique_ptr<game::LevelModel> model;
  std::unique_ptr<game::LevelCoinFlight> coinFlight;
  std::unique_ptr<game::GameLoaderLevels> levels;
  std::unique_ptr<game::ILevelSlingshot> slingshot;
  game::DestructibleObject* destructible = nullptr;
  engine::GameObject* slingshotRoot = nullptr;  // where the slingshot stands
  float modelHeight = 2;                        // the top of the model above the podium
};

// Makes the level's slingshot at its place; none leaves the level unbuildable (reported).
using SlingshotFactory = std::function<std::unique_ptr<game::ILevelSlingshot>(LevelContent& level)>;

// The slingshot of every level: the frame in four skins, the pouch, the dotted preview with its
// aim marker, standing at the level's slingshot place.
std::unique_ptr<game::ILevelSlingshot> BuildSlingshot(LevelContent& level);

// The resource name of a level scene's model: "Level01" gives "levels/level-01".
std::string LevelResourceOf(const std::string& sceneName);
// Builds one level scene; false (logged) when its model cannot be read.
bool BuildLevelScene(const std::string& sceneName, const SlingshotFactory& slingshot);
// Registers every scene of the settings asset's level list (replacing stand-ins of the same name).
void RegisterLevelScenes(const std::vector<std::string>& sceneNames, SlingshotFactory slingshot);

}  // namespace app
