/*
 * Enciphers text with AES-128 in CBC mode under a key derived from the pass phrase, and reverses
 * it. The Base64 text holds salt, initialization vector and cipher blocks in that order, so the
 * reader needs only the pass phrase to rebuild the key. Both directions have one implementation
 * that returns a Failure; the public forms turn it into an exception or an empty optional.
 * Randomness comes through Draw, which uses up a shared queue of fixed values before turning to
 * the system generator.
 */
#include "wire/StringCipher.h"

#include <deque>
#include <mutex>

#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Kdf.h"
#include "engine/crypto/SecureRandom.h"

namespace wire {

namespace {

// Must not exceed 32, because the salt is a view over the start of one 32-byte draw. Both sizes
// are part of the text's layout, so changing either makes existing cipher texts unreadable.
constexpr size_t kSaltSize = StringCipher::Keysize / 8;
constexpr size_t kIvSize = engine::kAesBlockSize;

// Guards gFixedDraws, which is shared by all threads.
std::mutex gEntropyMutex;
std::deque<std::array<std::uint8_t, 32>> gFixedDraws;

enum class Failure { None, PassPhrase, Random, Base64, Layout, Key, Cipher };

const char* Reason(Failure f) {
  switch (f) {
    case Failure::PassPhrase: return "no pass phrase is configured";
    case Failure::Random: return "the random generator failed";
    case Failure::Base64: return "the cipher text is not Base64";
    case Failure::Layout: return "the cipher text is too short or not whole blocks";
    case Failure::Key: return "the key could not be derived";
    case Failure::Cipher: return "the text does not decipher under this pass phrase";
    case Failure::None: break;
  }
  return "cipher failure";
}

// Both directions must use the same iteration count and key size, or the derived keys differ and
// earlier texts no longer decipher.
std::optional<engine::Bytes> DeriveKey(std::string_view passPhrase, engine::ByteView salt) {
  return engine::Pbkdf2HmacSha1(engine::AsBytes(passPhrase), salt, StringCipher::DerivationIterations,
                                engine::kAes128KeySize);
}

// Fixed values are taken in the order given, one per call. The lock covers only the queue and is
// released before the system generator is asked.
std::optional<std::array<std::uint8_t, 32>> Draw() {
  {
    std::lock_guard lock(gEntropyMutex);
    if (!gFixedDraws.empty()) {
      auto d = gFixedDraws.front();
      gFixedDraws.pop_front();
      return d;
    }
  }
  auto bytes = engine::SecureRandomBytes(32);
  if (!bytes) return std::nullopt;
  std::array<std::uint8_t, 32> out{};
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

Failure EncryptImpl(std::string_view plain, std::string_view passPhrase, std::string& out) {
  if (passPhrase.empty()) return Failure::PassPhrase;
  // Two separate draws, the first half of each: salt, then vector.
  auto saltDraw = Draw();
  // With fixed draws, one encryption uses two entries; if only one is queued, the salt is fixed
  // and the vector is random.
  auto ivDraw = Draw();
  if (!saltDraw || !ivDraw) return Failure::Random;
  // These views do not own their bytes; the two draws must stay in scope until the output is
  // assembled.
  engine::ByteView salt(saltDraw->data(), kSaltSize);
  engine::ByteView iv(ivDraw->data(), kIvSize);
  auto key = DeriveKey(passPhrase, salt);
  if (!key) return Failure::Key;
  auto cipher = engine::Aes128CbcEncrypt(*key, iv, engine::AsBytes(plain));
  if (!cipher) return Failure::Cipher;
  engine::Bytes whole;
  whole.reserve(kSaltSize + kIvSize + cipher->size());
  // DecryptImpl cuts the bytes at these same offsets, so the order here and there must change
  // together.
  whole.insert(whole.end(), salt.begin(), salt.end());
  whole.insert(whole.end(), iv.begin(), iv.end());
  whole.insert(whole.end(), cipher->begin(), cipher->end());
  out = engine::Base64Encode(whole);
  return Failure::None;
}

Failure DecryptImpl(std::string_view text, std::string_view passPhrase, std::string& out) {
  if (passPhrase.empty()) return Failure::PassPhrase;
  auto bytes = engine::Base64Decode(text);
  if (!bytes) return Failure::Base64;
  // At least one cipher block must follow the salt and vector. With 16 bytes for each, 48 bytes is
  // the shortest length accepted and 50 is refused. The check also keeps the slices below within
  // bounds.
  if (bytes->size() < kSaltSize + kIvSize + engine::kAesBlockSize ||
      (bytes->size() - kSaltSize - kIvSize) % engine::kAesBlockSize != 0)
    return Failure::Layout;
  engine::ByteView all(*bytes);
  auto key = DeriveKey(passPhrase, all.first(kSaltSize));
  if (!key) return Failure::Key;
  auto plain = engine::Aes128CbcDecrypt(*key, all.subspan(kSaltSize, kIvSize), all.subspan(kSaltSize + kIvSize));
  if (!plain) return Failure::Cipher;
  out = engine::BytesToString(*plain);
  return Failure::None;
}

}  // namespace

std::string StringCipher::Encrypt(std::string_view plainText, std::string_view passPhrase) {
  std::string out;
  if (Failure f = EncryptImpl(plainText, passPhrase, out); f != Failure::None) throw CipherError(Reason(f));
  return out;
}

std::string StringCipher::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
  std::string out;
  if (Failure f = DecryptImpl(cipherText, passPhrase, out); f != Failure::None) throw CipherError(Reason(f));
  return out;
}

std::optional<std::string> StringCipher::TryEncrypt(std::string_view plainText, std::string_view passPhrase) {
  std::string out;
  if (EncryptImpl(plainText, passPhrase, out) != Failure::None) return std::nullopt;
  return out;
}

std::optional<std::string> StringCipher::TryDecrypt(std::string_view cipherText, std::string_view passPhrase) {
  std::string out;
  if (DecryptImpl(cipherText, passPhrase, out) != Failure::None) return std::nullopt;
  return out;
}

// Takes from the same queue as encryption, so a call made between encryptions shifts which fixed
// values they receive.
std::array<std::uint8_t, 32> StringCipher::Generate256BitsOfRandomEntropy() {
  auto d = Draw();
  if (!d) throw CipherError(Reason(Failure::Random));
  return *d;
}

StringCipher::ScopedEntropyForTests::ScopedEntropyForTests(std::vector<std::array<std::uint8_t, 32>> draws) {
  std::lock_guard lock(gEntropyMutex);
  // Replaces whatever was queued instead of adding to it.
  gFixedDraws.assign(draws.begin(), draws.end());
}

// Drops unused values so that later draws are random again. The queue is shared, so two of these
// objects should not overlap: the end of either empties it for both.
StringCipher::ScopedEntropyForTests::~ScopedEntropyForTests() {
  std::lock_guard lock(gEntropyMutex);
  gFixedDraws.clear();
}

}  // namespace wire
