/*
 * Adds up whole-number frame rates over a window of refresh seconds. The Tick that finds the
 * window used up publishes its figures before measuring its own frame, so the label changes once
 * per window.
 */
#include "core/QelvFps.h"

#include <cmath>

#include "core/NumberText.h"
#include "engine/Engine.h"
#include "engine/ui/ImmediateUi.h"

namespace core {

void QelvFps::Tick(double dt) {
  if (_timer <= 0) {
    if (_framesPassed > 0) {
      _minFramerateLast = _minFramerate;
      _maxFramerateLast = _maxFramerate;
      // The mean is cut, not rounded: rates of 60 and 59 sum to 119 over 2 frames and show as 59.
      _avgFramerate = std::trunc(_fpsTotal / _framesPassed);
      _minFramerate = _maxFramerate;
    } else {
      _minFramerate = _maxFramerateLast;
    }
    _maxFramerate = 0;
    _fpsTotal = 0;
    _framesPassed = 0;
    _timer = refresh;
  }
  // Written as a negation so that NaN is turned away too.
  if (!(dt > 0)) return;
  auto rate = static_cast<float>(std::trunc(1.0 / dt));
  _fpsTotal += rate;
  _framesPassed += 1;
  _timer -= static_cast<float>(dt);
  if (rate < _minFramerate) _minFramerate = rate;
  else if (rate > _maxFramerate) _maxFramerate = rate;
}

std::string QelvFps::Text() const {
  return "AVG:" + FormatNumber(_avgFramerate) + "; MIN:" + FormatNumber(_minFramerateLast) +
         "; MAX:" + FormatNumber(_maxFramerateLast);
}

void QelvFps::OnUpdate() { Tick(engine::Engine::Current().time().smoothDeltaTime); }

void QelvFps::OnImmediateUi() { engine::ImmediateUi::Label({5, 40, 100, 25}, Text(), 20); }

}  // namespace core
