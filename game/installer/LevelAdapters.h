// The level's real parts seen through the installer's and screens' interfaces: the level
// loader's counters and road, the coin wallet with its state rules (loaded at Setup, emptied
// at a win, saved when the level is left), the coin flight with its ticker and end-of-level
// clearing, and the voxel model's notices.
#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "game/installer/LevelParts.h"
#include "game/level/coins/CoinsAsset.h"
#include "game/level/coins/CoinsController.h"

namespace game {

class ButtonUpgrade;
class DestructibleObject;
class GunController;

class GameLoaderLevels final : public ILevelProgression {
 public:
  int CurrentUserGameLevel() const override;
  int CurrentUserLevelCount() const override;
  int CurrentUserGameLevelAttempt() const override;
  void RestartCurrentLevel() override;
  void LoadingLevel() override;
  void CompleteCurrentUserGameLevel() override;
};

class LevelWallet final : public ILevelWallet {
 public:
  LevelWallet(IGameStateEvent& states, engine::SaveFile& save);
  int Coins() const override { return controller_.Coins(); }
  engine::Event<int>& OnCoinsChanged() override { return controller_.OnCoinsChanged(); }
  void Destroy() override { connection_.Disconnect(); }
  void OnGameStateChange(GameState state);
  CoinsController& Controller() { return controller_; }

 private:
  CoinsController controller_;
  engine::ScopedConnection connection_;
};

class LevelCoinFlight final : public ICoinFlight, public ITick {
 public:
  explicit LevelCoinFlight(std::shared_ptr<CoinsAsset> asset) : asset_(std::move(asset)) {}
  void Setup(IUpdater& updater, IGameStateChanger& stateChanger, engine::RectTransform* iconCoins,
             IScreenWallet& wallet, engine::Canvas& canvas) override;
  ITickable* Ticker() override { return this; }
  void Tick() override { asset_->Tick(); }
  void AddCoin(int coins) override { asset_->AddCoin(coins); }
  int LevelCoinsReward() const override { return asset_->LevelCoinsReward(); }
  CoinsAsset& Asset() { return *asset_; }

 private:
  std::shared_ptr<CoinsAsset> asset_;
  engine::ScopedConnection connection_;
};

class LevelModel final : public ILevelModel {
 public:
  explicit LevelModel(DestructibleObject& model) : model_(&model) {}
  engine::Event<float>& OnProgressDestroyObjectEvent() override;
  engine::Event<>& OnFullDestroyModelEvent() override;
  void Setup() override;
  float DestroyedFraction() const override;

 private:
  DestructibleObject* model_;
};

// The slingshot: its ammunition for the HUD, its empty magazine for the state machine, and the
// player wiring's set-up (the upgrade buttons and the skin changes reach it through the window
// manager and the skin controller).
class LevelSlingshot final : public ILevelSlingshot {
 public:
  explicit LevelSlingshot(GunController& gun) : gun_(&gun) {}
  engine::Event<int>& OnUpdateAmmoEvent() override;
  int Ammo() const override;
  engine::Event<>& OnEmptyAmmoMagazineEvent() override;
  void Setup(UIManager& uiManager, SkinController& skins, IWatcher& watcher, JoystickVirtual* stick) override;
  void ResetValues() override;
  void HideTrajectory() override;
  GunController& Gun() const { return *gun_; }

 private:
  GunController* gun_;
};

// Puts a lobby upgrade button on the level's wallet and slingshot when the lobby sets up.
class UpgradeButtonLink final : public engine::Component, public IUpgradeButton {
 public:
  engine::Ref<ButtonUpgrade> button;
  void Setup(UIManager& uiManager) override;
  engine::Event<const std::string&, const std::function<void(int)>&>& OnClickUpgradeButton() override;
  void Destroy() override;

 private:
  engine::Event<const std::string&, const std::function<void(int)>&> none_;
};

}  // namespace game
