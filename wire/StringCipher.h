// The password-based string cipher the client package shares with the network's server: PBKDF2-
// HMAC-SHA1 (1000 rounds) turns the pass phrase and a random 16-byte salt into an AES-128
// key; the text is enciphered in CBC mode with PKCS#7 fill under a random 16-byte vector; the
// result is Base64 of salt, vector and cipher text. Safe from any thread.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StringCipher {
 public:
  static constexpr int Keysize = 128;
  static constexpr int DerivationIterations = 1000;

  // The pass phrase is the deployment's, given by each side from its own settings.
  // Throw CipherError: an empty pass phrase, a failing random generator, or (Decrypt) text
  // that is not strict Base64, too short for salt, vector and one block, not whole blocks,
  // or that does not decipher under the pass phrase.
  static std::string Encrypt(std::string_view plainText, std::string_view passPhrase);
  static std::string Decrypt(std::string_view cipherText, std::string_view passPhrase);
  // The same, with nothing in place of the error.
  static std::optional<std::string> TryEncrypt(std::string_view plainText, std::string_view passPhrase);
  static std::optional<std::string> TryDecrypt(std::string_view cipherText, std::string_view passPhrase);

  static std::array<std::uint8_t, 32> Generate256BitsOfRandomEntropy();

  // Tests only: the next draws of Generate256BitsOfRandomEntropy, in order, instead of random
  // bytes, for as long as the object lives.
  class ScopedEntropyForTests {
   public:
    explicit ScopedEntropyForTests(std::vector<std::array<std::uint8_t, 32>> draws);
    ~ScopedEntropyForTests();
    ScopedEntropyForTests(const ScopedEntropyForTests&) = delete;
    ScopedEntropyForTests& operator=(const ScopedEntropyForTests&) = delete;
  };
};

}  // namespace wire
