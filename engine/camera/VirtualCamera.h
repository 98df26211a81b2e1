// Virtual cameras: each describes a view (its pose, kept on a follow target and aimed at a
// look-at target, its lens and a noise channel for shakes) and has a priority. A brain on the
// real camera shows the virtual camera of the highest priority (the one enabled last among
// equals) and blends to a new one over its blend time.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

struct CameraLens {
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
};

// Shake per axis: position amplitudes in world units along the camera's own axes, rotation
// amplitudes in degrees, frequencies in hertz.
struct NoiseProfile {
  Vec3 positionAmplitude{0, 0, 0};
  Vec3 positionFrequency{1, 1, 1};
  Vec3 rotationAmplitude{0, 0, 0};
  Vec3 rotationFrequency{1, 1, 1};
  static NoiseProfile Shake();  // a handheld jolt, for hits and launches
};

// The noise channel. The gains hold whatever they were set to: code that shakes the camera
// sets the amplitude gain and brings it back to 0 itself.
struct CameraNoise {
  NoiseProfile profile;
  float amplitudeGain = 1;
  float frequencyGain = 1;
  // The offsets at a time, each axis at most its amplitude times the gain.
  void Evaluate(double time, Vec3& positionOffset, Vec3& rotationDegrees) const;
};

struct CameraState {
  Vec3 position;
  Quat rotation;
  CameraLens lens;
};

class VirtualCamera : public Component {
 public:
  int priority = 10;
  Ref<GameObject> follow;  // the camera keeps followOffset from it
  Ref<GameObject> lookAt;  // the camera faces it
  Vec3 followOffset{0, 0, -10};
  float followDamping = 0;  // seconds to close most of the distance; 0 follows at once
  float lookAtDamping = 0;
  CameraLens lens;
  CameraNoise noise;

  void SetFollow(GameObject* target) { follow = target; }
  void SetLookAt(GameObject* target) { lookAt = target; }
  // The view it wants this frame, noise included.
  const CameraState& state() const { return state_; }
  bool isLive() const;

  // Moves to its targets and evaluates its noise; the camera system calls it once a frame.
  void UpdateState(float deltaTime, double time);

  // Enabled virtual cameras on active objects, in the order they were enabled.
  static std::vector<VirtualCamera*> All();
  std::uint64_t activationOrder() const { return activation_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  CameraState state_;
  std::uint64_t activation_ = 0;
  bool placed_ = false;
};

struct CameraBlend {
  enum class Style { Cut, EaseInOut, Linear };
  Style style = Style::EaseInOut;
  float duration = 2;
};

// On the object of a Camera: drives it from the live virtual camera.
class CameraBrain : public Component {
 public:
  CameraBlend defaultBlend;
  bool ignoreTimeScale = false;

  VirtualCamera* activeCamera() const { return live_.Get(); }
  bool isBlending() const { return blendTime_ < blendDuration_; }
  // Notice of a new live camera: (the new one, the one before it, or null).
  Event<VirtualCamera*, VirtualCamera*> cameraActivated;

  // Chooses the live camera, blends and moves the camera; the camera system calls it after
  // the frame's late updates.
  void ManualUpdate(float deltaTime);

  // Enabled brains on active objects, in the order they were enabled.
  static std::vector<CameraBrain*> All();

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<VirtualCamera> live_;
  CameraState from_;
  CameraState output_;
  bool hasOutput_ = false;
  float blendTime_ = 0;
  float blendDuration_ = 0;
  CameraBlend::Style blendStyle_ = CameraBlend::Style::Cut;
};

// The camera system's frame step: virtual cameras, then brains.
class CameraRig {
 public:
  CameraRig();
  ~CameraRig();
  CameraRig(const CameraRig&) = delete;
  CameraRig& operator=(const CameraRig&) = delete;
  void Update();

 private:
  ListenerToken system_ = 0;
};

}  // namespace engine
