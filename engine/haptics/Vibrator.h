// The platform's vibrator service stand-in: vibrate for a time or by a pattern, cancel. It
// records every accepted request; requests the real service would reject (a duration that is
// not positive, a pattern with a negative entry or a repeat index outside it) are refused
// with an error in the log instead of an exception.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

struct VibratorCall {
  enum class Kind { OneShot, Pattern, Cancel };
  Kind kind = Kind::OneShot;
  std::int64_t milliseconds = 0;
  std::vector<std::int64_t> pattern;  // off, on, off, on ... milliseconds
  int repeat = -1;                    // -1: once; else the index to repeat from
};

class Vibrator {
 public:
  static bool HasVibrator();
  static void SetHasVibrator(bool has);  // a device without a motor accepts and does nothing
  static bool Vibrate(std::int64_t milliseconds);
  static bool Vibrate(const std::vector<std::int64_t>& pattern, int repeat);
  static void Cancel();

  static std::vector<VibratorCall> Calls();
  static void ClearCalls();
  static void Reset();  // a vibrator present, no calls
};

}  // namespace engine
