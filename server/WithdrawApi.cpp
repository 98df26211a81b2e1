// Cash-out: quotes for the session account's balance, a request that takes the whole
// balance, the one pending cash-out and the history. Amounts are computed in fixed point
// (nine decimals) from the options the control API may change.
#include <climits>

#include "server/Catalog.h"
#include "server/Router.h"
#include "server/ServerContext.h"
#include "server/SessionAccount.h"
#include "server/Times.h"
#include "server/Users.h"
#include "wire/StringUtils.h"
#include "wire/WithdrawRecords.h"

namespace server {

namespace {

using Fixed = __int128;  // value * 10^9
constexpr Fixed kOne = 1'000'000'000;
// At the fallback rate of 10,000 points per dollar this is 2 dollars, but it is a fixed count of
// points and does not follow the pointsPerUsd option.
constexpr std::int64_t kMinimumPoints = 20'000;

// Gives the option in units of 10^-9, or the fallback when it is unset, unreadable or negative.
// The mantissa is rescaled to nine decimals: "0.05" is 5 at scale 2, so seven multiplications make
// it 50,000,000. Decimals past the ninth are cut off, not rounded.
Fixed OptionFixed(Database& db, const std::string& name, Fixed fallback) {
  auto text = WithdrawOption(db, name);
  if (!text) return fallback;
  auto d = wire::Decimal::Parse(*text);
  if (!d || *d < wire::Decimal()) return fallback;
  Fixed m = d->mantissa();
  int scale = d->scale();
  for (; scale < 9; ++scale) m *= 10;
  for (; scale > 9; --scale) m /= 10;
  return m;
}

// Negative values become zero, and so does a value that FromParts cannot hold.
wire::Decimal ToDecimal(Fixed value) {
  if (value < 0) value = 0;
  return wire::Decimal::FromParts(value, 9).value_or(wire::Decimal());
}

// A road is open unless its option is exactly "0", so an unset option means available.
bool Available(Database& db, std::string_view type) {
  return WithdrawOption(db, "available." + std::string(type)).value_or("1") != "0";
}

std::string PriceOption(std::string_view currency) {
  if (currency == "ETH") return "usdPerEth";
  if (currency == "BTC") return "usdPerBtc";
  if (currency == "USDT") return "usdPerUsdt";
  return "usdPerUsd";
}

struct Quote {
  Fixed payout = 0;  // in the currency
  Fixed fee = 0;     // in the currency
};

// What a balance pays out by one road in one currency, the road's fee taken off.
Quote QuoteFor(Database& db, std::int64_t points, std::string_view type, std::string_view currency) {
  Fixed pointsPerUsd = OptionFixed(db, "pointsPerUsd", 10'000 * kOne);
  Fixed price = OptionFixed(db, PriceOption(currency), kOne);
  Fixed feeUsd = OptionFixed(db, "feeUsd" + std::string(type), 0);
  // Guards the divisions below. The empty quote has a zero payout, which requestWithdraw refuses
  // as WITHDRAW_NO_FUNDS.
  if (pointsPerUsd <= 0 || price <= 0) return {};
  // Multiplies before dividing so that the nine decimals survive; 128 bits leave room for this
  // with any balance that fits an int. For 50,000 points at 10,000 per dollar the result is 5
  // dollars. With a 0.5 dollar fee and a price of 3,000, the remaining 4.5 dollars pay 0.0015.
  Fixed usd = static_cast<Fixed>(points) * kOne * kOne / pointsPerUsd;
  Fixed net = usd - feeUsd;
  Quote q;
  q.payout = net > 0 ? net * kOne / price : 0;
  // The fee is converted even when it exceeds the balance, so a zero payout can come with a
  // nonzero fee.
  q.fee = feeUsd * kOne / price;
  return q;
}

// The price quotes use these same pairs of road and currency; a new pair needs adding here and in
// the quotes route.
bool CurrencyFits(wire::WithdrawType type, wire::Currency currency) {
  switch (type) {
    case wire::WithdrawType::Coinbase: return currency == wire::Currency::BTC;
    case wire::WithdrawType::PayPal: return currency == wire::Currency::USD;
    case wire::WithdrawType::Blockchain:
      return currency == wire::Currency::ETH || currency == wire::Currency::USDT;
  }
  return false;
}

// One pending cash-out per receiver, whichever road names it: addresses compare regardless
// of letter case, as e-mail domains and hexadecimal wallets both do.
std::string AddressKey(std::string_view address) { return FoldKey(address); }

// An account may cash out once its e-mail is confirmed or a second sign-in road is linked.
bool IsVerified(Database& db, const UserRow& user) {
  if (user.emailConfirmed) return true;
  // Each linked identity counts as one road and a password as another. A password with one
  // identity passes, as do two identities without a password, while a password alone does not.
  auto st = db.Prepare("SELECT COUNT(*) FROM identities WHERE user_id = ?1");
  st.Bind(1, user.id);
  int roads = st.Step() ? st.Int(0) : 0;
  if (user.passwordHash) ++roads;
  return roads >= 2;
}

// PendingRecord and HistoryRecord both read these columns by position, 0 to 13, each skipping
// some. Keep the order and add new columns at the end.
constexpr const char* kWithdrawColumns =
    "withdraw_type, currency, address, total_credits, estimated_cost, payout, status, is_flagged, flag_message, "
    "is_sent, is_verified, transaction_id, error_message, created_at";

wire::WithdrawPendingDTO PendingRecord(const Statement& st) {
  wire::WithdrawPendingDTO w;
  w.WithdrawType = st.Text(0);
  // Type carries the currency, while WithdrawType carries the road.
  w.Type = st.Text(1);
  w.WalletAddressOrEmail = st.Text(2);
  // Caps a stored amount above the int range instead of letting it wrap.
  w.TotalCredits = static_cast<int>(std::min<std::int64_t>(st.Int64(3), INT_MAX));
  w.EstimatedCost = wire::Decimal::Parse(st.Text(4)).value_or(wire::Decimal());
  w.isFlagged = st.Bool(7);
  w.FlagMessage = st.OptionalText(8);
  w.isSent = st.Bool(9);
  w.isVerified = st.Bool(10);
  w.TransactionID = st.OptionalText(11);
  w.ErrorMessage = st.OptionalText(12);
  w.Date = MsToDateText(st.Int64(13));
  return w;
}

wire::WithdrawData HistoryRecord(const Statement& st) {
  wire::WithdrawData w;
  w.WithdrawType = st.Text(0);
  w.Type = st.Text(1);
  w.WalletAddressOrEmail = st.Text(2);
  w.AmountCredits = static_cast<int>(std::min<std::int64_t>(st.Int64(3), INT_MAX));
  w.Cost = wire::Decimal::Parse(st.Text(4)).value_or(wire::Decimal()).ToDouble();
  w.Payout = wire::Decimal::Parse(st.Text(5)).value_or(wire::Decimal());
  // Every other status is shown as not succeeded. The callers leave pending rows out, so an
  // unfinished cash-out is not mistaken for a failed one.
  w.isSucceded = st.Text(6) == "succeeded";
  w.TransactionID = st.OptionalText(11);
  // The date shown is when the request was made, although History sorts by completion time.
  w.Date = MsToDateText(st.Int64(13));
  return w;
}

// Reads one row, because requestWithdraw refuses a second request while one is pending.
std::optional<wire::WithdrawPendingDTO> PendingOf(Database& db, std::int64_t userId) {
  auto st = db.Prepare(std::string("SELECT ") + kWithdrawColumns +
                       " FROM withdrawals WHERE user_id = ?1 AND status = 'pending'");
  st.Bind(1, userId);
  if (!st.Step()) return std::nullopt;
  return PendingRecord(st);
}

UserRow RequireUser(ServerContext& context, const ApiRequest& request) { return RequireAccount(context, request).user; }

// Serves both history routes. The count covers all finished cash-outs while the list stops at the
// 100 latest, so TotalWithdraws can be larger than the number of rows. Without withRows, Withdraws
// is left unset.
wire::WithdrawHistoryResponse History(ServerContext& context, const ApiRequest& request, bool withRows) {
  return context.db.Transact([&] {
    UserRow user = RequireUser(context, request);
    wire::WithdrawHistoryResponse response;
    response.Succeeded = true;
    auto count = context.db.Prepare("SELECT COUNT(*) FROM withdrawals WHERE user_id = ?1 AND status != 'pending'");
    count.Bind(1, user.id);
    response.TotalWithdraws = count.Step() ? count.Int(0) : 0;
    if (withRows) {
      auto st = context.db.Prepare(std::string("SELECT ") + kWithdrawColumns +
                                   " FROM withdrawals WHERE user_id = ?1 AND status != 'pending' "
                                   "ORDER BY completed_at DESC, id DESC LIMIT 100");
      st.Bind(1, user.id);
      std::vector<wire::WithdrawData> rows;
      while (st.Step()) rows.push_back(HistoryRecord(st));
      response.Withdraws = std::move(rows);
    }
    return response;
  });
}

}  // namespace

void AddWithdrawRoutes(Router& router, ServerContext& context) {
  router.Add<wire::WithdrawPriceResponse>(
      "GET", "api/withdraw/getWithdrawPriceQuotes", [&context](const ApiRequest& request, ApiReply&) {
        return context.db.Transact([&] {
          UserRow user = RequireUser(context, request);
          auto& db = context.db;
          wire::WithdrawPriceResponse response;
          response.Succeeded = true;
          // Quotes are for the whole balance and ignore both the minimum and availability, so a
          // balance of 15,000 points can show a payout that requestWithdraw would refuse.
          response.CreditsToETH = ToDecimal(QuoteFor(db, user.gamePoints, "Blockchain", "ETH").payout);
          response.CreditsToUSDT = ToDecimal(QuoteFor(db, user.gamePoints, "Blockchain", "USDT").payout);
          response.CreditsToBTC = ToDecimal(QuoteFor(db, user.gamePoints, "Coinbase", "BTC").payout);
          response.CreditsToUSDPaypal = ToDecimal(QuoteFor(db, user.gamePoints, "PayPal", "USD").payout);
          response.isBlockchainAvailable = Available(db, "Blockchain");
          response.isPaypalAvailable = Available(db, "PayPal");
          response.isCoinbaseAvailable = Available(db, "Coinbase");
          return response;
        });
      });

  router.Add<wire::RequestWithdrawResponse>(
      "POST", "api/withdraw/requestWithdraw", [&context](const ApiRequest& request, ApiReply&) {
        // Parsed here but judged only after RequireUser, so a caller without a valid session is
        // refused for that first, whatever the body holds.
        auto body = wire::FromJson<wire::RequestWithdrawData>(request.body);
        return context.db.Transact([&] {
          UserRow user = RequireUser(context, request);
          auto& db = context.db;
          if (!body) throw Refusal(codes::INVALID_REQUEST);
          auto type = wire::ParseWithdrawType(body->WithdrawType.value_or(""));
          auto currency = wire::ParseCurrency(body->Currency.value_or(""));
          if (!type || !currency || !CurrencyFits(*type, *currency)) throw Refusal(codes::WITHDRAW_INVALID_REQUEST);
          std::string address = body->WalletAddressOrEmail.value_or("");
          // Blockchain needs a wallet address; the other two roads pay to an e-mail address.
          bool addressOk = *type == wire::WithdrawType::Blockchain ? wire::StringUtils::IsValidERC20Wallet(address)
                                                                      : wire::StringUtils::IsValidEmail(address);
          if (!addressOk || address.size() > 254) throw Refusal(codes::WITHDRAW_INVALID_ADDRESS);
          // The names come from the parsed values, not the client's text, because they form the
          // option names and are stored in the row.
          std::string typeName(wire::WithdrawTypeName(*type));
          std::string currencyName(wire::CurrencyName(*currency));
          if (!Available(db, typeName)) throw Refusal(codes::WITHDRAW_METHOD_UNAVAILABLE);
          if (!IsVerified(db, user)) throw Refusal(codes::WITHDRAW_NOT_VERIFIED);
          // Must come before the balance check: after a successful request the balance is zero,
          // and a repeat would otherwise be told there are no funds instead of that one is
          // pending.
          if (PendingOf(db, user.id)) throw Refusal(codes::WITHDRAW_ALREADY_PENDING);
          std::string key = AddressKey(address);
          // Looks across all accounts, not just this one, so two accounts cannot have cash-outs
          // pending to the same address. Finished ones do not block it.
          auto clash = db.Prepare("SELECT 1 FROM withdrawals WHERE address_key = ?1 AND status = 'pending'");
          clash.Bind(1, key);
          if (clash.Step()) throw Refusal(codes::WITHDRAW_ALREADY_TO_THAT_WALLET);
          if (user.gamePoints < kMinimumPoints) throw Refusal(codes::WITHDRAW_NO_FUNDS);
          Quote quote = QuoteFor(db, user.gamePoints, typeName, currencyName);
          // Reached when the fee uses up the whole balance or the payout rounds down to nothing,
          // even though the minimum was met.
          if (quote.payout <= 0) throw Refusal(codes::WITHDRAW_NO_FUNDS);

          std::int64_t now = context.NowMs();
          // Records the full balance as total_credits, and the fee, in the payout currency, as
          // estimated_cost. The amounts are fixed here as text, so later option changes do not
          // alter a pending cash-out.
          db.Prepare(
                "INSERT INTO withdrawals (user_id, withdraw_type, currency, address, address_key, total_credits, "
                "estimated_cost, payout, status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'pending', ?9)")
              .Bind(1, user.id)
              .Bind(2, typeName)
              .Bind(3, currencyName)
              .Bind(4, address)
              .Bind(5, key)
              .Bind(6, user.gamePoints)
              .Bind(7, ToDecimal(quote.fee).ToString())
              .Bind(8, ToDecimal(quote.payout).ToString())
              .Bind(9, now)
              .Run();
          // Must share the transaction with the insert above: otherwise a failure between them
          // could leave a cash-out recorded with its points still spendable.
          SetGamePoints(db, user.id, 0);
          wire::RequestWithdrawResponse response;
          response.Succeeded = true;
          // Reads the new row back so that the reply has the same form as getUserPendingWithdraw
          // gives.
          response.withdrawData = PendingOf(db, user.id);
          return response;
        });
      });

  // Succeeded says whether a cash-out is pending; none is refused with NO_PENDING_WITHDRAW.
  router.Add<wire::PendingWithdrawResponse>(
      "GET", "api/withdraw/getUserPendingWithdraw", [&context](const ApiRequest& request, ApiReply&) {
        return context.db.Transact([&] {
          UserRow user = RequireUser(context, request);
          auto pending = PendingOf(context.db, user.id);
          if (!pending) throw Refusal(codes::NO_PENDING_WITHDRAW);
          wire::PendingWithdrawResponse response;
          response.Succeeded = true;
          response.pendingWithdraw = std::move(pending);
          return response;
        });
      });

  router.Add<wire::WithdrawHistoryResponse>(
      "GET", "api/withdraw/getWithdrawHistoryCount",
      [&context](const ApiRequest& request, ApiReply&) { return History(context, request, false); });
  router.Add<wire::WithdrawHistoryResponse>(
      "GET", "api/withdraw/getWithdrawHistory",
      [&context](const ApiRequest& request, ApiReply&) { return History(context, request, true); });
}

}  // namespace server
