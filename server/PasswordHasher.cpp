/*
 * Turns passwords into self-describing texts and checks them again. Hash derives a key from a
 * fresh salt and writes scheme, iterations, salt and key into one string; Verify and NeedsRehash
 * both read it back through Parse, which refuses anything malformed. Since the cost travels with
 * each text, changing the hasher's iterations leaves older texts verifiable.
 */
#include "server/PasswordHasher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <vector>

#include "engine/crypto/Base64.h"
#include "engine/crypto/SecureRandom.h"

namespace server {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr int kMaxIterations = 10'000'000;  // refuses stored texts that would stall a thread

std::optional<engine::Bytes> Derive(std::string_view password, engine::ByteView salt, int iterations) {
  engine::Bytes out(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
    return std::nullopt;
  return out;
}

struct Parsed {
  int iterations = 0;
  engine::Bytes salt;
  engine::Bytes hash;
};

std::optional<Parsed> Parse(std::string_view stored) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Empty fields are kept and the last part is added before the loop ends, so a well-formed text
  // gives exactly four parts.
  while (true) {
    size_t dollar = stored.find('$', start);
    parts.push_back(stored.substr(start, dollar == std::string_view::npos ? std::string_view::npos : dollar - start));
    if (dollar == std::string_view::npos) break;
    start = dollar + 1;
  }
  if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
  Parsed p;
  auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), p.iterations);
  // The number must fill its whole field: "600000x" stops early and is refused, as are zero and
  // negative counts.
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || p.iterations < 1 || p.iterations > kMaxIterations)
    return std::nullopt;
  auto salt = engine::Base64Decode(parts[2]);
  auto hash = engine::Base64Decode(parts[3]);
  // The exact length matters because Verify compares kHashBytes bytes without looking at the size
  // again.
  if (!salt || !hash || salt->empty() || hash->size() != kHashBytes) return std::nullopt;
  p.salt = std::move(*salt);
  p.hash = std::move(*hash);
  return p;
}

}  // namespace

std::optional<std::string> PasswordHasher::Hash(std::string_view password) const {
  auto salt = engine::SecureRandomBytes(kSaltBytes);
  if (!salt) return std::nullopt;
  auto hash = Derive(password, *salt, iterations_);
  if (!hash) return std::nullopt;
  return std::string(kScheme) + "$" + std::to_string(iterations_) + "$" + engine::Base64Encode(*salt) + "$" +
         engine::Base64Encode(*hash);
}

bool PasswordHasher::Verify(std::string_view password, std::string_view stored) {
  auto parsed = Parse(stored);
  if (!parsed) return false;
  // Uses the stored iterations, not a hasher's own, which is why Verify can be static.
  auto hash = Derive(password, parsed->salt, parsed->iterations);
  return hash && CRYPTO_memcmp(hash->data(), parsed->hash.data(), kHashBytes) == 0;
}

bool PasswordHasher::NeedsRehash(std::string_view stored) const {
  auto parsed = Parse(stored);
  // An unreadable text also counts as needing a new hash; one with more iterations than this
  // hasher uses does not.
  return !parsed || parsed->iterations < iterations_;
}

}  // namespace server
