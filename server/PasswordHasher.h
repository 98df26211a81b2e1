// Salted slow password hashes: PBKDF2-HMAC-SHA256 with a random 16-byte salt, kept as
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" so that the cost can rise later
// without breaking the hashes already stored.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace server {

class PasswordHasher {
 public:
  static constexpr int kDefaultIterations = 600'000;

  explicit PasswordHasher(int iterations = kDefaultIterations) : iterations_(iterations < 1 ? 1 : iterations) {}

  // Nothing only when the random generator or OpenSSL fails.
  std::optional<std::string> Hash(std::string_view password) const;
  // Constant-time comparison; false for a stored text of any other form.
  static bool Verify(std::string_view password, std::string_view stored);
  // The stored hash was made with fewer iterations than this hasher uses now.
  bool NeedsRehash(std::string_view stored) const;

  int Iterations() const { return iterations_; }

 private:
  int iterations_;
};

}  // namespace server
