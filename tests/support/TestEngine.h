// A headless engine for tests: frames stepped by hand with a chosen delta, a manual UTC
// clock and scripted random draws installed for its lifetime, the log captured.
#pragma once
#include <functional>
#include <memory>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Stores.h"

namespace engine {

class TestEngine : public Engine {
 public:
  TestEngine() : TestEngine(Options{}) {}
  explicit TestEngine(Options options)
      : Engine(options),
        log_(std::make_shared<CaptureLogSink>()),
        clock_(std::make_shared<ManualClock>()),
        random_(std::make_shared<ScriptedRandom>()),
        scopedLog_(log_),
        scopedClock_(clock_),
        scopedRandom_(random_) {}
  // Shuts down while the log is still captured.
  ~TestEngine() override { Shutdown(); }

  void StepFrames(int frames, double delta = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) Step(delta);
  }
  // Steps until pred holds; false when maxFrames passed first.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames = 10000, double delta = 1.0 / 60.0) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      Step(delta);
    }
    return pred();
  }
  CaptureLogSink& log() { return *log_; }
  ManualClock& clock() { return *clock_; }
  ScriptedRandom& random() { return *random_; }
  // Uses a seeded generator instead of scripted draws.
  void UseSeededRandom(std::uint32_t seed) { Random::SetCurrent(std::make_shared<DefaultRandom>(seed)); }

 private:
  std::shared_ptr<CaptureLogSink> log_;
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<ScriptedRandom> random_;
  ScopedLogSink scopedLog_;
  ScopedClock scopedClock_;
  ScopedRandom scopedRandom_;
};

}  // namespace engine
