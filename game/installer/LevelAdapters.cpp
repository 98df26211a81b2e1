/*
 * Forwards interface calls to the level's concrete loader, wallet, coin flight, model and
 * slingshot, and keeps little state of its own beyond the connections. State changes reach the
 * wallet and the coin flight through those connections. Where a part needs something the interface
 * does not offer, such as the wallet's CoinsController, the concrete type is recovered with
 * dynamic_cast; a failed cast is logged and passed on as null.
 */
#include "game/installer/LevelAdapters.h"

#include "engine/Log.h"
#include "game/level/DestructibleObject.h"
#include "game/level/coins/ButtonUpgrade.h"
#include "game/level/slingshot/GunController.h"
#include "game/level/slingshot/TrajectoryRenderer.h"
#include "game/screens/UIManager.h"
#include "game/skins/SkinController.h"
#include "game/loader/GameLoader.h"

namespace game {

int GameLoaderLevels::CurrentUserGameLevel() const {
  // The loader is looked up on every call and may be absent: the level then reads as 1, the count
  // and the attempt as 0, and the three commands below do nothing.
  GameLoader* loader = GameLoader::Instance();
  return loader ? loader->CurrentUserGameLevel() : 1;
}
int GameLoaderLevels::CurrentUserLevelCount() const {
  GameLoader* loader = GameLoader::Instance();
  return loader ? loader->CurrentUserLevelCount() : 0;
}
int GameLoaderLevels::CurrentUserGameLevelAttempt() const {
  GameLoader* loader = GameLoader::Instance();
  return loader ? loader->CurrentUserGameLevelAttempt() : 0;
}
void GameLoaderLevels::RestartCurrentLevel() {
  if (GameLoader* loader = GameLoader::Instance()) loader->RestartCurrentLevel();
}
void GameLoaderLevels::LoadingLevel() {
  if (GameLoader* loader = GameLoader::Instance()) loader->LoadingLevel({});
}
void GameLoaderLevels::CompleteCurrentUserGameLevel() {
  if (GameLoader* loader = GameLoader::Instance()) loader->CompleteCurrentUserGameLevel();
}

LevelWallet::LevelWallet(IGameStateEvent& states, engine::SaveFile& save) : controller_(save) {
  connection_ = states.OnStateChanged().Connect([this](GameState s) { OnGameStateChange(s); });
}

void LevelWallet::OnGameStateChange(GameState state) {
  switch (state) {
    case GameState::Setup: controller_.Load(); break;
    // Reduce gets the whole balance, so 120 coins become 0. This branch does not call Save, which
    // waits for GameSave.
    case GameState::GameComplete: controller_.Reduce(controller_.Coins()); break;
    case GameState::GameSave: controller_.Save(); break;
    default: break;
  }
}

void LevelCoinFlight::Setup(IUpdater& updater, IGameStateChanger& stateChanger, engine::RectTransform* iconCoins,
                            IScreenWallet& wallet, engine::Canvas& canvas) {
  auto* levelWallet = dynamic_cast<LevelWallet*>(&wallet);
  if (!levelWallet) engine::Log::Error("LevelCoinFlight: the wallet is not the level's; coins are not credited");
  asset_->Setup(iconCoins, levelWallet ? &levelWallet->Controller() : nullptr, &canvas);
  updater.AddTo(*this);
  connection_ = stateChanger.OnStateChanged().Connect([this](GameState s) {
    if (s == GameState::GameFail || s == GameState::GameComplete) {
      asset_->Clear();
      // Once the level has ended the flight stops listening, so a later state does not clear it
      // again until Setup reconnects it.
      connection_.Disconnect();
    }
  });
}

engine::Event<float>& LevelModel::OnProgressDestroyObjectEvent() { return model_->OnProgressDestroyObjectEvent; }
engine::Event<>& LevelModel::OnFullDestroyModelEvent() { return model_->OnFullDestroyModelEvent; }
void LevelModel::Setup() { model_->Setup(); }

float LevelModel::DestroyedFraction() const {
  const VoxelDestruction& d = model_->Destruction();
  // A model with no voxels counts as 0 rather than dividing by zero. The counts are cast before
  // the division, as whole numbers would give 0 for any partial result: 30 of 120 gives 0.25.
  return d.Count() == 0 ? 0.0f : static_cast<float>(d.TotalDestroyed()) / static_cast<float>(d.Count());
}

engine::Event<int>& LevelSlingshot::OnUpdateAmmoEvent() { return gun_->OnUpdateAmmoEvent(); }
int LevelSlingshot::Ammo() const { return gun_->Ammo(); }
engine::Event<>& LevelSlingshot::OnEmptyAmmoMagazineEvent() { return gun_->OnEmptyAmmoMagazineEvent; }

void LevelSlingshot::Setup(UIManager& uiManager, SkinController& skins, IWatcher& watcher, JoystickVirtual* stick) {
  // The gun receives the addresses of events that live inside the window manager and the skin
  // controller, so they are valid only while those two objects exist.
  gun_->Setup(&uiManager.OnUpgradeButtonEvent, &skins.OnChangeSkinEvent, &watcher, stick);
}

void LevelSlingshot::ResetValues() { gun_->ResetValues(); }

void LevelSlingshot::HideTrajectory() {
  if (TrajectoryRenderer* preview = gun_->_trajectoryRenderer.Get()) preview->Hide();
}

void UpgradeButtonLink::Setup(UIManager& uiManager) {
  ButtonUpgrade* b = button.Get();
  if (!b) return;
  auto* wallet = dynamic_cast<LevelWallet*>(&uiManager.CoinsChanger());
  auto* gun = dynamic_cast<LevelSlingshot*>(&uiManager.GunController());
  if (!wallet || !gun) engine::Log::Error("UpgradeButtonLink: the level's wallet or slingshot is not the real one");
  // The wallet's one controller fills both of the first two parameters. Each failed cast nulls
  // only its own arguments, so the button is still set up with the part that was found.
  b->Setup(wallet ? &wallet->Controller() : nullptr, wallet ? &wallet->Controller() : nullptr,
           gun ? &gun->Gun() : nullptr);
}

engine::Event<const std::string&, const std::function<void(int)>&>& UpgradeButtonLink::OnClickUpgradeButton() {
  ButtonUpgrade* b = button.Get();
  // With no button the caller gets an event that nothing here raises, so it can connect without a
  // null check.
  return b ? b->OnClickUpgradeButton : none_;
}

void UpgradeButtonLink::Destroy() {
  if (ButtonUpgrade* b = button.Get()) b->Destroy();
}

}  // namespace game
