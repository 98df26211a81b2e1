// The envelope of every request and reply body, both ways: {"data": text}, the text
// enciphered by StringCipher under the deployment's pass phrase (a few client calls send it
// plain). Client and server read and write it with these same rules.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "wire/JsonRecord.h"

namespace wire {

struct EncryptedData {
  Text data;
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("data", self.data);
  }
};

// What an envelope held.
struct OpenedEnvelope {
  enum class Kind {
    Null,        // JSON null, an envelope without data, or with null data
    Unreadable,  // not JSON, not an object, data that is not text or does not decipher
    Text,        // the deciphered text
  };
  Kind kind = Kind::Unreadable;
  std::string text;     // Kind::Text: the deciphered text
  std::string problem;  // Kind::Unreadable: why, naming no content
};

OpenedEnvelope OpenEnvelope(std::string_view body, std::string_view passPhrase);

// The envelope of the text enciphered under the pass phrase. Throws CipherError when
// enciphering fails (no pass phrase, a failing random generator); the Try form gives nothing.
std::string SealEnvelope(std::string_view plain, std::string_view passPhrase);
std::optional<std::string> TrySealEnvelope(std::string_view plain, std::string_view passPhrase);
// The envelope of the text as it is.
std::string PlainEnvelope(std::string_view text);

}  // namespace wire
