/*
 * Both directions share one routine that checks sizes, then runs init, update and final on an
 * OpenSSL context freed on every exit, and gives nothing rather than partial output when a step
 * fails.
 */
#include "engine/crypto/Aes.h"

#include <openssl/evp.h>

#include <limits>
#include <memory>

namespace engine {

namespace {

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

std::optional<Bytes> Run(bool encrypt, ByteView key, ByteView iv, ByteView input) {
  if (key.size() != kAes128KeySize || iv.size() != kAesBlockSize) return std::nullopt;
  // OpenSSL takes lengths as int, and the fill can add a whole block.
  if (input.size() > static_cast<size_t>(std::numeric_limits<int>::max()) - kAesBlockSize) return std::nullopt;
  // Filled text has at least one block, while encryption accepts empty input and gives 16 bytes.
  if (!encrypt && (input.empty() || input.size() % kAesBlockSize != 0)) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // PKCS#7 fill is OpenSSL's default for block ciphers.
  Bytes out(input.size() + kAesBlockSize);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1)
    return std::nullopt;
  int tail = 0;
  // Encrypting 20 bytes writes 16 in the update and 16 here; when decrypting, a bad fill is found
  // here.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(written) + static_cast<size_t>(tail));
  return out;
}

}  // namespace

std::optional<Bytes> Aes128CbcEncrypt(ByteView key, ByteView iv, ByteView plain) { return Run(true, key, iv, plain); }

std::optional<Bytes> Aes128CbcDecrypt(ByteView key, ByteView iv, ByteView cipher) {
  return Run(false, key, iv, cipher);
}

}  // namespace engine
