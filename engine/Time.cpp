/*
 * Forwards each call to the current engine's TimeState, which keeps its times as doubles; the
 * float accessors narrow them on the way out.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine {

namespace {
TimeState& T() { return Engine::Current().time(); }
}  // namespace

// Inside a fixed step this is the fixed delta: 0.02 by default, even when the frame itself took
// 1/60 of a second.
float Time::deltaTime() { return static_cast<float>(T().inFixedStep ? T().fixedDeltaTime : T().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float Time::smoothDeltaTime() { return static_cast<float>(T().smoothDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(T().fixedDeltaTime); }
float Time::timeScale() { return static_cast<float>(T().timeScale); }
// A negative scale is stored as 0: -0.5 becomes 0, while 2 stays 2.
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
double Time::unscaledTimeAsDouble() { return T().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(T().unscaledTime); }
std::uint64_t Time::frameCount() { return T().frameCount; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }

}  // namespace engine
