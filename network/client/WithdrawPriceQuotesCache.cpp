/*
 * Keeps a time-stamped copy of the price quotes from a successful reply and tells when it is too
 * old.
 */
#include "network/client/WithdrawPriceQuotesCache.h"

#include "network/client/TimeUtils.h"

namespace network {

std::optional<WithdrawPriceQuotesCache> WithdrawPriceQuotesCache::instance;

WithdrawPriceQuotesCache::WithdrawPriceQuotesCache(const wire::WithdrawPriceResponse& reply) {
  if (!reply.Succeeded) return;
  CreditsToBTC = reply.CreditsToBTC;
  CreditsToETH = reply.CreditsToETH;
  CreditsToUSDT = reply.CreditsToUSDT;
  CreditsToUSDPaypal = reply.CreditsToUSDPaypal;
  isBlockchainAvailable = reply.isBlockchainAvailable;
  isPaypalAvailable = reply.isPaypalAvailable;
  isCoinbaseAvailable = reply.isCoinbaseAvailable;
  cacheTimestamp = TimeUtils::GetCurrentTime();
  HasData = true;
}

bool WithdrawPriceQuotesCache::IsExpired() const {
  // Without data the stamp means nothing, so HasData is tested first. Quotes stamped at 12:00:00
  // still count at exactly 12:05:00 and expire just after.
  return !HasData || TimeUtils::GetCurrentTime() > cacheTimestamp.PlusTicks(5 * wire::UtcDateTime::kTicksPerMinute);
}

}  // namespace network
