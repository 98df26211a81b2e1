/*
 * Creates the camera and the loader object, hands the camera to the loader, and later tells from
 * the loader's state whether the boot has ended.
 */
#include "core/QelvBootScene.h"

#include "core/QelvLoader.h"
#include "engine/GameObject.h"
#include "engine/camera/Camera.h"

namespace core {

void BuildBootScene(const engine::Scene&) {
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  cameraObject->tag = engine::Camera::kMainCameraTag;
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  engine::GameObject* loaderObject = engine::GameObject::Create("[Qelv] Loader");
  auto* loader = loaderObject->AddComponent<QelvLoader>();
  loader->coreCamera = camera;
}

// Having no loader is not enough, since that is also true before one exists.
bool BootFinished() { return QelvLoader::ReachedLoadedGame() && QelvLoader::Current() == nullptr; }

}  // namespace core
