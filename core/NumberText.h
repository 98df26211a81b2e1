// Numbers in the platform's default formatting: whole values without a fraction, others in the
// fewest digits that read back as the same single-precision value.
#pragma once
#include <string>

namespace core {

std::string FormatNumber(double value);

}  // namespace core
