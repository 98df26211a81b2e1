/*
 * Checks the crypto helpers against published test vectors, then against input they must refuse.
 * Failure is reported as an empty optional, so the tests dereference a result only where success
 * is expected. Certificates have no fixed vector, as their keys are new each time; instead OpenSSL
 * itself verifies the issued certificate against a chosen authority and address.
 */
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Certificates.h"
#include "engine/crypto/Kdf.h"
#include "engine/crypto/SecureRandom.h"

using namespace engine;

namespace {

// Reads two digits per byte. An odd last digit is dropped, and a pair that doesn't start with a
// hex digit makes std::stoi throw.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

}  // namespace

TEST(CryptoBase64, EncodesTheStandardVectors) {
  struct Case { const char* plain; const char* encoded; };
  for (Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg=="},
                 Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(Base64Encode(AsBytes(c.plain)), c.encoded);
    auto back = Base64Decode(c.encoded);
    ASSERT_TRUE(back) << c.encoded;
    EXPECT_EQ(BytesToString(*back), c.plain);
  }
  // All 256 byte values, so zero bytes and those above 127 are covered too.
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(*Base64Decode(Base64Encode(all)), all);
  // These bytes use the last two symbols of the alphabet, which shows it is the standard one with
  // + and / rather than the URL form.
  EXPECT_EQ(Base64Encode(Bytes{0xfb, 0xff}), "+/8=");
}

TEST(CryptoBase64, RefusesEverythingButTheCanonicalForm) {
  // Beyond wrong padding, spaces and the URL alphabet, this includes leftover bits. "Zg==" ends in
  // four unused zero bits, but in "Zh==" one of them is set, so two texts would otherwise decode
  // to the same byte.
  for (const char* bad : {"Zg", "Zg=", "Zg===", "Z===", "Zm9v\n", " Zm9v", "Zm 9v", "Zm9v====", "Zh==", "Zm9=",
                          "Zm-v", "Zm_v", "=Zm9", "Zg==Zg==", "Zm9v\r\n", "****"}) {
    EXPECT_FALSE(Base64Decode(bad)) << bad;
  }
}

TEST(CryptoAes, MatchesTheNistCbcVector) {
  // SP 800-38A F.2.1, two blocks; OpenSSL adds one block of PKCS#7 fill.
  Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
  Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  auto cipher = Aes128CbcEncrypt(key, iv, plain);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 48u);
  // Only the first 32 bytes are in the published vector; the last 16 are the encrypted fill.
  EXPECT_EQ(ToHex(ByteView(*cipher).first(32)), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  EXPECT_EQ(*Aes128CbcDecrypt(key, iv, *cipher), plain);
}

TEST(CryptoAes, RefusesBadSizesAndBadFill) {
  Bytes key(16, 1), iv(16, 2);
  EXPECT_FALSE(Aes128CbcEncrypt(Bytes(15), iv, AsBytes("x")));
  EXPECT_FALSE(Aes128CbcEncrypt(key, Bytes(8), AsBytes("x")));
  // Ciphertext is a whole number of 16-byte blocks and at least one, so both 0 and 17 bytes are
  // refused.
  EXPECT_FALSE(Aes128CbcDecrypt(key, iv, Bytes{}));
  EXPECT_FALSE(Aes128CbcDecrypt(key, iv, Bytes(17)));
  auto cipher = *Aes128CbcEncrypt(key, iv, AsBytes("hello"));
  Bytes otherKey(16, 9);
  // A wrong key almost always breaks the fill check; this pair is known to.
  EXPECT_FALSE(Aes128CbcDecrypt(otherKey, iv, cipher));
  EXPECT_EQ(BytesToString(*Aes128CbcDecrypt(key, iv, cipher)), "hello");
  // Empty plaintext is valid and becomes one block made up of fill alone.
  EXPECT_EQ(Aes128CbcEncrypt(key, iv, Bytes{})->size(), 16u);
}

TEST(CryptoPbkdf2, MatchesRfc6070) {
  struct Case { const char* password; const char* salt; int iterations; const char* hex; };
  for (Case c : {Case{"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
                 Case{"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
                 Case{"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"}}) {
    auto key = Pbkdf2HmacSha1(AsBytes(c.password), AsBytes(c.salt), c.iterations, 20);
    ASSERT_TRUE(key);
    EXPECT_EQ(ToHex(*key), c.hex) << c.iterations;
  }
  // A shorter key is the start of the longer one: these are the first 16 of the 20 bytes above for
  // two iterations.
  EXPECT_EQ(ToHex(*Pbkdf2HmacSha1(AsBytes("password"), AsBytes("salt"), 2, 16)), "eaf6063066eac373e8e9208159e7c5bf");
  // Zero iterations and a zero key length are refused rather than giving an empty key.
  EXPECT_FALSE(Pbkdf2HmacSha1(AsBytes("p"), AsBytes("s"), 0, 16));
  EXPECT_FALSE(Pbkdf2HmacSha1(AsBytes("p"), AsBytes("s"), 1, 0));
}

TEST(CryptoHmac, MatchesRfc4231) {
  Bytes key1(20, 0x0b);
  EXPECT_EQ(ToHex(HmacSha256(key1, AsBytes("Hi There"))),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(ToHex(HmacSha256(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // An empty key and message are valid and still give a full 32-byte result.
  EXPECT_EQ(ToHex(HmacSha256({}, {})), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(CryptoRandom, GivesFreshBytes) {
  auto a = SecureRandomBytes(32), b = SecureRandomBytes(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  // Two equal draws of 32 random bytes are too unlikely to make this check flaky.
  EXPECT_NE(*a, *b);
  // Asking for no bytes succeeds with an empty result, which differs from a failure.
  EXPECT_TRUE(SecureRandomBytes(0)->empty());
}

namespace {

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
// The BIO reads straight from the string without copying it, so the string must stay alive until
// the BIO is freed. The parsed certificate is independent of both. Text that isn't a certificate
// gives a null pointer, which callers must check.
std::unique_ptr<X509, X509Free> ParseCert(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return std::unique_ptr<X509, X509Free>(x);
}

// Verifies leaf against ca as a TLS server certificate for the IP address.
bool VerifiesFor(const std::string& caPem, const std::string& leafPem, const char* ip) {
  auto ca = ParseCert(caPem), leaf = ParseCert(leafPem);
  if (!ca || !leaf) return false;
  X509_STORE* store = X509_STORE_new();
  // The store takes its own reference, so the smart pointer can still free the certificate.
  X509_STORE_add_cert(store, ca.get());
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  X509_STORE_CTX_init(ctx, store, leaf.get(), nullptr);
  // Borrowed from the context, which frees it. The address and purpose must be set before
  // verification to have an effect.
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
  X509_VERIFY_PARAM_set1_ip_asc(param, ip);
  X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
  // Only 1 means verified; errors may also be negative, so a plain truth test would accept them.
  bool ok = X509_verify_cert(ctx) == 1;
  // The context uses the store, so it is freed first.
  X509_STORE_CTX_free(ctx);
  X509_STORE_free(store);
  return ok;
}

}  // namespace

TEST(CryptoCertificates, IssueAServerCertificateThatVerifiesOnlyUnderItsCa) {
  auto ca = CreateCertificateAuthority({"Test CA", 30, {}, {}});
  auto other = CreateCertificateAuthority({"Other CA", 30, {}, {}});
  ASSERT_TRUE(ca && other);
  // The same certificate is tried three ways below: right authority and address, wrong address,
  // wrong authority. Each refusal thus has a single cause.
  auto server = IssueServerCertificate(*ca, {"127.0.0.1", 30, {"127.0.0.1"}, {"localhost"}});
  ASSERT_TRUE(server);
  EXPECT_NE(server->privateKeyPem.find("BEGIN PRIVATE KEY"), std::string::npos);
  EXPECT_TRUE(VerifiesFor(ca->certificatePem, server->certificatePem, "127.0.0.1"));
  EXPECT_FALSE(VerifiesFor(ca->certificatePem, server->certificatePem, "127.0.0.2"));
  EXPECT_FALSE(VerifiesFor(other->certificatePem, server->certificatePem, "127.0.0.1"));
  // A server certificate without an address or host name is refused, as is one from an authority
  // whose PEM can't be read.
  EXPECT_FALSE(IssueServerCertificate(*ca, {"nameless", 30, {}, {}}));
  EXPECT_FALSE(IssueServerCertificate({"junk", "junk"}, {"x", 30, {"127.0.0.1"}, {}}));
}
