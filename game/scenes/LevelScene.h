// The level scenes, built from each level's data ("Level01" from "levels/level-01", ...): the
// installer with the main canvas and every window, the podium, the voxel model, the lobby and
// play cameras, the coin asset and the slingshot, all under one root that owns the adapters
// the installer sees them through. The settings asset's "gameScenes" list names them; a new
// level is its model file and one more name there.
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
class LevelSceneHooks;

// The objects a level scene owns beyond its scene objects; its installer keeps them.
struct LevelSceneContent {
  std::unique_ptr<GameSettingsSlingshot> settings;
  std::shared_ptr<CoinsAsset> coinsAsset;
  std::unique_ptr<LevelModel> model;
  std::unique_ptr<LevelCoinFlight> coinFlight;
  std::unique_ptr<GameLoaderLevels> levels;
  std::unique_ptr<ILevelSlingshot> slingshot;
  DestructibleObject* destructible = nullptr;
  engine::GameObject* slingshotRoot = nullptr;  // where the slingshot stands
  float modelHeight = 2;                        // the top of the model above the podium
};

// Makes the level's slingshot at its place; none leaves the level unbuildable (reported).
using SlingshotFactory = std::function<std::unique_ptr<ILevelSlingshot>(LevelSceneContent& level)>;

// The slingshot of every level: the frame in four skins, the pouch, the dotted preview with its
// aim marker, standing at the level's slingshot place.
std::unique_ptr<ILevelSlingshot> BuildLevelSlingshot(LevelSceneContent& level);

// The resource name of a level scene's model: "Level01" gives "levels/level-01".
std::string LevelResourceOf(const std::string& sceneName);
// Builds one level scene; false (logged) when its model cannot be read. The hooks, when given,
// run once its installer has built the level.
bool BuildLevelScene(const std::string& sceneName, const SlingshotFactory& slingshot,
                     const LevelSceneHooks* hooks = nullptr);

// The "gameScenes" list of the settings asset; empty, with the reason logged, when the asset
// cannot be read.
std::vector<std::string> LevelSceneNames();
// The level templates and every scene of the settings asset's level list, each running the
// current engine's LevelSceneHooks after its build.
void RegisterLevelScenes();

}  // namespace game
