// What a game camera needs of the virtual camera it wraps: a priority (the highest one is
// shown), follow and look-at targets, and the amplitude gain of its noise channel (shakes).
#pragma once
#include "engine/Transform.h"

namespace game {

class ICameraRig {
 public:
  virtual ~ICameraRig() = default;
  virtual int Priority() const = 0;
  virtual void SetPriority(int priority) = 0;
  virtual void SetFollow(engine::Transform* follow) = 0;
  virtual void SetLookAt(engine::Transform* lookAt) = 0;
  virtual float NoiseAmplitude() const = 0;
  virtual void SetNoiseAmplitude(float gain) = 0;
};

}  // namespace game
