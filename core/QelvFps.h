// On-screen frame-rate counter: average, minimum and maximum of the last closed window.
#pragma once
#include <string>

#include "engine/Component.h"

namespace core {

class QelvFps : public engine::Component {
 public:
  static inline const char* kTemplateName = "QelvFps";

  float refresh = 1;
  float _avgFramerate = 0;
  float _fpsTotal = 0;
  float _framesPassed = 0;
  float _maxFramerate = 0;
  float _maxFramerateLast = 0;
  float _minFramerate = 0;
  float _minFramerateLast = 0;
  float _timer = 0;

  // One frame of measurement with the frame's smoothed time dt; a frame with dt 0 or less is
  // ignored, as it carries no rate.
  void Tick(double dt);
  // "AVG:{0}; MIN:{1}; MAX:{2}".
  std::string Text() const;

  void OnUpdate() override;
  void OnImmediateUi() override;
};

}  // namespace core
