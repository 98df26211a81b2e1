// The engine's virtual camera behind the game's camera interface.
#pragma once
#include "engine/Object.h"
#include "engine/camera/VirtualCamera.h"
#include "game/cameras/ICameraRig.h"

namespace game {

// Looks the camera up through its Ref on each call. Without a camera the setters do nothing and
// the two getters return 0, so callers need no check.
class VirtualCameraRig final : public ICameraRig {
 public:
  explicit VirtualCameraRig(engine::VirtualCamera* camera) : camera_(camera) {}
  int Priority() const override { return camera_ ? camera_->priority : 0; }
  void SetPriority(int priority) override {
    if (auto* c = camera_.Get()) c->priority = priority;
  }
  void SetFollow(engine::Transform* follow) override {
    // The camera takes game objects where the interface takes transforms. Null is tested before
    // the transform is dereferenced and passed on as null, which lets a caller clear the target.
    if (auto* c = camera_.Get()) c->SetFollow(follow ? &follow->gameObject() : nullptr);
  }
  void SetLookAt(engine::Transform* lookAt) override {
    if (auto* c = camera_.Get()) c->SetLookAt(lookAt ? &lookAt->gameObject() : nullptr);
  }
  float NoiseAmplitude() const override { return camera_ ? camera_->noise.amplitudeGain : 0; }
  void SetNoiseAmplitude(float gain) override {
    if (auto* c = camera_.Get()) c->noise.amplitudeGain = gain;
  }
  engine::VirtualCamera* Camera() const { return camera_.Get(); }

 private:
  engine::Ref<engine::VirtualCamera> camera_;
};

}  // namespace game
