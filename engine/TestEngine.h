// A headless engine for tests: frames stepped by hand with a chosen delta, the log captured.
#pragma once
#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

class TestEngine : public Engine {
 public:
  TestEngine() : TestEngine(Options{}) {}
  explicit TestEngine(Options options)
      : Engine(options), log_(std::make_shared<CaptureLogSink>()), scoped_(log_) {}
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

 private:
  std::shared_ptr<CaptureLogSink> log_;
  ScopedLogSink scoped_;
};

}  // namespace engine
