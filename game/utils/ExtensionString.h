// Short number texts for counters: 999, 1.1K, 101K, 2.5M, 1B.
#pragma once
#include <string>

namespace game::ExtensionString {

// n up to 999 as a plain integer; above, n less a small offset scaled to thousands, millions
// or billions with at most one (K, M below 100 of the unit), none (100 and up) or two (B)
// decimals, trailing zeros dropped, rounded half away from zero, invariant culture.
std::string FormatNumber(int n);

}  // namespace game::ExtensionString
