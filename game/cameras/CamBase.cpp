#include "game/cameras/CamBase.h"

#include "engine/Time.h"

namespace game {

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
  _shakerTimer = duration;
}

void CamBase::OnUpdate() { StepShake(engine::Time::deltaTime()); }

void CamBase::StepShake(float deltaTime) {
  if (_shakerTimer <= 0) return;
  _shakerTimer -= deltaTime;
  if (_shakerTimer <= 0 && _virtualCam) _virtualCam->SetNoiseAmplitude(0);
}

}  // namespace game
