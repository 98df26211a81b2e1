/*
 * After each frame's late updates, poses the enabled virtual cameras, then lets each enabled brain
 * pick one and write its view to the real camera. Cameras and brains add themselves to shared
 * lists on enable, leave them on disable, and ask the engine for the rig service whose constructor
 * registers this step. Cameras must go first, because a brain reads the state they have just
 * computed. When the pick changes, the brain can blend from its own last output.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/RunState.h"
#include "engine/camera/Camera.h"

namespace engine {

namespace {
struct VirtualCameraRun {
  std::vector<VirtualCamera*> enabled;
  // The enabled brains on active objects, so the frame's camera step never walks the scene.
  std::vector<CameraBrain*> brains;
  // Goes up on each enable, so a camera that is disabled and enabled again becomes the newest
  // among equals.
  std::uint64_t activation = 0;
};
std::vector<VirtualCamera*>& Enabled() { return RunState<VirtualCameraRun>().enabled; }
std::vector<CameraBrain*>& EnabledBrains() { return RunState<VirtualCameraRun>().brains; }

// Two incommensurate waves per axis with fixed phases: irregular enough, and the same every run.
float Wave(double t, float frequency, int axis, int channel) {
  // Shifts each axis and channel so they do not move in step: axis 1 of channel 1 starts at 1.7 +
  // 4.1 = 5.8 radians.
  const double phase = 1.7 * axis + 4.1 * channel;
  const double w = 2 * 3.14159265358979323846 * frequency * t;
  // The weights add up to 1, which keeps the result within -1 and 1 and the shake within its
  // amplitude.
  return static_cast<float>(0.6 * std::sin(w + phase) + 0.4 * std::sin(2.17 * w + 2.3 * phase));
}

// The share of the remaining gap to close in this step. What is left shrinks by a factor
// exponential in dt, so two short frames close as much as one long one. With damping 0.5 and dt
// 0.1 it is 1 - exp(-0.6), about 0.45.
float Damp(float damping, float dt) {
  if (damping <= 0) return 1;
  return 1 - std::exp(-dt * 3 / damping);  // about 95% of the way in `damping` seconds
}

CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
  CameraState s;
  s.position = Vec3::LerpUnclamped(a.position, b.position, t);
  s.rotation = Quat::Slerp(a.rotation, b.rotation, t);
  s.lens.fieldOfView = math::LerpUnclamped(a.lens.fieldOfView, b.lens.fieldOfView, t);
  s.lens.nearClipPlane = math::LerpUnclamped(a.lens.nearClipPlane, b.lens.nearClipPlane, t);
  s.lens.farClipPlane = math::LerpUnclamped(a.lens.farClipPlane, b.lens.farClipPlane, t);
  return s;
}

void EnsureRig() { Engine::Current().Service<CameraRig>(); }
}  // namespace

NoiseProfile NoiseProfile::Shake() {
  NoiseProfile p;
  p.positionAmplitude = {0.15f, 0.15f, 0.1f};
  p.positionFrequency = {12, 13, 11};
  p.rotationAmplitude = {1.5f, 1.5f, 1.0f};
  p.rotationFrequency = {10, 9, 11};
  return p;
}

void CameraNoise::Evaluate(double time, Vec3& positionOffset, Vec3& rotationDegrees) const {
  positionOffset = {};
  rotationDegrees = {};
  if (amplitudeGain == 0) return;
  for (int i = 0; i < 3; ++i) {
    positionOffset[i] = profile.positionAmplitude[i] * amplitudeGain * Wave(time, profile.positionFrequency[i] * frequencyGain, i, 0);
    rotationDegrees[i] = profile.rotationAmplitude[i] * amplitudeGain * Wave(time, profile.rotationFrequency[i] * frequencyGain, i, 1);
  }
}

// ------------------------------------------------------------------ virtual camera

void VirtualCamera::OnEnable() {
  activation_ = ++RunState<VirtualCameraRun>().activation;
  Enabled().push_back(this);
  // Makes the next UpdateState jump to its targets instead of gliding from where the camera stood
  // when it was disabled.
  placed_ = false;
  EnsureRig();
}

void VirtualCamera::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<VirtualCamera*> VirtualCamera::All() { return Enabled(); }

bool VirtualCamera::isLive() const {
  for (CameraBrain* b : EnabledBrains())
    if (b->activeCamera() == this) return true;
  return false;
}

void VirtualCamera::UpdateState(float dt, double time) {
  Transform& t = gameObject()->transform();
  const bool jump = !placed_;
  placed_ = true;
  if (GameObject* target = follow.Get()) {
    Vec3 want = target->transform().position() + followOffset;
    float k = jump ? 1 : Damp(followDamping, dt);
    t.SetPosition(Vec3::LerpUnclamped(t.position(), want, k));
  }
  // Aiming comes after following, since the direction is measured from the position just set.
  if (GameObject* target = lookAt.Get()) {
    Vec3 dir = target->transform().position() - t.position();
    // Closer than about 0.00001 units there is no usable direction, so the old rotation stays.
    if (dir.SqrLength() > 1e-10f) {
      Quat want = Quat::LookRotation(dir);
      float k = jump ? 1 : Damp(lookAtDamping, dt);
      t.SetRotation(Quat::Slerp(t.rotation(), want, k));
    }
  }
  Vec3 shake, turn;
  noise.Evaluate(time, shake, turn);
  // Noise goes into the state only, never the transform; otherwise each frame's shake would become
  // the next frame's starting point and the camera would drift.
  state_.rotation = t.rotation() * Quat::Euler(turn);
  state_.position = t.position() + t.rotation() * shake;
  state_.lens = lens;
}

// ------------------------------------------------------------------ brain

void CameraBrain::OnEnable() {
  EnabledBrains().push_back(this);
  EnsureRig();
}

void CameraBrain::OnDisable() {
  auto& list = EnabledBrains();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<CameraBrain*> CameraBrain::All() { return EnabledBrains(); }

void CameraBrain::ManualUpdate(float dt) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : VirtualCamera::All())
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->activationOrder() > best->activationOrder()))
      best = v;
  VirtualCamera* previous = live_.Get();
  if (best != previous) {
    // Set before the event, so listeners that ask for the active camera or isLive see the new one.
    live_ = best;
    // The first camera ever shown is cut to, as there is no earlier output to blend from.
    if (best && hasOutput_ && defaultBlend.style != CameraBlend::Style::Cut && defaultBlend.duration > 0) {
      from_ = output_;  // from wherever the view is now, mid-blend or not
      blendTime_ = 0;
      blendDuration_ = defaultBlend.duration;
      blendStyle_ = defaultBlend.style;
    } else {
      blendTime_ = blendDuration_ = 0;
    }
    cameraActivated.Raise(best, previous);
    best = live_.Get();  // a listener may have changed things
  }
  // With no camera the view stays where it is, and output_ is kept as the start of a later blend.
  if (!best) return;
  CameraState target = best->state();
  // from_ is frozen but the target is read afresh each frame, so the blend lands on a moving
  // camera without a jump. The cap at the duration makes the last step use t = 1 exactly.
  if (blendTime_ < blendDuration_) {
    blendTime_ = std::min(blendDuration_, blendTime_ + dt);
    float t = blendTime_ / blendDuration_;
    // Smoothstep, flat at both ends: t = 0.25 becomes 0.0625 * 2.5, about 0.16.
    if (blendStyle_ == CameraBlend::Style::EaseInOut) t = t * t * (3 - 2 * t);
    output_ = Lerp(from_, target, t);
  } else {
    output_ = target;
  }
  hasOutput_ = true;
  gameObject()->transform().SetPositionAndRotation(output_.position, output_.rotation);
  if (Camera* cam = GetComponent<Camera>()) {
    cam->fieldOfView = output_.lens.fieldOfView;
    cam->nearClipPlane = output_.lens.nearClipPlane;
    cam->farClipPlane = output_.lens.farClipPlane;
  }
}

// ------------------------------------------------------------------ rig

CameraRig::CameraRig() {
  system_ = Engine::Current().AddSystem(SystemPhase::AfterLateUpdate, [this] { Update(); });
}

CameraRig::~CameraRig() {
  // The callback holds this, so it must be removed, unless the engine is already gone.
  if (Engine* e = Engine::CurrentOrNull()) e->RemoveSystem(SystemPhase::AfterLateUpdate, system_);
}

void CameraRig::Update() {
  const TimeState& time = Engine::Current().time();
  // All() returns a copy, so a camera enabled or disabled during the loop does not upset the
  // iteration.
  for (VirtualCamera* v : VirtualCamera::All()) {
    Engine::Current().SafeCall("virtual camera", [&] { v->UpdateState(static_cast<float>(time.deltaTime), time.time); });
  }
  for (CameraBrain* b : CameraBrain::All()) {
    // Only the brain's blend can run on unscaled time; the cameras' damping and noise above follow
    // scaled time.
    float dt = static_cast<float>(b->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
    Engine::Current().SafeCall("camera brain", [&] { b->ManualUpdate(dt); });
  }
}

}  // namespace engine
