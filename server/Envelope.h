// The enciphered envelope of every request and reply body: {"data": StringCipher text}.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace server {

class Envelope {
 public:
  explicit Envelope(std::string passPhrase) : passPhrase_(std::move(passPhrase)) {}

  // The deciphered content of a request body; nothing when the body is not an envelope with
  // data, or the data does not decipher under the pass phrase.
  std::optional<std::string> Open(std::string_view body) const;
  // The envelope of a reply text (throws network::CipherError only when the random
  // generator fails).
  std::string Seal(std::string_view plain) const;

 private:
  std::string passPhrase_;
};

}  // namespace server
