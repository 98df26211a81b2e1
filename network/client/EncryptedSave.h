// The package's store of JSON values over the engine's preference store, each value plain or
// enciphered with the shared pass phrase. An absent value, one that does not decipher, and one
// whose JSON is not of the expected type all read as the caller's default; a value that cannot
// be enciphered is not written (the old one stays) and the failure is logged. Nothing here
// throws. Keys are in EncryptedSaveKeys.h.
#pragma once
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/Stores.h"
#include "network/client/StringCipher.h"
#include "wire/JsonRecord.h"

namespace network {

class EncryptedSave {
 public:
  // Each returns false when nothing was written.
  template <typename T>
  static bool Save(const std::string& key, const T& value) {
    return Store().SetString(key, wire::ToJson(value));
  }
  template <typename T>
  static T Fetch(const std::string& key, T def = T{}) {
    std::string text = Store().GetString(key, kAbsent);
    if (text == kAbsent) return def;
    return Read<T>(key, text, std::move(def));
  }
  template <typename T>
  static bool secureSave(const std::string& key, const T& value) {
    auto cipher = StringCipher::TryEncrypt(wire::ToJson(value), StringCipher::passPhrase());
    if (!cipher) {
      engine::Log::Error("The value of \"" + key + "\" could not be enciphered; the stored one is kept");
      return false;
    }
    return Store().SetString(key, *cipher);
  }
  template <typename T>
  static T secureFetch(const std::string& key, T def = T{}) {
    std::string text = Store().GetString(key, kAbsent);
    if (text == kAbsent) return def;
    std::string plain = DecryptErrorFree(text, kNull);
    if (plain == kNull) return def;
    return Read<T>(key, plain, std::move(def));
  }

  static bool hasKey(const std::string& key) { return Store().HasKey(key); }
  static void deleteKey(const std::string& key) { Store().DeleteKey(key); }

  static std::string EncryptErrorFree(std::string_view text, std::string_view fallback);
  static std::string DecryptErrorFree(std::string_view text, std::string_view fallback);

  static engine::PreferenceStore& Store() { return engine::Stores::Prefs(); }

 private:
  static constexpr const char* kAbsent = "none";
  static constexpr const char* kNull = "null";

  static bool IsJsonNull(std::string_view text);
  static void ReportUnreadable(const std::string& key, const std::string& why);

  template <typename T>
  static T Read(const std::string& key, const std::string& text, T def) {
    if (IsJsonNull(text)) return def;
    std::string why;
    auto value = wire::FromJson<T>(text, &why);
    if (!value) {
      ReportUnreadable(key, why);
      return def;
    }
    return std::move(*value);
  }
};

}  // namespace network
