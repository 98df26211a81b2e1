/*
 * Keeps the camera that fits the game state in front. The constructor checks the camera list and
 * then subscribes; a state change picks a camera type, and SetMain raises the cameras of that type
 * and hides the rest. The active camera it remembers is the one that Shake reaches.
 */
#include "game/cameras/CamController.h"

#include "engine/Log.h"

namespace game {

CamController::CamController(IGameStateEvent& stateEvent, std::vector<engine::Ref<CamBase>> camBases)
    : _stateEvent(&stateEvent), _camBases(std::move(camBases)) {
  bool play = false, lobby = false;
  for (const auto& ref : _camBases) {
    const CamBase* cam = ref.Get();
    if (!cam) {
      engine::Log::Error("CamController: the level's camera list holds a missing camera");
      continue;
    }
    play |= dynamic_cast<const FollowPlayerCam*>(cam) != nullptr;
    lobby |= dynamic_cast<const PreviewSceneCam*>(cam) != nullptr;
  }
  if (!play) engine::Log::Error("CamController: the level has no play camera (FollowPlayerCam)");
  if (!lobby) engine::Log::Error("CamController: the level has no lobby camera (PreviewSceneCam)");
  // The handler captures this, so the subscription must end before the object does; the destructor
  // sees to that through Destroy.
  _subscription = _stateEvent->OnStateChanged().Connect([this](GameState s) { OnGameStateChange(s); });
}

CamController::~CamController() { Destroy(); }

void CamController::OnGameStateChange(GameState state) {
  switch (state) {
    case GameState::Setup: SetMain<PreviewSceneCam>(); break;
    case GameState::Tutorial:
    case GameState::GameLoop: SetMain<FollowPlayerCam>(); break;
    default: break;  // the result screens keep the play camera
  }
}

// Targets go to every matching camera, shown or hidden, so a camera can be aimed before it becomes
// the main one.
void CamController::SetFollow(const CameraKind& kind, engine::Transform* follow, engine::Transform* aim) {
  for (const auto& ref : _camBases)
    if (CamBase* cam = ref.Get(); cam && kind(*cam)) cam->SetFollow(follow, aim);
}

void CamController::SetMain(const CameraKind& kind) {
  for (const auto& ref : _camBases) {
    CamBase* cam = ref.Get();
    if (!cam) continue;
    // If several cameras match, all get priority 1 and the last in the list becomes the active
    // one.
    if (kind(*cam)) {
      _activeCam = cam;
      cam->SetMain();
    } else {
      cam->Hide();
    }
  }
}

void CamController::Shake(float intensity, float duration) {
  if (CamBase* cam = _activeCam.Get()) cam->ShakeCamera(intensity, duration);
}

void CamController::Destroy() { _subscription.Disconnect(); }

}  // namespace game
