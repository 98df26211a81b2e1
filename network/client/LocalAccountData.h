// The e-mail credentials that the next start's silent sign-in needs. The record is enciphered
// with this device's own random key (a file of its own in the data directory, mode 0600), not
// with the pass phrase every copy of the game shares, so a copied preference store does not
// give the password away. A record written with the shared pass phrase is read once and
// written again with the device key. Neither the password nor the key is ever logged.
#pragma once
#include <optional>
#include <string>

#include "wire/JsonRecord.h"

namespace network {

struct LocalAccountData {
  wire::Text email;
  wire::Text password;  // as the user typed it

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("email", self.email);
    visit("password", self.password);
  }
  friend bool operator==(const LocalAccountData&, const LocalAccountData&) = default;
};

class LocalAccountStore {
 public:
  static constexpr const char* kDeviceKeyFile = "device.key";

  static bool Has();
  // Nothing when absent or when it cannot be deciphered with either key.
  static std::optional<LocalAccountData> Fetch();
  // False (the old record kept) when the device key cannot be had or the write failed.
  static bool Save(const LocalAccountData& data);
  static void Delete();
};

}  // namespace network
