// The push-messaging token as the device keeps it (enciphered under "fcm_token"). The token is
// sent to the server with sign-ins and is never logged.
#pragma once
#include <optional>
#include <string>

namespace network::PushTokenStore {

// Nothing when none is stored, or the stored one is empty or unreadable.
std::optional<std::string> Get();
bool Set(const std::string& token);

}  // namespace network::PushTokenStore
