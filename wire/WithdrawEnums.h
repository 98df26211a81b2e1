// The enumerations of a cash-out request, sent by name.
#pragma once
#include <optional>
#include <string_view>

namespace wire {

enum class Currency { USDT = 0, USD = 1, ETH = 2, BTC = 3 };
enum class WithdrawType { Blockchain = 0, Coinbase = 1, PayPal = 2 };

std::string_view CurrencyName(Currency currency);
std::string_view WithdrawTypeName(WithdrawType type);
// Exact names only.
std::optional<Currency> ParseCurrency(std::string_view name);
std::optional<WithdrawType> ParseWithdrawType(std::string_view name);

}  // namespace wire
