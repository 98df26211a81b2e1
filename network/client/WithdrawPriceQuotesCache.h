// The device's copy of the last price quotes, good for five minutes. Main thread only.
#pragma once
#include <optional>

#include "wire/WithdrawRecords.h"

namespace network {

struct WithdrawPriceQuotesCache {
  static std::optional<WithdrawPriceQuotesCache> instance;  // filled by the cash-out screen

  wire::Decimal CreditsToBTC;
  wire::Decimal CreditsToETH;
  wire::Decimal CreditsToUSDT;
  wire::Decimal CreditsToUSDPaypal;
  bool isBlockchainAvailable = false;
  bool isPaypalAvailable = false;
  bool isCoinbaseAvailable = false;
  wire::UtcDateTime cacheTimestamp;
  bool HasData = false;

  WithdrawPriceQuotesCache() = default;
  // Copies a successful reply and stamps it now; a failed one leaves the cache without data.
  explicit WithdrawPriceQuotesCache(const wire::WithdrawPriceResponse& reply);

  // True without data, or once more than five minutes have passed since the stamp.
  bool IsExpired() const;
};

}  // namespace network
