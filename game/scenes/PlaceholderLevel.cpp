/*
 * Registers a scene builder under each level name, and running one creates a root object with the
 * main camera, two virtual cameras, a caption canvas and the level component. On creation the
 * component hands the saved settings to the sound and haptic services, enables its own input and
 * builds the camera controller on itself. Its start then raises the first game state, and its
 * destruction takes the controller down while the component still exists.
 */
#include "game/scenes/PlaceholderLevel.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Stores.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "game/services/HapticManager.h"
#include "game/services/SettingsMap.h"
#include "game/services/SoundManager.h"

namespace game {

namespace {
// The game's saved switches (the settings screen writes them).
constexpr const char* kSettingsKey = "Settings";

// Wraps with the remainder over eight colours, so no index reads outside the table: 2 gives the
// third colour, and 8 gives the first again.
engine::Color LevelColour(int index) {
  static const engine::Color colours[] = {{0.30f, 0.55f, 0.85f, 1}, {0.35f, 0.70f, 0.45f, 1}, {0.85f, 0.55f, 0.30f, 1},
                                          {0.60f, 0.40f, 0.80f, 1}, {0.80f, 0.35f, 0.45f, 1}, {0.30f, 0.70f, 0.70f, 1},
                                          {0.75f, 0.70f, 0.30f, 1}, {0.45f, 0.45f, 0.50f, 1}};
  return colours[static_cast<size_t>(index) % std::size(colours)];
}

// VirtualCamera goes on before Cam, so it is already on the object when Cam is added. The scene
// owns the object; the returned pointer only refers to it.
template <typename Cam>
Cam* MakeCamera(const char* name, engine::Transform* parent, engine::Vec3 position) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  go->transform().SetPosition(position);
  go->AddComponent<engine::VirtualCamera>();
  return go->AddComponent<Cam>();
}
}  // namespace

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference. A name's position is also the index that picks its colour.
const std::vector<std::string>& PlaceholderLevelNames() {
  static const std::vector<std::string> names = {"Level01", "Level02", "Level03", "Level04",
                                                 "Level05", "Level06", "Level07", "Level08"};
  return names;
}

// Either service may be absent, in which case its setup is skipped and the level still starts. The
// controller receives a reference to this component, so it must not outlive it.
void PlaceholderLevel::OnCreate() {
  const SettingsMap settings = engine::Stores::Save().GetRecord<SettingsMap>(kSettingsKey, {});
  if (SoundManager* sound = SoundManager::Instance()) sound->Setup(settings);
  if (HapticManager* haptics = HapticManager::Instance()) haptics->Setup(settings);
  input_ = gameObject()->AddComponent<PlayerInputHolder>();
  input_->Input().Enable();
  camController_ = std::make_unique<CamController>(*this, cameras);
}

// By now OnCreate has built the camera controller, which was given this component as its source of
// state changes.
void PlaceholderLevel::OnStart() { stateChanged_.Raise(GameState::Setup); }

// Destroy runs before the controller is freed. The check covers a level whose OnCreate never ran.
void PlaceholderLevel::OnDestroy() {
  if (camController_) camController_->Destroy();
  camController_.reset();
}

// Null until OnCreate has added the holder, and again once the holder is gone, so callers must
// check.
PlayerInput* PlaceholderLevel::Input() const { return input_ ? &input_->Input() : nullptr; }

void BuildPlaceholderLevel(const std::string& name, int index) {
  engine::GameObject* root = engine::GameObject::Create(name);
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera", &root->transform());
  cameraObject->tag = engine::Camera::kMainCameraTag;
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->backgroundColor = LevelColour(index);
  cameraObject->AddComponent<engine::CameraBrain>();
  auto* lobby = MakeCamera<PreviewSceneCam>("PreviewSceneCam", &root->transform(), {0, 6, -12});
  auto* play = MakeCamera<FollowPlayerCam>("FollowPlayerCam", &root->transform(), {0, 3, -8});
  engine::Canvas* canvas = engine::Ui::CreateCanvas("LevelCanvas");
  engine::GameObject* label = engine::Ui::CreateElement("LevelName", &canvas->transform());
  engine::RectTransform::Of(label)->SetSizeDelta({900, 200});
  auto* text = label->AddComponent<engine::Text>();
  text->text = name;
  text->fontSize = 96;
  text->alignment = engine::TextAnchor::MiddleCenter;
  text->raycastTarget = false;
  auto* level = root->AddComponent<PlaceholderLevel>();
  level->levelName = name;
  level->cameras = {lobby, play};
}

void RegisterPlaceholderLevelScenes() {
  const auto& names = PlaceholderLevelNames();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = names[i];
    const int index = static_cast<int>(i);
    // Name and index are captured by value because the builder runs long after this loop has
    // ended.
    engine::SceneRegistry::Register(name, [name, index](const engine::Scene&) { BuildPlaceholderLevel(name, index); });
  }
}

}  // namespace game
