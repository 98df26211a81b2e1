#include "network/screens/HapticFeedbackController.h"

#include "engine/RunState.h"
#include "engine/haptics/Haptics.h"
#include "engine/haptics/Vibrator.h"

namespace network {

namespace {
struct VibratorBridgeRun {
  bool setUp = false;
  bool canVibrate = false;
};

VibratorBridgeRun& Bridge() {
  VibratorBridgeRun& run = engine::RunState<VibratorBridgeRun>();
  if (!run.setUp) {
    run.setUp = true;
    // Whether the device has a motor is the service's business, not ours.
    run.canVibrate = true;
  }
  return run;
}
}  // namespace

bool HapticFeedbackController::canVibrate() {
  const VibratorBridgeRun* run = engine::FindRunState<VibratorBridgeRun>();
  return run && run->canVibrate;
}

void HapticFeedbackController::Vibrate(std::int64_t milliseconds) {
  if (Bridge().canVibrate) engine::Vibrator::Vibrate(milliseconds);
}

void HapticFeedbackController::Vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
  if (Bridge().canVibrate) {
    engine::Vibrator::Vibrate(pattern, repeat);
    return;
  }
  try {
    engine::Haptics::Play(engine::HapticPreset::MediumImpact);
  } catch (const engine::HapticsError&) {
    // A broken haptics library vibrates nothing; the caller's work goes on.
  }
}

void HapticFeedbackController::Cancel() {
  Bridge();
  engine::Vibrator::Cancel();
}

}  // namespace network
