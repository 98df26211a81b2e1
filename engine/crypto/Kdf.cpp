#include "engine/crypto/Kdf.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <limits>

namespace engine {

std::optional<Bytes> Pbkdf2HmacSha1(ByteView password, ByteView salt, int iterations, size_t keyLength) {
  constexpr auto kIntMax = static_cast<size_t>(std::numeric_limits<int>::max());
  if (iterations <= 0 || keyLength == 0 || keyLength > kIntMax || password.size() > kIntMax || salt.size() > kIntMax)
    return std::nullopt;
  Bytes key(keyLength);
  // OpenSSL takes a char pointer for the password but treats it as bytes of the given length.
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                        salt.data(), static_cast<int>(salt.size()), iterations, EVP_sha1(),
                        static_cast<int>(keyLength), key.data()) != 1)
    return std::nullopt;
  return key;
}

Sha256Digest HmacSha256(ByteView key, ByteView message) {
  Sha256Digest out{};
  unsigned int length = 0;
  static constexpr std::uint8_t kEmpty = 0;
  // HMAC() rejects a null key pointer even for an empty key.
  const void* keyData = key.empty() ? &kEmpty : key.data();
  const std::uint8_t* data = message.empty() ? &kEmpty : message.data();
  HMAC(EVP_sha256(), keyData, static_cast<int>(key.size()), data, message.size(), out.data(), &length);
  return out;
}

}  // namespace engine
