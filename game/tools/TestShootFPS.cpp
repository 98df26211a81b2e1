/*
 * Casts one ray per touch press and records the outcome.
 */
#include "game/tools/TestShootFPS.h"

#include "engine/camera/Camera.h"

namespace game {

void TestShootFPS::OnCreate() {
  _input = std::make_unique<PlayerInput>();
  _input->Enable();
}

void TestShootFPS::OnUpdate() {
  if (!_input || !_input->Player().Touch()->WasPressedThisFrame()) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const engine::Ray ray = camera->ScreenPointToRay(_input->Player().TouchPosition()->ReadValueVector2());
  // Each cast replaces the previous result, and shots_ counts casts whether or not they hit; a
  // press without a main camera changes neither.
  lastHit_ = engine::Physics::Raycast(ray.origin, ray.direction, kRayLength, _layer);
  ++shots_;
}

void TestShootFPS::OnDestroy() {
  if (_input) _input->Dispose();
}

}  // namespace game
