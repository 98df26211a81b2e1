#include "server/Envelope.h"

#include "network/client/BaseHTTPService.h"
#include "network/client/StringCipher.h"

namespace server {

std::optional<std::string> Envelope::Open(std::string_view body) const {
  auto envelope = network::FromJson<network::BaseHTTPService::EncryptedData>(body);
  if (!envelope || !envelope->data) return std::nullopt;
  return network::StringCipher::TryDecrypt(*envelope->data, passPhrase_);
}

std::string Envelope::Seal(std::string_view plain) const {
  network::BaseHTTPService::EncryptedData envelope;
  envelope.data = network::StringCipher::Encrypt(plain, passPhrase_);
  return network::ToJson(envelope);
}

}  // namespace server
