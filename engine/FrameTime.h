// Advances the frame's time: the scaled delta (capped at the maximum delta), the smoothed delta
// over the last ten frames, game and real time, and the fixed steps the frame owes.
#pragma once
#include "engine/Time.h"

namespace engine {

class FrameTime {
 public:
  explicit FrameTime(TimeState& time) : time_(time) {}
  // Starts a frame of the given unscaled delta (seconds; a negative one counts as 0).
  void BeginFrame(double unscaledDelta);
  // Takes the next fixed step the frame owes, if any: fixed time and step count move on, and
  // the state reads as inside a fixed step until EndFixedStep.
  bool BeginFixedStep();
  void EndFixedStep() { time_.inFixedStep = false; }

 private:
  TimeState& time_;
  double smoothWindow_[10] = {};
  int smoothCount_ = 0;
  int smoothNext_ = 0;
  double fixedAccumulator_ = 0;
};

}  // namespace engine
