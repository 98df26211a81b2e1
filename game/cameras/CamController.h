// Chooses the level's main camera from the game state (the lobby camera in Setup, the play
// camera in Tutorial and GameLoop, no change otherwise) and forwards shakes to the active
// camera. Built by the level installer with the level's cameras; Destroy() unsubscribes.
#pragma once
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "game/IGameState.h"
#include "game/cameras/IWatcher.h"

namespace game {

class CamController final : public IWatcher {
 public:
  // Reports, as an error, a camera list without a play camera or a lobby camera.
  CamController(IGameStateEvent& stateEvent, std::vector<engine::Ref<CamBase>> camBases);
  ~CamController() override;
  CamController(const CamController&) = delete;
  CamController& operator=(const CamController&) = delete;

  void OnGameStateChange(GameState state);
  using IWatcher::SetFollow;
  using IWatcher::SetMain;
  void SetFollow(const CameraKind& kind, engine::Transform* follow, engine::Transform* aim) override;
  void SetMain(const CameraKind& kind) override;
  // Shakes the active camera; nothing happens while no camera is active.
  void Shake(float intensity, float duration) override;
  void Destroy();

  CamBase* ActiveCam() const { return _activeCam.Get(); }

 private:
  IGameStateEvent* _stateEvent;
  std::vector<engine::Ref<CamBase>> _camBases;
  engine::Ref<CamBase> _activeCam;
  engine::ScopedConnection _subscription;
};

}  // namespace game
