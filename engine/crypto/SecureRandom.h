// Bytes from OpenSSL's CSPRNG, fit for keys, salts and session identifiers.
#pragma once
#include <optional>

#include "engine/crypto/Bytes.h"

namespace engine {

// Nothing when the generator cannot be seeded (never silently weak bytes).
std::optional<Bytes> SecureRandomBytes(size_t count);

}  // namespace engine
