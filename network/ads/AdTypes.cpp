/*
 * Gives a consent value its text; a value outside the enumeration reads as "Unset".
 */
#include "network/ads/AdTypes.h"

namespace network {

const char* UserConsentName(UserConsent consent) {
  switch (consent) {
    case UserConsent::Unset: return "Unset";
    case UserConsent::Accept: return "Accept";
    case UserConsent::Deny: return "Deny";
  }
  return "Unset";
}

}  // namespace network
