// The client's view of the shared string cipher: the wire's cipher, plus the pass phrase of
// the deployment settings in force, which the web calls and the encrypted store pass to it.
#pragma once
#include <string>

#include "wire/StringCipher.h"

namespace network {

using wire::CipherError;

class StringCipher : public wire::StringCipher {
 public:
  // The deployment's shared pass phrase.
  static std::string passPhrase();
};

}  // namespace network
