/*
 * Reads the pass phrase afresh on each call, so Configure takes effect at once.
 */
#include "network/client/StringCipher.h"

#include "network/client/QuosaGamesConstants.h"

namespace network {

std::string StringCipher::passPhrase() { return QuosaGamesConstants::Settings()->passPhrase; }

}  // namespace network
