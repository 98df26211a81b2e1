/*
 * Tests the pass-phrase cipher whose output is Base64 text holding a salt, a vector and the
 * enciphered blocks. Fixed entropy makes the known answers repeatable, and the other tests draw
 * fresh entropy and rely on Decrypt finding the salt and vector inside the text. Unreadable input
 * must throw CipherError from the plain functions and give an empty result from the Try forms.
 */
#include <gtest/gtest.h>

#include "engine/crypto/Base64.h"
#include "wire/StringCipher.h"

using wire::CipherError;
using wire::StringCipher;

namespace {

constexpr const char* kTestPassPhrase = "TestPassPhrase0123456789";

// Two draws whose first halves are 00..0f and 10..1f; the second halves must go unused.
std::vector<std::array<std::uint8_t, 32>> KnownDraws() {
  std::array<std::uint8_t, 32> salt{}, iv{};
  for (int i = 0; i < 32; ++i) {
    salt[i] = static_cast<std::uint8_t>(i < 16 ? i : 0xAA);
    iv[i] = static_cast<std::uint8_t>(i < 16 ? 16 + i : 0x55);
  }
  // The order matters: the draws are handed out as listed, salt first, and swapping them would
  // change both known texts.
  return {salt, iv};
}

// These texts hold only for the pass phrase and the draws above; changing either means they no
// longer match.
constexpr const char* kSucceededCipher =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh+sYLotte2I994KFre6Z2MTWVI9DY33Ts2USVqHQ941vA==";
constexpr const char* kEmptyCipher = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8D/aDT2+Ex1roWqScNL3DT";

}  // namespace

TEST(StringCipher, MatchesTheKnownAnswerVectors) {
  {
    // The fixed draws last until the end of the block. Each encryption gets its own block with a
    // full pair, so neither depends on what the other used up.
    StringCipher::ScopedEntropyForTests fixed(KnownDraws());
    EXPECT_EQ(StringCipher::Encrypt(R"({"Succeeded":true})", kTestPassPhrase), kSucceededCipher);
  }
  {
    StringCipher::ScopedEntropyForTests fixed(KnownDraws());
    EXPECT_EQ(StringCipher::Encrypt("", kTestPassPhrase), kEmptyCipher);
  }
  // No fixed entropy is needed here, because the salt and vector are read from the text itself.
  EXPECT_EQ(StringCipher::Decrypt(kSucceededCipher, kTestPassPhrase), R"({"Succeeded":true})");
  EXPECT_EQ(StringCipher::Decrypt(kEmptyCipher, kTestPassPhrase), "");
  EXPECT_EQ(std::string(kEmptyCipher).size(), 64u);  // salt, vector and one block of fill
}

TEST(StringCipher, EnciphersTheSameTextDifferentlyEachTime) {
  const std::string text = "Привет, {\"a\":1} ✓";
  std::string a = StringCipher::Encrypt(text, kTestPassPhrase);
  std::string b = StringCipher::Encrypt(text, kTestPassPhrase);
  // A new salt and vector per call make equal plain texts look different, while both must still
  // decipher to the same text.
  EXPECT_NE(a, b);
  EXPECT_EQ(StringCipher::Decrypt(a, kTestPassPhrase), text);
  EXPECT_EQ(StringCipher::Decrypt(b, kTestPassPhrase), text);
  EXPECT_EQ(StringCipher::Encrypt("", kTestPassPhrase).size(), 64u);
  // A text that exactly fills a block gets another whole block of fill: 16 + 16 + 16 + 16 is 64
  // bytes.
  EXPECT_EQ(engine::Base64Decode(StringCipher::Encrypt(std::string(16, 'x'), kTestPassPhrase))->size(), 64u);
}

TEST(StringCipher, DecipherRefusesWhatItCannotRead) {
  std::string good = StringCipher::Encrypt("hello", kTestPassPhrase);
  auto bytes = *engine::Base64Decode(good);
  // The smallest valid input is 48 bytes: 32 of salt and vector plus one block. 47 is one short of
  // that, and the 32 below leave no block at all.
  engine::Bytes shortBytes(bytes.begin(), bytes.begin() + 47);
  engine::Bytes headerOnly(bytes.begin(), bytes.begin() + 32);
  engine::Bytes misaligned = bytes;
  // "hello" enciphers to 48 bytes, so this makes 53, whose tail is no multiple of the 16-byte
  // block.
  misaligned.resize(bytes.size() + 5, 0);
  // Damage a fixed cipher text, so the outcome is the same on every run.
  engine::Bytes damaged = *engine::Base64Decode(kSucceededCipher);
  // One flipped bit in the last block is enough to spoil the fill that deciphering checks.
  damaged.back() ^= 0x01;
  struct Case { const char* what; std::string text; std::string pass; };
  // Base64 is read strictly: a line break is refused, and so is a text cut to 86 of its 88
  // characters, which drops exactly the two fill signs.
  for (const Case& c : {Case{"another pass phrase", kSucceededCipher, "AnotherPassPhrase987654321"},
                        Case{"another pass phrase, empty text", kEmptyCipher, "AnotherPassPhrase987654321"},
                        Case{"too short", engine::Base64Encode(shortBytes), kTestPassPhrase},
                        Case{"salt and vector only", engine::Base64Encode(headerOnly), kTestPassPhrase},
                        Case{"not whole blocks", engine::Base64Encode(misaligned), kTestPassPhrase},
                        Case{"damaged fill", engine::Base64Encode(damaged), kTestPassPhrase},
                        Case{"not Base64", "not base64!", kTestPassPhrase},
                        Case{"Base64 with a line break", good.substr(0, 20) + "\n" + good.substr(20), kTestPassPhrase},
                        Case{"Base64 without its fill", std::string(kSucceededCipher).substr(0, 86), kTestPassPhrase},
                        Case{"plain JSON", R"({"Succeeded":true})", kTestPassPhrase},
                        Case{"empty", "", kTestPassPhrase},
                        Case{"no pass phrase", kSucceededCipher, ""}}) {
    EXPECT_THROW(StringCipher::Decrypt(c.text, c.pass), CipherError) << c.what;
    EXPECT_FALSE(StringCipher::TryDecrypt(c.text, c.pass)) << c.what;
  }
  EXPECT_THROW(StringCipher::Encrypt("x", ""), CipherError);
  EXPECT_FALSE(StringCipher::TryEncrypt("x", ""));
}

TEST(StringCipher, DrawsFreshEntropy) {
  auto a = StringCipher::Generate256BitsOfRandomEntropy();
  auto b = StringCipher::Generate256BitsOfRandomEntropy();
  EXPECT_NE(a, b);
}
