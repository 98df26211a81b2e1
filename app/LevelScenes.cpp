/*
 * Builds level scenes in code from voxel model files. Registration ties each scene name to a
 * builder, which reads the model first, then creates podium, model, slingshot, cameras and
 * installer under one inactive root. LevelContent carries results between the steps: the slingshot
 * factory takes the model height and the slingshot root from it, and the installer keeps it alive
 * for the scene's raw pointers. Waking the root comes last, since components must not start on
 * half-set fields.
 */
#include "app/LevelScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Stores.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/cameras/CamBase.h"
#include "game/installer/GameInstaller.h"
#include "app/LevelTemplates.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/LineRenderer.h"
#include "game/level/DestructibleObject.h"
#include "game/level/LevelLayers.h"
#include "game/level/LevelSounds.h"
#include "game/level/VoxelMesh.h"
#include "game/level/slingshot/GunController.h"
#include "game/level/slingshot/TrajectoryRenderer.h"
#include "game/skins/Skins.h"
#include "game/level/VoxelModelBuilder.h"
#include "game/level/VoxelModelFile.h"
#include "game/screens/FailWindow.h"
#include "game/screens/LevelCanvas.h"
#include "game/screens/ScreenSounds.h"

namespace app {

namespace {
constexpr float kPodiumRadius = 4.8f;

template <typename Cam>
Cam* MakeCamera(const char* name, engine::Transform* parent, engine::Vec3 position, engine::GameObject* lookAt) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  go->transform().SetPosition(position);
  auto* virtualCamera = go->AddComponent<engine::VirtualCamera>();
  virtualCamera->SetLookAt(lookAt);
  return go->AddComponent<Cam>();
}

void BuildPodium(engine::Transform* parent) {
  engine::GameObject* podium = engine::GameObject::Create("Podium", parent);
  // Its top at height 0, where the model stands.
  podium->transform().SetPosition({0, -0.3f, 0});
  // Scaled by the diameter, 9.6, and a height of 0.6. Half that height is the 0.3 offset above, so
  // the two have to change together to keep the top at 0.
  podium->transform().SetLocalScale({kPodiumRadius * 2, 0.6f, kPodiumRadius * 2});
  auto* renderer = podium->AddComponent<engine::render::MeshRenderer>(
      engine::render::Mesh::Cylinder(48), engine::render::MaterialLibrary::Shared().Find("Default"));
  // The colour goes on this renderer alone; the Default material is shared with other objects and
  // stays as it is.
  engine::render::PropertyBlock block;
  block.SetColor(engine::render::kColorProperty, {0.42f, 0.45f, 0.52f, 1});
  renderer->SetPropertyBlock(block);
}
// A small voxel model (a skin, the pouch) as coloured meshes under parent.
engine::GameObject* VoxelProp(const std::string& resource, const std::string& name, engine::Transform* parent,
                              float scale) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  game::VoxelModelLoad load = game::LoadVoxelModel(resource);
  if (!load.Ok()) {
    // A model that cannot be read still yields an empty object, not null, so callers can place it
    // unchecked and the skin list keeps its indices.
    engine::Log::Error("slingshot: " + load.Message());
    return go;
  }
  auto material = engine::render::MaterialLibrary::Shared().Find("Default");
  for (const game::ColouredMesh& part : game::BuildVoxelMeshes(load.model, scale)) {
    engine::GameObject* piece = engine::GameObject::Create("Part", &go->transform());
    auto* renderer = piece->AddComponent<engine::render::MeshRenderer>(part.mesh, material);
    engine::render::PropertyBlock block;
    block.SetColor(engine::render::kColorProperty, part.colour);
    renderer->SetPropertyBlock(block);
  }
  return go;
}
}  // namespace

// Needs slingshotRoot and modelHeight already set in level. The root should still be inactive,
// because the components added here get their references only after they are created.
std::unique_ptr<game::ILevelSlingshot> BuildSlingshot(LevelContent& level) {
  engine::GameObject* root = level.slingshotRoot;
  if (!root) return nullptr;
  // The frame stands below the pouch, which rests between its forks.
  std::vector<engine::Ref<engine::GameObject>> skins;
  // Resources count from 1 and object names from 0: "levels/skin-1" becomes "Skin0", which is also
  // index 0 of the list.
  for (int i = 1; i <= game::Skins::kCount; ++i) {
    engine::GameObject* skin =
        VoxelProp("levels/skin-" + std::to_string(i), "Skin" + std::to_string(i - 1), &root->transform(), 1);
    // The builder below puts the root at height 1.2, so this brings the skin's origin down to
    // height 0, level with the podium top.
    skin->transform().SetLocalPosition({0, -1.2f, 0});
    skins.emplace_back(skin);
  }
  engine::GameObject* pouch = VoxelProp("levels/pouch", "Pouch", &root->transform(), 1);
  pouch->transform().SetPosition(root->transform().position());

  engine::GameObject* previewObject = engine::GameObject::Create("Trajectory", &root->transform());
  auto* line = previewObject->AddComponent<engine::render::LineRenderer>();
  line->SetSharedMaterial(engine::render::MaterialLibrary::Shared().Find("Line"));
  engine::GameObject* aim = engine::GameObject::Create("Aim", &previewObject->transform());
  aim->AddComponent<engine::render::MeshRenderer>(engine::render::Mesh::Torus(),
                                                  engine::render::MaterialLibrary::Shared().Find("Unlit"));
  aim->SetActive(false);  // shown with the preview
  auto* preview = previewObject->AddComponent<game::TrajectoryRenderer>();
  preview->_aim = aim;
  preview->_layerVoxel = engine::physics::LayerBit(game::VoxelLayer());

  auto* gun = root->AddComponent<game::GunController>();
  // The slingshot's rest aim: its unaimed shot flies into the middle of the model's height, so
  // a small drag reaches any part of it.
  {
    const engine::Vec3 from = root->transform().position();
    const float distance = std::abs(from.z), speed = gun->_strengthShoot;
    // Flight time to the model, taken to stand at z = 0, with the full speed going forward. The
    // speed must not be zero.
    const float t = distance / speed;
    const float targetY = level.modelHeight * 0.5f;
    // Solves y = from.y + v*t - g*t*t/2 for the vertical speed v, then divides by speed to get a
    // direction. For example, from height 1.2 at distance 7, with speed 14 and a model 4 high: t
    // is 0.5, the drop is about 1.23, and (2 - 1.2 + 1.23) / 7 gives about 0.29.
    gun->_directionUp = {0, (targetY - from.y + 0.5f * 9.81f * t * t) / (speed * t), 0};
  }
  gun->_projectileTemplate = kProjectileTemplate;
  gun->_pullObject = pouch;
  gun->_trajectoryRenderer = preview;
  gun->_skins = skins;
  gun->_launchClips = game::GetLevelSounds().launch;
  return std::make_unique<game::LevelSlingshot>(*gun);
}

std::string LevelResourceOf(const std::string& sceneName) {
  // "Level01" -> "levels/level-01"
  std::string digits;
  // Digits from the whole name are joined and leading zeros kept, so "World2Level03" would give
  // "levels/level-203"; a name without digits ends in a bare "level-".
  for (char c : sceneName)
    if (c >= '0' && c <= '9') digits += c;
  return "levels/level-" + digits;
}

bool BuildLevelScene(const std::string& sceneName, const SlingshotFactory& slingshot) {
  // Read before any object is created, so a failed load leaves no partial scene behind.
  game::VoxelModelLoad load = game::LoadVoxelModel(LevelResourceOf(sceneName));
  if (!load.Ok()) {
    engine::Log::Error("level scene " + sceneName + ": " + load.Message());
    return false;
  }
  engine::GameObject* root = engine::GameObject::Create(sceneName);
  // Nothing of the level wakes before all of it is wired; then in hierarchy order, installer last.
  root->SetActive(false);
  // Shared because the installer takes a reference to it below; until then this local keeps the
  // parts alive.
  auto content = std::make_shared<LevelContent>();
  game::ScreenSounds::RegisterAll();
  content->settings = std::make_unique<game::GameSettingsSlingshot>(game::ScreenSounds::kMusic);

  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera", &root->transform());
  cameraObject->tag = engine::Camera::kMainCameraTag;
  cameraObject->AddComponent<engine::Camera>()->backgroundColor = {0.55f, 0.72f, 0.9f, 1};
  cameraObject->AddComponent<engine::CameraBrain>();

  BuildPodium(&root->transform());
  game::DestructibleObject* model = game::BuildVoxelModel(load.model, &root->transform());
  content->destructible = model;
  float top = 0;
  // The highest voxel position, never below 0: heights 0.5, 1.5 and 2.5 give 2.5. It replaces the
  // default of 2 and must be known before the slingshot is built, which aims at half of it.
  for (size_t i = 0; i < load.model.Count(); ++i) top = std::max(top, load.model.WorldPosition(i).y);
  content->modelHeight = top;
  content->coinsAsset = std::make_shared<game::CoinsAsset>();
  // The model and the coin flight share this one asset.
  model->_coinsAsset = content->coinsAsset;
  model->_coinTemplate = kCoinTemplate;
  model->_templateDestroy = kDebrisTemplate;
  model->_templateExplosionStone = kExplosionTemplate;
  model->_mediumHitClips = game::GetLevelSounds().mediumBursts;
  model->_bigHitClips = game::GetLevelSounds().bigBursts;
  content->model = std::make_unique<game::LevelModel>(*model);
  content->coinFlight = std::make_unique<game::LevelCoinFlight>(content->coinsAsset);
  content->levels = std::make_unique<game::GameLoaderLevels>();

  // The slingshot stands in front of the podium, facing the model.
  engine::GameObject* slingshotRoot = engine::GameObject::Create("Slingshot", &root->transform());
  slingshotRoot->transform().SetPosition({0, 1.2f, -7});
  content->slingshotRoot = slingshotRoot;
  // Runs after the model height and the root are stored, as the factory reads both. With an empty
  // factory the slingshot stays null, and so does gunController below.
  if (slingshot) content->slingshot = slingshot(*content);

  auto* lobbyCam = MakeCamera<game::PreviewSceneCam>("PreviewSceneCam", &root->transform(), {6, 7, -11},
                                                     model->gameObject());
  auto* playCam =
      MakeCamera<game::FollowPlayerCam>("FollowPlayerCam", &root->transform(), {0, 3.2f, -10.5f}, model->gameObject());

  // The installer comes last, so every object it wires has woken before it builds.
  engine::GameObject* installerObject = engine::GameObject::Create("GameInstaller", &root->transform());
  // Held inactive until its references are set, so its build never runs on half the data.
  installerObject->SetActive(false);
  game::LevelCanvas canvas = game::BuildLevelCanvas(game::LevelCanvasArt::Default(), &installerObject->transform());
  canvas.fail->_coinsAsset = content->coinFlight.get();
  auto* installer = installerObject->AddComponent<game::GameInstaller>();
  // The scene fields below are plain pointers into content, so the installer has to own it for as
  // long as it uses them.
  installer->owned.push_back(content);
  game::LevelScene& scene = installer->scene;
  scene.gameSettings = content->settings.get();
  scene.coinsAsset = content->coinFlight.get();
  scene.destructibleObject = content->model.get();
  scene.gunController = content->slingshot.get();
  scene.camBases = {lobbyCam, playCam};
  scene.levels = content->levels.get();
  scene.preLaunchTemplates = {{kProjectileTemplate, 6}, {kCoinTemplate, 30}, {kHitTemplate, 4},
                              {kDebrisTemplate, 12}, {kExplosionTemplate, 4}};
  // A function rather than a finished wallet, because the wallet needs the game state changer,
  // which is handed in only when this is called.
  scene.makeWallet = [](game::IGameStateChanger& states) {
    return std::make_unique<game::LevelWallet>(states, engine::Stores::Save());
  };
  // The root is still inactive, so this only sets the installer's own flag; activating the root
  // next wakes the whole tree, with the installer after the objects created before it.
  installerObject->SetActive(true);
  root->SetActive(true);
  return true;
}

void RegisterLevelScenes(const std::vector<std::string>& sceneNames, SlingshotFactory slingshot) {
  // Each builder holds its own copies of the name and the factory, since it runs when the scene is
  // built, after this loop has ended.
  for (const std::string& name : sceneNames)
    engine::SceneRegistry::Register(name, [name, slingshot](const engine::Scene&) { BuildLevelScene(name, slingshot); });
}

}  // namespace app
