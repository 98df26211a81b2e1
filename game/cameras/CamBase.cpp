/*
 * Passes a camera's priority, targets and shake noise on to its rig, and skips those calls when it
 * has none. ShakeCamera sets the noise and a timer; the frame update runs the timer down through
 * StepShake.
 */
#include "game/cameras/CamBase.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/camera/VirtualCamera.h"
#include "game/cameras/VirtualCameraRig.h"

namespace game {

void CamBase::OnCreate() {
  if (_virtualCam) return;
  if (auto* camera = gameObject()->GetComponent<engine::VirtualCamera>())
    _virtualCam = std::make_shared<VirtualCameraRig>(camera);
  else
    engine::Log::Error("CamBase '" + gameObject()->name + "': no virtual camera on its object");
}

void CamBase::SetMain() {
  if (_virtualCam) _virtualCam->SetPriority(1);
}

void CamBase::Hide() {
  if (_virtualCam) _virtualCam->SetPriority(0);
}

void CamBase::SetFollow(engine::Transform* follow, engine::Transform* aim) {
  if (!_virtualCam) return;
  _virtualCam->SetFollow(follow);
  _virtualCam->SetLookAt(aim);
}

void CamBase::ShakeCamera(float intensity, float duration) {
  if (_virtualCam) _virtualCam->SetNoiseAmplitude(intensity);
  // A new shake replaces the time left; it does not add to it.
  _shakerTimer = duration;
}

void CamBase::OnUpdate() { StepShake(engine::Time::deltaTime()); }

void CamBase::StepShake(float deltaTime) {
  if (_shakerTimer <= 0) return;
  _shakerTimer -= deltaTime;
  // A shake of 0.5 seconds with steps of 0.3 ends in the second step, at -0.1.
  if (_shakerTimer <= 0 && _virtualCam) _virtualCam->SetNoiseAmplitude(0);
}

}  // namespace game
