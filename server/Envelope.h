// The server's side of the enciphered envelope (wire/Envelope.h) under the deployment's pass
// phrase.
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
  // The envelope of a reply text (throws wire::CipherError only when the random
  // generator fails).
  std::string Seal(std::string_view plain) const;

 private:
  std::string passPhrase_;
};

}  // namespace server
