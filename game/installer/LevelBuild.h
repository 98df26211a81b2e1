// A level's objects, built in one fixed order so that every state change reaches its listeners
// as skin controller, wallet, camera controller, window manager, player wiring, coin flight;
// and torn down with their subscriptions. Every scene reference is checked before anything is
// built: a level with a missing part is reported and not half-built.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "game/installer/LevelParts.h"
#include "game/installer/TickSets.h"

namespace engine {
class GameObject;
}

namespace game {

class CamBase;
class CamController;
class GameManager;
class GameSettingsSlingshot;
class PlayerInput;
class SkinController;
class UIManager;

struct LevelScene {
  engine::GameObject* root = nullptr;  // the installer's object; the canvas is found under it
  GameSettingsSlingshot* gameSettings = nullptr;
  ICoinFlight* coinsAsset = nullptr;
  ILevelModel* destructibleObject = nullptr;
  ILevelSlingshot* gunController = nullptr;
  std::vector<engine::Ref<CamBase>> camBases;
  std::vector<PreLaunchItem> preLaunchTemplates;
  ILevelProgression* levels = nullptr;
  std::function<std::unique_ptr<ILevelWallet>(IGameStateChanger&)> makeWallet;

  // What is missing or unusable, one line each; empty when the level can be built.
  std::vector<std::string> Check() const;
};

class LevelBuild {
 public:
  LevelBuild();
  ~LevelBuild();
  LevelBuild(const LevelBuild&) = delete;
  LevelBuild& operator=(const LevelBuild&) = delete;

  // False, with every problem logged, when the scene lacks a part; then nothing is built.
  bool Build(const LevelScene& scene);
  // The installer's first frame.
  void Start();
  // Removes every object's subscriptions, in the installer's teardown order; safe to repeat.
  void Teardown();

  bool Built() const { return built_; }
  const std::vector<std::string>& Problems() const { return problems_; }
  TickSets& Ticks() { return ticks_; }
  GameManager* Manager() const { return _gameManager.get(); }
  UIManager* Ui() const { return _uiManager.get(); }
  SkinController* Skins() const { return _skinController.get(); }
  ILevelWallet* Wallet() const { return _coinsController.get(); }
  CamController* Cameras() const { return _camController.get(); }
  PlayerInput* Input() const { return _playerInput.get(); }
  engine::GameObject* PoolContainer() const;

 private:
  TickSets ticks_;
  LevelScene scene_;
  engine::Ref<engine::GameObject> container_;
  std::unique_ptr<PlayerInput> _playerInput;
  std::unique_ptr<GameManager> _gameManager;
  std::unique_ptr<SkinController> _skinController;
  std::unique_ptr<ILevelWallet> _coinsController;
  std::unique_ptr<CamController> _camController;
  std::unique_ptr<UIManager> _uiManager;
  std::unique_ptr<PlayerManager> _playerManager;
  std::vector<std::string> problems_;
  bool built_ = false;
};

}  // namespace game
