/*
 * Keeps one text in the encrypted store, under the same key as PushMessagingController, and gives
 * callers a single "nothing" for null and empty values alike.
 */
#include "network/client/PushTokenStore.h"

#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"

namespace network::PushTokenStore {

std::optional<std::string> Get() {
  wire::Text token = EncryptedSave::secureFetch<wire::Text>(EncryptedSaveKeys::FcmToken);
  if (!token || token->empty()) return std::nullopt;
  return token;
}

bool Set(const std::string& token) { return EncryptedSave::secureSave(EncryptedSaveKeys::FcmToken, wire::Text(token)); }

}  // namespace network::PushTokenStore
