/*
 * Checks the scene description, then constructs the level's objects so that each exists before
 * another takes a reference to it. Start sends the first state only afterwards, when the listeners
 * are connected. Teardown removes the connections but keeps the objects, which die with the
 * LevelBuild; it can run from the owning component and again from the destructor, so its steps
 * tolerate objects that were never built.
 */
#include "game/installer/LevelBuild.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/cameras/CamController.h"
#include "game/input/PlayerInput.h"
#include "game/installer/GameManager.h"
#include "game/screens/FailWindow.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/UIManager.h"
#include "game/services/HapticManager.h"
#include "game/services/PoolManager.h"
#include "game/services/SoundManager.h"
#include "game/settings/GameSettingsSlingshot.h"
#include "game/skins/SkinController.h"

namespace game {

namespace {
// A canvas on the root itself wins over one further down.
engine::Canvas* FindCanvas(engine::GameObject* root) {
  if (!root) return nullptr;
  if (auto* c = root->GetComponent<engine::Canvas>()) return c;
  return root->GetComponentInChildren<engine::Canvas>(true);
}
engine::RectTransform* FindCoinIcon(engine::Canvas* canvas) {
  if (!canvas) return nullptr;
  auto* marker = canvas->gameObject()->GetComponentInChildren<CoinsIconScaled>(true);
  return marker ? engine::RectTransform::Of(marker->gameObject()) : nullptr;
}
}  // namespace

std::vector<std::string> LevelScene::Check() const {
  std::vector<std::string> out;
  if (!root) out.push_back("the installer has no object");
  if (!gameSettings) out.push_back("no settings asset");
  if (!coinsAsset) out.push_back("no coin asset");
  if (!destructibleObject) out.push_back("no voxel model");
  if (!gunController) out.push_back("no slingshot");
  if (!levels) out.push_back("no level loader");
  if (!makeWallet) out.push_back("no wallet");
  engine::Canvas* canvas = FindCanvas(root);
  // The guards here and on the next check report only the first cause: without a root, the missing
  // canvas and coin icon are not listed as well.
  if (root && !canvas) out.push_back("no canvas under the installer");
  if (canvas && !FindCoinIcon(canvas)) out.push_back("no coin icon (CoinsIconScaled) on the canvas");
  if (camBases.empty()) out.push_back("no cameras");
  // Cameras are numbered from 0, so an empty third entry reads "camera 2 is missing".
  for (size_t i = 0; i < camBases.size(); ++i)
    if (!camBases[i].Get()) out.push_back("camera " + std::to_string(i) + " is missing");
  for (const PreLaunchItem& item : preLaunchTemplates) {
    if (!engine::Templates::Has(item.Template)) out.push_back("no object template \"" + item.Template + "\"");
    // An amount of 0 passes; only negative ones are refused.
    if (item.Amount < 0) out.push_back("a negative amount for \"" + item.Template + "\"");
  }
  return out;
}

LevelBuild::LevelBuild() = default;

engine::GameObject* LevelBuild::PoolContainer() const { return container_.Get(); }

// After the teardown the members die in reverse order of declaration, so the player wiring and the
// window manager go before the state machine and the input they were given.
LevelBuild::~LevelBuild() { Teardown(); }

bool LevelBuild::Build(const LevelScene& scene) {
  problems_ = scene.Check();
  if (!problems_.empty()) {
    for (const std::string& p : problems_) engine::Log::Error("GameInstaller: the level cannot be built: " + p);
    return false;
  }
  // Copied only after the check has passed; Teardown later finds the coin flight through this
  // copy.
  scene_ = scene;
  GameSettingsSlingshot& settings = *scene.gameSettings;
  // Loaded before the sound and haptic managers below are handed the values.
  settings.LoadSettings();
  engine::Canvas& canvas = *FindCanvas(scene.root);
  engine::RectTransform* iconCoins = FindCoinIcon(&canvas);

  engine::GameObject* container = engine::GameObject::Create("ContainerPoolObjects");
  container_ = container;
  // The pool is reached through static calls and is not owned by this build, so it is emptied
  // before the pre-launch; clearing it later would drop the new objects too.
  PoolManager::ClearPool();
  for (const PreLaunchItem& item : scene.preLaunchTemplates)
    PoolManager::PoolPreLaunch(item.Template, item.Amount, &container->transform());

  if (SoundManager* sound = SoundManager::Instance()) sound->Setup(settings.Values());
  if (HapticManager* haptic = HapticManager::Instance()) haptic->Setup(settings.Values());

  _playerInput = std::make_unique<PlayerInput>();
  ILevelProgression& levels = *scene.levels;
  // Comes before the objects below because they take it as their source of state changes; their
  // order of construction sets the order in which they hear a state.
  _gameManager = std::make_unique<GameManager>(settings, scene.destructibleObject->OnFullDestroyModelEvent(),
                                               scene.gunController->OnEmptyAmmoMagazineEvent(), levels);
  _skinController = std::make_unique<SkinController>(
      *_gameManager, scene.destructibleObject->OnProgressDestroyObjectEvent(),
      [&levels] { return levels.CurrentUserGameLevel(); });
  _coinsController = scene.makeWallet(*_gameManager);
  _camController = std::make_unique<CamController>(*_gameManager, scene.camBases);
  _uiManager = std::make_unique<UIManager>(*_gameManager, canvas, *_coinsController, *_playerInput, settings,
                                           scene.destructibleObject->OnProgressDestroyObjectEvent(),
                                           *scene.gunController, *_skinController, levels);
  // Fills the coin asset only if the window has none, so one that is already set stays.
  if (FailWindow* fail = _uiManager->GetWindow<FailWindow>(); fail && !fail->_coinsAsset)
    fail->_coinsAsset = scene.coinsAsset;
  _playerManager = std::make_unique<PlayerManager>(*_gameManager, *_camController, *_playerInput, *_uiManager,
                                                   *scene.gunController, *_skinController);
  // The flight connects last, so at a win or a fail the others have heard the state before it
  // clears its coins.
  scene.coinsAsset->Setup(ticks_, *_gameManager, iconCoins, *_coinsController, canvas);
  // Runs after the progress and win listeners have been given the model's events, so a notice
  // raised during set-up is not lost on them.
  scene.destructibleObject->Setup();
  built_ = true;
  return true;
}

void LevelBuild::Start() {
  // After a refused build there is no state machine, and the first frame does nothing.
  if (_gameManager) _gameManager->SetState(GameState::Setup);
}

void LevelBuild::Teardown() {
  if (_uiManager) _uiManager->Destroy();
  if (_camController) _camController->Destroy();
  if (_playerManager) _playerManager->Destroy();
  if (_coinsController) _coinsController->Destroy();
  if (_gameManager) _gameManager->Destroy();
  if (_skinController) _skinController->Destroy();
  // The flag is cleared at the end of the first pass, so a repeated teardown does not touch the
  // coin flight, which belongs to the scene and not to this object.
  if (built_ && scene_.coinsAsset)
    if (ITickable* ticker = scene_.coinsAsset->Ticker()) ticks_.Forget(*ticker);
  // Disposed after the window manager and the player wiring, which both hold a reference to it,
  // have let go of their subscriptions.
  if (_playerInput) _playerInput->Dispose();
  built_ = false;
}

}  // namespace game
