// AES-128 in CBC mode with PKCS#7 fill, through OpenSSL.
#pragma once
#include <optional>

#include "engine/crypto/Bytes.h"

namespace engine {

inline constexpr size_t kAesBlockSize = 16;
inline constexpr size_t kAes128KeySize = 16;

// Nothing when the key or vector has the wrong size or OpenSSL fails.
std::optional<Bytes> Aes128CbcEncrypt(ByteView key, ByteView iv, ByteView plain);
// Nothing as well when the cipher text is not whole blocks or its fill does not check.
std::optional<Bytes> Aes128CbcDecrypt(ByteView key, ByteView iv, ByteView cipher);

}  // namespace engine
