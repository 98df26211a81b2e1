/*
 * Fills a buffer through RAND_bytes; zero bytes give an empty buffer, and a count beyond int gives
 * nothing.
 */
#include "engine/crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <limits>

namespace engine {

std::optional<Bytes> SecureRandomBytes(size_t count) {
  if (count > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  Bytes out(count);
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) return std::nullopt;
  return out;
}

}  // namespace engine
