#include "core/QelvBootScene.h"

#include "core/QelvBootCamera.h"
#include "core/QelvLoader.h"
#include "engine/GameObject.h"

namespace core {

void BuildBootScene(const engine::Scene&) {
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  auto* camera = cameraObject->AddComponent<QelvBootCamera>();
  engine::GameObject* loaderObject = engine::GameObject::Create("[Qelv] Loader");
  auto* loader = loaderObject->AddComponent<QelvLoader>();
  loader->coreCamera = camera;
}

bool BootFinished() { return QelvLoader::ReachedLoadedGame() && QelvLoader::Current() == nullptr; }

}  // namespace core
