// The device's copy of the last price quotes, good for five minutes. Main thread only.
#pragma once
#include <optional>

#include "network/client/WithdrawRecords.h"

namespace network {

struct WithdrawPriceQuotesCache {
  static std::optional<WithdrawPriceQuotesCache> instance;  // filled by the cash-out screen

  Decimal CreditsToBTC;
  Decimal CreditsToETH;
  Decimal CreditsToUSDT;
  Decimal CreditsToUSDPaypal;
  bool isBlockchainAvailable = false;
  bool isPaypalAvailable = false;
  bool isCoinbaseAvailable = false;
  UtcDateTime cacheTimestamp;
  bool HasData = false;

  WithdrawPriceQuotesCache() = default;
  // Copies a successful reply and stamps it now; a failed one leaves the cache without data.
  explicit WithdrawPriceQuotesCache(const WithdrawPriceResponse& reply);

  // True without data, or once more than five minutes have passed since the stamp.
  bool IsExpired() const;
};

}  // namespace network
