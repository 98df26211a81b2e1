/*
 * Turns each real frame delta into capped, scaled game time and banks it in an accumulator, from
 * which fixed steps are then taken one by one until too little is left.
 */
#include "engine/FrameTime.h"

#include <algorithm>

namespace engine {

void FrameTime::BeginFrame(double unscaledDelta) {
  TimeState& t = time_;
  if (unscaledDelta < 0) unscaledDelta = 0;
  ++t.frameCount;
  t.unscaledDeltaTime = unscaledDelta;
  t.unscaledTime += unscaledDelta;
  double scaledDelta = std::min(unscaledDelta, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = scaledDelta;
  t.time += scaledDelta;
  smoothWindow_[smoothNext_] = scaledDelta;
  smoothNext_ = (smoothNext_ + 1) % 10;
  smoothCount_ = std::min(smoothCount_ + 1, 10);
  double sum = 0;
  for (int i = 0; i < smoothCount_; ++i) sum += smoothWindow_[i];
  t.smoothDeltaTime = sum / smoothCount_;
  fixedAccumulator_ += scaledDelta;
}

bool FrameTime::BeginFixedStep() {
  TimeState& t = time_;
  // Guards against float drift leaving a step just short.
  const double eps = 1e-9;
  // With a fixed delta of 0.02, a banked 0.05 yields two steps and carries 0.01 into the next
  // frame.
  if (fixedAccumulator_ + eps < t.fixedDeltaTime) return false;
  fixedAccumulator_ -= t.fixedDeltaTime;
  t.inFixedStep = true;
  t.fixedTime += t.fixedDeltaTime;
  ++t.fixedStepCount;
  return true;
}

}  // namespace engine
