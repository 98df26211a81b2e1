// Cash amounts as the cash-out page shows them: group separators every three digits (",") and
// a fixed number of decimals ("."), the exact decimal value rounded at the last shown digit
// with a midpoint going away from zero: 2 for USD and USDT, 6 for ETH, 8 for BTC. A value that
// rounds to zero shows without a sign.
#pragma once
#include <string>

#include "wire/Decimal.h"

namespace network {

// decimals: 0 to 18.
std::string FormatGrouped(const wire::Decimal& value, int decimals);
// "≈ " before the amount: the page's estimates.
std::string FormatEstimate(const wire::Decimal& value, int decimals, const std::string& currency);

}  // namespace network
