// A level camera: wraps a virtual camera, makes it the main one (priority 1) or hides it
// (priority 0), sets its targets, and shakes it through its noise channel for a while.
// FollowPlayerCam is the play camera, PreviewSceneCam the lobby camera.
#pragma once
#include <memory>

#include "engine/Component.h"
#include "game/cameras/ICameraRig.h"

namespace game {

class CamBase : public engine::Component {
 public:
  // The virtual camera this wraps: at creation, the one on its object (reported when there is
  // none), unless one was set first.
  void SetRig(std::shared_ptr<ICameraRig> rig) { _virtualCam = std::move(rig); }
  ICameraRig* Rig() const { return _virtualCam.get(); }

  void SetMain();
  void Hide();
  void SetFollow(engine::Transform* follow, engine::Transform* aim);
  void ShakeCamera(float intensity, float duration);
  float ShakeTimeLeft() const { return _shakerTimer; }

  void OnCreate() override;
  // Counts the shake down by the frame's time step and silences the noise when it ends.
  void OnUpdate() override;
  void StepShake(float deltaTime);

 private:
  std::shared_ptr<ICameraRig> _virtualCam;
  float _shakerTimer = 0;
};

class FollowPlayerCam final : public CamBase {};
class PreviewSceneCam final : public CamBase {};

}  // namespace game
