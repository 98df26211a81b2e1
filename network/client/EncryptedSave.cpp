/*
 * Holds the parts of the store that need no template: ciphering that gives a fallback instead of
 * an error, the JSON null test and the type warning.
 */
#include "network/client/EncryptedSave.h"

namespace network {

std::string EncryptedSave::EncryptErrorFree(std::string_view text, std::string_view fallback) {
  auto cipher = StringCipher::TryEncrypt(text, StringCipher::passPhrase());
  return cipher ? std::move(*cipher) : std::string(fallback);
}

std::string EncryptedSave::DecryptErrorFree(std::string_view text, std::string_view fallback) {
  auto plain = StringCipher::TryDecrypt(text, StringCipher::passPhrase());
  return plain ? std::move(*plain) : std::string(fallback);
}

bool EncryptedSave::IsJsonNull(std::string_view text) {
  // Text that does not parse is not null here, so Read goes on to FromJson with it.
  auto doc = wire::JsonValue::Parse(text);
  return doc && doc->IsNull();
}

void EncryptedSave::ReportUnreadable(const std::string& key, const std::string& why) {
  engine::Log::Warning("The stored value of \"" + key + "\" is not of the expected type (" + why +
                       "); the default is used");
}

}  // namespace network
