#include "core/QelvFps.h"

#include <cmath>

#include "core/ImmediateLabel.h"
#include "engine/Time.h"

namespace core {

namespace {
std::string Number(float v) {
  // Whole numbers print without a fraction, like the platform's default formatting.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

void QelvFps::Tick(float dt) {
  if (_timer <= 0) {
    if (_framesPassed > 0) {
      _minFramerateLast = _minFramerate;
      _maxFramerateLast = _maxFramerate;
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
  if (!(dt > 0)) return;
  float rate = std::trunc(1.0f / dt);
  _fpsTotal += rate;
  _framesPassed += 1;
  _timer -= dt;
  if (rate < _minFramerate) _minFramerate = rate;
  else if (rate > _maxFramerate) _maxFramerate = rate;
}

std::string QelvFps::Text() const {
  return "AVG:" + Number(_avgFramerate) + "; MIN:" + Number(_minFramerateLast) + "; MAX:" + Number(_maxFramerateLast);
}

void QelvFps::OnUpdate() { Tick(engine::Time::smoothDeltaTime()); }

void QelvFps::OnImmediateUi() { DrawImmediateLabel({5, 40, 100, 25}, Text(), 20); }

}  // namespace core
