// The package's way to the device's vibrator service. The service is looked up once per run,
// on first use, and from then on vibration is allowed whatever the device: a device without a
// motor takes the request and does nothing, so nothing here tests for one.
#pragma once
#include <cstdint>
#include <vector>

namespace network {

class HapticFeedbackController {
 public:
  // Vibrates for the given time through the vibrator service.
  static void Vibrate(std::int64_t milliseconds);
  // By pattern (off, on, off, ... milliseconds; repeat -1 plays once); before the set-up could
  // allow vibration, the engine's default vibration plays instead.
  static void Vibrate(const std::vector<std::int64_t>& pattern, int repeat);
  static void Cancel();
  static bool HasVibrator() { return true; }
  static bool isAndroid() { return true; }
  // True once the set-up has run (it runs on first use of any of the above).
  static bool canVibrate();
};

}  // namespace network
