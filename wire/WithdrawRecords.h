// Bodies and replies of the cash-out calls.
#pragma once
#include <vector>

#include "wire/JsonRecord.h"
#include "wire/WithdrawEnums.h"

namespace wire {

// Body of a cash-out request.
struct RequestWithdrawData {
  // Holds the name as text. The member hides the enumeration of the same name inside this struct,
  // which is why Make spells out wire::Currency; WithdrawType below is alike.
  Text Currency;  // a Currency name
  Text WalletAddressOrEmail;
  Text WithdrawType;  // a WithdrawType name

  // Turns the enumerators into their names, so callers need not write the strings. The wallet or
  // e-mail address is taken over as given, without validation.
  static RequestWithdrawData Make(wire::Currency currency, std::string walletOrEmail, wire::WithdrawType type);

  // Pairs each member with its exact name. Self is deduced, so the same list serves const and
  // mutable records; a member added above must be added here as well.
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Currency", self.Currency);
    visit("WalletAddressOrEmail", self.WalletAddressOrEmail);
    visit("WithdrawType", self.WithdrawType);
  }
};

// A cash-out that has not completed.
struct WithdrawPendingDTO {
  int TotalCredits = 0;
  Text WithdrawType;  // empty or null when there is none
  bool isFlagged = false;
  bool isSent = false;
  bool isVerified = false;
  Text FlagMessage;
  Text ErrorMessage;
  Text WalletAddressOrEmail;
  Text TransactionID;
  // Plain text here, not a UtcDateTime, so it must be parsed before it can be compared as a time.
  Text Date;
  Text Type;  // the currency
  Decimal EstimatedCost;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("TotalCredits", self.TotalCredits);
    visit("WithdrawType", self.WithdrawType);
    // The flags begin in lower case and the other names in upper case; the visitor receives them
    // exactly as spelled.
    visit("isFlagged", self.isFlagged);
    visit("isSent", self.isSent);
    visit("isVerified", self.isVerified);
    visit("FlagMessage", self.FlagMessage);
    visit("ErrorMessage", self.ErrorMessage);
    visit("WalletAddressOrEmail", self.WalletAddressOrEmail);
    visit("TransactionID", self.TransactionID);
    visit("Date", self.Date);
    visit("Type", self.Type);
    visit("EstimatedCost", self.EstimatedCost);
  }
};

// Reply of the cash-out request. withdrawData is optional apart from Succeeded, so test it before
// reading it, even on success.
struct RequestWithdrawResponse {
  bool Succeeded = false;
  Text ErrorMessage;
  std::optional<WithdrawPendingDTO> withdrawData;

  // Leaves Succeeded false and withdrawData empty, so the code in ErrorMessage is all a failed
  // reply carries.
  static RequestWithdrawResponse ErrorResponse(std::string code) {
    RequestWithdrawResponse r;
    r.ErrorMessage = std::move(code);
    return r;
  }
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("ErrorMessage", self.ErrorMessage);
    visit("withdrawData", self.withdrawData);
  }
};

// Reply that carries the pending cash-out, if there is one. Succeeded and pendingWithdraw are
// independent, so a successful reply can hold no cash-out, which is not the same as a failed one.
struct PendingWithdrawResponse {
  bool Succeeded = false;
  std::optional<WithdrawPendingDTO> pendingWithdraw;

  // The member defaults already describe a failure: Succeeded false and no cash-out. There is no
  // message member, hence no code to pass.
  static PendingWithdrawResponse ErrorResponse() { return {}; }
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("pendingWithdraw", self.pendingWithdraw);
  }
};

// Reply of the price-quotes call: what the balance would pay out in each currency.
struct WithdrawPriceResponse {
  bool Succeeded = false;
  Decimal CreditsToETH;
  Decimal CreditsToUSDT;
  Decimal CreditsToBTC;
  Decimal CreditsToUSDPaypal;
  // The three flags start false, so a reply from ErrorResponse offers no payout route at all.
  bool isBlockchainAvailable = false;
  bool isPaypalAvailable = false;
  bool isCoinbaseAvailable = false;

  // Relies on the defaults, so a member added with a default of true would change what failure
  // looks like.
  static WithdrawPriceResponse ErrorResponse() { return {}; }
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("CreditsToETH", self.CreditsToETH);
    visit("CreditsToUSDT", self.CreditsToUSDT);
    visit("CreditsToBTC", self.CreditsToBTC);
    visit("CreditsToUSDPaypal", self.CreditsToUSDPaypal);
    visit("isBlockchainAvailable", self.isBlockchainAvailable);
    visit("isPaypalAvailable", self.isPaypalAvailable);
    visit("isCoinbaseAvailable", self.isCoinbaseAvailable);
  }
};

// A completed cash-out.
struct WithdrawData {
  int AmountCredits = 0;
  Text WithdrawType;
  bool isSucceded = false;
  Text WalletAddressOrEmail;
  Text TransactionID;
  Text Date;
  Text Type;
  // A binary double, unlike the Decimal Payout, so an amount such as 0.1 is not held exactly.
  double Cost = 0;
  Decimal Payout;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("AmountCredits", self.AmountCredits);
    visit("WithdrawType", self.WithdrawType);
    // The one-e spelling is part of the name the visitor receives, so member and string should
    // change only together with whatever reads them.
    visit("isSucceded", self.isSucceded);
    visit("WalletAddressOrEmail", self.WalletAddressOrEmail);
    visit("TransactionID", self.TransactionID);
    visit("Date", self.Date);
    visit("Type", self.Type);
    visit("Cost", self.Cost);
    visit("Payout", self.Payout);
  }
};

// Reply of the cash-out history. Withdraws and TotalWithdraws are separate members, and nothing
// here keeps the count equal to the size of the list.
struct WithdrawHistoryResponse {
  bool Succeeded = false;
  std::optional<std::vector<WithdrawData>> Withdraws;
  int TotalWithdraws = 0;

  // Sets the count to -1, so a failed reply stands apart from an account with 0 cash-outs even
  // where only the count is looked at. Withdraws stays empty, not an empty list.
  static WithdrawHistoryResponse ErrorResponse() {
    WithdrawHistoryResponse r;
    r.TotalWithdraws = -1;
    return r;
  }
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("Withdraws", self.Withdraws);
    visit("TotalWithdraws", self.TotalWithdraws);
  }
};

// The fuller cash-out record; no call sends or reads it, it is kept for the server's use.
struct Withdraw {
  int Id = 0;
  Text WithdrawType;
  int UserId = 0;
  int AmountCredits = 0;
  Text Type;
  bool isSucceded = false;
  Decimal EstimatedCost;
  Text WalletAddressOrEmail;
  Text TransactionID;
  Decimal Payout;
  // A real time here, where the other cash-out records hold text. The optional keeps "no date"
  // apart from the zero time of year 1.
  std::optional<UtcDateTime> Date;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Id", self.Id);
    visit("WithdrawType", self.WithdrawType);
    visit("UserId", self.UserId);
    visit("AmountCredits", self.AmountCredits);
    visit("Type", self.Type);
    visit("isSucceded", self.isSucceded);
    visit("EstimatedCost", self.EstimatedCost);
    visit("WalletAddressOrEmail", self.WalletAddressOrEmail);
    visit("TransactionID", self.TransactionID);
    visit("Payout", self.Payout);
    visit("Date", self.Date);
  }
};

}  // namespace wire
