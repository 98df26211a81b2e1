/*
 * Builds a level scene from its voxel model file and registers one builder per scene name in the
 * settings asset. BuildLevelScene reads the model first, then makes the cameras, podium, model and
 * slingshot under an inactive root and hands bare pointers to the installer. The objects behind
 * those pointers sit in a shared LevelSceneContent that the installer keeps. The order matters:
 * the slingshot needs the model's height and its own place, and activation comes last, once the
 * wiring is complete.
 */
#include "game/scenes/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/QelvGameSettingsSo.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Stores.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/cameras/CamBase.h"
#include "game/installer/GameInstaller.h"
#include "game/level/DestructibleObject.h"
#include "game/level/LevelContent.h"
#include "game/level/LevelLayers.h"
#include "game/level/LevelSounds.h"
#include "game/level/VoxelMesh.h"
#include "game/level/VoxelModelBuilder.h"
#include "game/level/VoxelModelFile.h"
#include "game/level/slingshot/GunController.h"
#include "game/level/slingshot/TrajectoryRenderer.h"
#include "game/scenes/LevelSceneHooks.h"
#include "game/screens/FailWindow.h"
#include "game/screens/LevelCanvas.h"
#include "game/screens/ScreenSounds.h"
#include "game/skins/Skins.h"

namespace game {

namespace {
// The virtual camera is added and aimed before Cam, so it is already on the object when Cam
// arrives.
template <typename Cam>
Cam* MakeCamera(const char* name, engine::Transform* parent, engine::Vec3 position, engine::GameObject* lookAt) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  go->transform().SetPosition(position);
  auto* virtualCamera = go->AddComponent<engine::VirtualCamera>();
  virtualCamera->SetLookAt(lookAt);
  return go->AddComponent<Cam>();
}

}  // namespace

std::unique_ptr<ILevelSlingshot> BuildLevelSlingshot(LevelSceneContent& level) {
  engine::GameObject* place = level.slingshotRoot;
  if (!place) return nullptr;
  GunController* gun = BuildSlingshot(&place->transform(), place->transform().position());
  // The slingshot's rest aim: its unaimed shot flies into the middle of the model's height, so
  // a drag reaches any part of it.
  const engine::Vec3 from = gun->transform().position();
  const float speed = gun->_strengthShoot;
  // Time to reach the plane z = 0 at full speed. The upward part then has to cover the height
  // difference plus the gravity drop in that time. With the gun at y 1.2 and z -7, speed 14 and a
  // model 2 high, t is 0.5, the drop is about 1.226, and the result is (1 - 1.2 + 1.226) / 7,
  // about 0.147. Neither speed nor z may be 0, as the formula divides by both.
  const float t = std::abs(from.z) / speed;
  gun->_directionUp = {0, (level.modelHeight * 0.5f - from.y + 0.5f * 9.81f * t * t) / (speed * t), 0};
  return std::make_unique<LevelSlingshot>(*gun);
}

std::string LevelResourceOf(const std::string& sceneName) {
  // "Level01" -> "levels/level-01"
  std::string digits;
  // Digits are kept as text, so leading zeros survive and separate groups join: "Level07" gives 07
  // and "Level1B2" gives 12.
  for (char c : sceneName)
    if (c >= '0' && c <= '9') digits += c;
  return "levels/level-" + digits;
}

bool BuildLevelScene(const std::string& sceneName, const SlingshotFactory& slingshot, const LevelSceneHooks* hooks) {
  // Read before anything is created, so a failed load leaves no half-built objects behind.
  VoxelModelLoad load = LoadVoxelModel(LevelResourceOf(sceneName));
  if (!load.Ok()) {
    engine::Log::Error("level scene " + sceneName + ": " + load.Message());
    return false;
  }
  engine::GameObject* root = engine::GameObject::Create(sceneName);
  // Nothing of the level wakes before all of it is wired; then in hierarchy order, installer last.
  root->SetActive(false);
  auto content = std::make_shared<LevelSceneContent>();
  ScreenSounds::RegisterAll();
  content->settings = std::make_unique<GameSettingsSlingshot>(ScreenSounds::kMusic);

  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera", &root->transform());
  cameraObject->tag = engine::Camera::kMainCameraTag;
  cameraObject->AddComponent<engine::Camera>()->backgroundColor = {0.55f, 0.72f, 0.9f, 1};
  cameraObject->AddComponent<engine::CameraBrain>();

  BuildPodium(&root->transform());
  DestructibleObject* model = BuildVoxelModel(load.model, &root->transform());
  content->destructible = model;
  // Starts at 0, so a model with no voxel above y = 0 gets height 0, and the rest aim then goes to
  // y = 0.
  float top = 0;
  for (size_t i = 0; i < load.model.Count(); ++i) top = std::max(top, load.model.WorldPosition(i).y);
  content->modelHeight = top;
  content->coinsAsset = std::make_shared<CoinsAsset>();
  model->_coinsAsset = content->coinsAsset;
  UseLevelEffects(*model);
  content->model = std::make_unique<LevelModel>(*model);
  content->coinFlight = std::make_unique<LevelCoinFlight>(content->coinsAsset);
  content->levels = std::make_unique<GameLoaderLevels>();

  // The slingshot stands in front of the podium, facing the model.
  engine::GameObject* slingshotRoot = engine::GameObject::Create("SlingshotPlace", &root->transform());
  slingshotRoot->transform().SetPosition({0, 1.2f, -7});
  content->slingshotRoot = slingshotRoot;
  // BuildLevelSlingshot reads modelHeight and slingshotRoot, so both are set before this call.
  if (slingshot) content->slingshot = slingshot(*content);

  auto* lobbyCam = MakeCamera<PreviewSceneCam>("PreviewSceneCam", &root->transform(), {6, 7, -11}, model->gameObject());
  auto* playCam =
      MakeCamera<FollowPlayerCam>("FollowPlayerCam", &root->transform(), {0, 3.2f, -10.5f}, model->gameObject());

  // The installer comes last, so every object it wires has woken before it builds.
  engine::GameObject* installerObject = engine::GameObject::Create("GameInstaller", &root->transform());
  // Held inactive until its references are set, so its build never runs on half the data.
  installerObject->SetActive(false);
  LevelCanvas canvas = BuildLevelCanvas(LevelCanvasArt::Default(), &installerObject->transform());
  canvas.fail->_coinsAsset = content->coinFlight.get();
  auto* installer = installerObject->AddComponent<GameInstaller>();
  // Shares ownership of the content with the installer. The scene fields below and the fail window
  // hold bare pointers into it, which would dangle after this function returns if nothing else
  // kept it.
  installer->owned.push_back(content);
  LevelScene& scene = installer->scene;
  scene.gameSettings = content->settings.get();
  scene.coinsAsset = content->coinFlight.get();
  scene.destructibleObject = content->model.get();
  scene.gunController = content->slingshot.get();
  scene.camBases = {lobbyCam, playCam};
  scene.levels = content->levels.get();
  scene.preLaunchTemplates = {{kProjectileTemplate, 6},
                              {kCoinTemplate, 30},
                              {kHitSparkleTemplate, 4},
                              {kVoxelDebrisTemplate, 12},
                              {kVoxelExplosionTemplate, 4}};
  scene.makeWallet = [](IGameStateChanger& states) {
    return std::make_unique<LevelWallet>(states, engine::Stores::Save());
  };
  // Set before activation, so the callback is in place when the installer builds. The hooks are
  // held by pointer and must outlive the scene, while the name is copied.
  if (hooks)
    installer->onBuilt = [hooks, sceneName, root](GameInstaller& built) {
      hooks->RunAfterBuild({sceneName, root, &built});
    };
  // The installer still sleeps after this, because the root above it is inactive; the next line
  // wakes the whole tree.
  installerObject->SetActive(true);
  root->SetActive(true);
  return true;
}

std::vector<std::string> LevelSceneNames() {
  const std::string asset = std::string("settings/") + core::QelvGameSettingsSo::kAssetName;
  engine::LoadResult<nlohmann::json> json = engine::Resources::LoadJson(asset);
  // A failed load brings its own reason; otherwise error starts empty and is handed to FromJson to
  // fill.
  std::string error = json ? std::string() : json.error;
  core::QelvGameSettingsSo settings;
  // Only the asset's own members are wanted here; the deployment's links stay with the core.
  if (json && core::QelvGameSettingsSo::FromJson(json.value, nlohmann::json::object(), settings, error))
    return settings.gameScenes;
  engine::Log::Error("level scenes: " + error);
  return {};
}

void RegisterLevelScenes() {
  RegisterLevelTemplates();
  for (const std::string& name : LevelSceneNames())
    engine::SceneRegistry::Register(name, [name](const engine::Scene&) {
      // The hooks are looked up when the scene loads, not at registration, so the engine running
      // at that moment supplies them.
      BuildLevelScene(name, BuildLevelSlingshot, &engine::Engine::Current().Service<LevelSceneHooks>());
    });
}

}  // namespace game
