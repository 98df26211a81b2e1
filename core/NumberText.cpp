/*
 * Prints whole numbers through an integer and everything else with up to seven significant digits,
 * so 3.0 gives 3 and 0.25 gives 0.25.
 */
#include "core/NumberText.h"

#include <cmath>
#include <cstdio>

namespace core {

std::string FormatNumber(double value) {
  // The finite and size tests guard the cast, which is undefined for values outside the integer's
  // range.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", value);
  return buffer;
}

}  // namespace core
