/*
 * Translates the cash-out enumerations to and from their names and fills the request body with
 * those names. Each enumeration has one table that serves both directions, so a new enumerator
 * needs one new row there.
 */
#include "wire/WithdrawRecords.h"

#include <array>
#include <utility>

namespace wire {

namespace {
constexpr std::array<std::pair<Currency, std::string_view>, 4> kCurrencies = {
    {{Currency::USDT, "USDT"}, {Currency::USD, "USD"}, {Currency::ETH, "ETH"}, {Currency::BTC, "BTC"}}};
constexpr std::array<std::pair<WithdrawType, std::string_view>, 3> kWithdrawTypes = {
    {{WithdrawType::Blockchain, "Blockchain"}, {WithdrawType::Coinbase, "Coinbase"}, {WithdrawType::PayPal, "PayPal"}}};

// A value without a row gives an empty view. Found names view string literals, so they stay valid
// for the whole run.
template <typename Table, typename E>
std::string_view NameOf(const Table& table, E value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  return {};
}
// E comes first because it cannot be deduced from the arguments. The comparison is exact, so
// "usdt" gives nullopt.
template <typename E, typename Table>
std::optional<E> ValueOf(const Table& table, std::string_view name) {
  for (const auto& [v, n] : table)
    if (n == name) return v;
  return std::nullopt;
}
}  // namespace

std::string_view CurrencyName(Currency currency) { return NameOf(kCurrencies, currency); }
std::string_view WithdrawTypeName(WithdrawType type) { return NameOf(kWithdrawTypes, type); }
std::optional<Currency> ParseCurrency(std::string_view name) { return ValueOf<Currency>(kCurrencies, name); }
std::optional<WithdrawType> ParseWithdrawType(std::string_view name) {
  return ValueOf<WithdrawType>(kWithdrawTypes, name);
}

RequestWithdrawData RequestWithdrawData::Make(wire::Currency currency, std::string walletOrEmail,
                                              wire::WithdrawType type) {
  RequestWithdrawData data;
  // An enumerator missing from the table would be sent as an empty string.
  data.Currency = std::string(CurrencyName(currency));
  data.WalletAddressOrEmail = std::move(walletOrEmail);
  data.WithdrawType = std::string(WithdrawTypeName(type));
  return data;
}

}  // namespace wire
