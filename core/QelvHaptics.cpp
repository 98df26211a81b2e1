/*
 * Play appends to a process-wide record, except that an armed failure makes it throw and record
 * nothing.
 */
#include "core/QelvHaptics.h"

#include <stdexcept>

#include "core/QelvProcessState.h"

namespace core {

namespace {
struct HapticState {
  std::vector<QelvHapticPreset> played;
  bool failNext = false;
  HapticState() {
    // Capturing this is sound because the one instance is a function-local static whose address
    // never changes.
    QelvProcessState::RegisterReset([this] {
      played.clear();
      failNext = false;
    });
  }
};
HapticState& S() {
  static HapticState s;
  return s;
}
}  // namespace

void QelvHaptics::Play(QelvHapticPreset preset) {
  if (S().failNext) {
    // Disarmed before the throw, so just one play fails.
    S().failNext = false;
    throw std::runtime_error("haptic preset could not be played");
  }
  S().played.push_back(preset);
}

const std::vector<QelvHapticPreset>& QelvHaptics::Played() { return S().played; }

void QelvHaptics::FailNextPlay() { S().failNext = true; }

}  // namespace core
