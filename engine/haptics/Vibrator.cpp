/*
 * Checks vibration requests and appends the accepted ones to a log held in per-run state. Both
 * Vibrate overloads validate first, then pass a filled VibratorCall to Record, so a refused
 * request leaves no entry. One mutex guards the log and the presence flag.
 */
#include "engine/haptics/Vibrator.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "engine/Log.h"

#include "engine/RunState.h"

namespace engine {

namespace {
// The run's device state and the calls it received.
struct VibratorRun {
  std::mutex mutex;
  // Only HasVibrator reports this; Vibrate records requests in the same way when it is false.
  bool has = true;
  std::vector<VibratorCall> calls;
};
VibratorRun& S() { return RunState<VibratorRun>(); }
void Record(VibratorCall c) {
  std::lock_guard lock(S().mutex);
  S().calls.push_back(std::move(c));
}
}  // namespace

bool Vibrator::HasVibrator() {
  std::lock_guard lock(S().mutex);
  return S().has;
}

void Vibrator::SetHasVibrator(bool has) {
  std::lock_guard lock(S().mutex);
  S().has = has;
}

bool Vibrator::Vibrate(std::int64_t milliseconds) {
  if (milliseconds <= 0) {
    Log::Error("vibrator: refused a vibration of " + std::to_string(milliseconds) + " ms");
    return false;
  }
  VibratorCall c;
  c.kind = VibratorCall::Kind::OneShot;
  c.milliseconds = milliseconds;
  Record(std::move(c));
  Log::Info("vibrator: " + std::to_string(milliseconds) + " ms");
  return true;
}

bool Vibrator::Vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
  // Zero entries pass, so {0, 200} is accepted and means no wait, then 200 ms on.
  if (pattern.empty() || std::any_of(pattern.begin(), pattern.end(), [](std::int64_t v) { return v < 0; })) {
    Log::Error("vibrator: refused an empty pattern or one with a negative time");
    return false;
  }
  // A pattern of 4 accepts -1 to 3. The cast keeps the comparison signed; against an unsigned
  // size, -1 would turn into a huge number and be refused.
  if (repeat < -1 || repeat >= static_cast<int>(pattern.size())) {
    Log::Error("vibrator: refused repeat index " + std::to_string(repeat) + " for a pattern of " +
               std::to_string(pattern.size()));
    return false;
  }
  VibratorCall c;
  c.kind = VibratorCall::Kind::Pattern;
  c.pattern = pattern;
  c.repeat = repeat;
  Record(std::move(c));
  return true;
}

// Recorded even when nothing was started before it, and earlier entries stay in the log.
void Vibrator::Cancel() {
  VibratorCall c;
  c.kind = VibratorCall::Kind::Cancel;
  Record(std::move(c));
}

std::vector<VibratorCall> Vibrator::Calls() {
  std::lock_guard lock(S().mutex);
  return S().calls;
}

void Vibrator::ClearCalls() {
  std::lock_guard lock(S().mutex);
  S().calls.clear();
}

void Vibrator::Reset() {
  std::lock_guard lock(S().mutex);
  S().has = true;
  S().calls.clear();
}

}  // namespace engine
