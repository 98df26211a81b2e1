/*
 * Holds the process's current clock and random source and implements the manual and scripted
 * substitutes. Callers get shared ownership of a service, so one that is replaced meanwhile stays
 * alive while they use it. One global lock guards which service is installed, and the services
 * with changing state guard it with a lock of their own.
 */
#include "engine/Clock.h"

#include <algorithm>
#include <optional>

namespace engine {

namespace {
std::mutex gServiceMutex;

// Built on first use, so the slot is ready even during another file's static initialization.
std::shared_ptr<IClock>& ClockSlot() {
  static std::shared_ptr<IClock> clock = std::make_shared<SystemClock>();
  return clock;
}

std::shared_ptr<IRandom>& RandomSlot() {
  static std::shared_ptr<IRandom> random = std::make_shared<DefaultRandom>();
  return random;
}

template <typename T>
std::shared_ptr<T> Swap(std::shared_ptr<T>& slot, std::shared_ptr<T> next) {
  std::lock_guard lock(gServiceMutex);
  // After the swap the parameter holds the previous service, which goes back to the caller.
  std::swap(slot, next);
  return next;
}
}  // namespace

UtcTime ManualClock::UtcNow() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::Set(UtcTime now) {
  std::lock_guard lock(mutex_);
  now_ = now;
}

void ManualClock::Advance(std::chrono::system_clock::duration by) {
  std::lock_guard lock(mutex_);
  now_ += by;
}

std::shared_ptr<IClock> Clock::Current() {
  std::lock_guard lock(gServiceMutex);
  return ClockSlot();
}

std::shared_ptr<IClock> Clock::SetCurrent(std::shared_ptr<IClock> clock) {
  if (!clock) clock = std::make_shared<SystemClock>();
  return Swap(ClockSlot(), std::move(clock));
}

DefaultRandom::DefaultRandom() : engine_(std::random_device{}()) {}

// Callers must hold mutex_. Dividing by the generator's largest value makes 1 reachable.
double DefaultRandom::Unit() {
  return static_cast<double>(engine_()) / static_cast<double>(std::mt19937::max());
}

int DefaultRandom::Range(int min, int max) {
  if (max <= min) return min;
  std::lock_guard lock(mutex_);
  // The distribution includes both ends, hence max - 1; the early return above keeps its bounds in
  // order.
  return std::uniform_int_distribution<int>(min, max - 1)(engine_);
}

float DefaultRandom::Range(float min, float max) {
  std::lock_guard lock(mutex_);
  double v = min + (static_cast<double>(max) - min) * Unit();
  // Rounding to float could step past a bound, and std::clamp needs ordered bounds even when min
  // exceeds max.
  return std::clamp(static_cast<float>(v), std::min(min, max), std::max(min, max));
}

float DefaultRandom::Value() {
  std::lock_guard lock(mutex_);
  return static_cast<float>(Unit());
}

void ScriptedRandom::QueueInt(int value) {
  std::lock_guard lock(mutex_);
  ints_.push_back(value);
}

void ScriptedRandom::QueueFloat(float value) {
  std::lock_guard lock(mutex_);
  floats_.push_back(value);
}

int ScriptedRandom::Range(int min, int max) {
  std::lock_guard lock(mutex_);
  ++draws_;
  std::optional<int> v;
  if (!ints_.empty()) {
    v = ints_.front();
    ints_.pop_front();
  }
  // The queued value is used up and the draw counted even when the range is empty. A queued 9 for
  // Range(0, 5) gives 4.
  if (!v || max <= min) return min;
  return std::clamp(*v, min, max - 1);
}

float ScriptedRandom::Range(float min, float max) {
  std::lock_guard lock(mutex_);
  ++draws_;
  if (floats_.empty()) return min;
  float v = floats_.front();
  floats_.pop_front();
  return std::clamp(v, std::min(min, max), std::max(min, max));
}

// Takes no lock itself, because Range locks the same non-recursive mutex.
float ScriptedRandom::Value() { return Range(0.0f, 1.0f); }

int ScriptedRandom::Draws() const {
  std::lock_guard lock(mutex_);
  return draws_;
}

bool ScriptedRandom::Empty() const {
  std::lock_guard lock(mutex_);
  return ints_.empty() && floats_.empty();
}

std::shared_ptr<IRandom> Random::Current() {
  std::lock_guard lock(gServiceMutex);
  return RandomSlot();
}

std::shared_ptr<IRandom> Random::SetCurrent(std::shared_ptr<IRandom> random) {
  if (!random) random = std::make_shared<DefaultRandom>();
  return Swap(RandomSlot(), std::move(random));
}

}  // namespace engine
