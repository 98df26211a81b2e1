// Password-based key derivation and message authentication, through OpenSSL.
#pragma once
#include <array>
#include <optional>

#include "engine/crypto/Bytes.h"

namespace engine {

// PBKDF2 with HMAC-SHA1. Nothing when the iteration count or length is not positive.
std::optional<Bytes> Pbkdf2HmacSha1(ByteView password, ByteView salt, int iterations, size_t keyLength);

using Sha256Digest = std::array<std::uint8_t, 32>;
Sha256Digest HmacSha256(ByteView key, ByteView message);

}  // namespace engine
