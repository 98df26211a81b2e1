// Frame time of the running engine: scaled and unscaled deltas, a smoothed delta,
// the time scale, game and real time, the frame count and the target frame rate.
#pragma once
#include <cstdint>

namespace engine {

struct TimeState {
  double deltaTime = 0;
  double unscaledDeltaTime = 0;
  double smoothDeltaTime = 0;
  double timeScale = 1;
  double time = 0;              // scaled game time
  double unscaledTime = 0;      // real time since start
  double fixedDeltaTime = 0.02;
  double fixedTime = 0;
  std::uint64_t frameCount = 0;
  std::uint64_t fixedStepCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
  double maximumDeltaTime = 1.0 / 3.0;
};

// Static accessors over the current engine's time.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float smoothDeltaTime();
  static float fixedDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float realtimeSinceStartup();
  static std::uint64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace engine
