/*
 * Builds a token by dumping the claims to JSON text, computing a MAC over those bytes and encoding
 * both halves for use in URLs. It also makes up ids for new accounts.
 */
#include "sdk/signin/SignInTokens.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/crypto/Base64.h"
#include "engine/crypto/Kdf.h"
#include "engine/crypto/SecureRandom.h"

namespace sdk {

namespace {
// Swaps the two characters that URLs reserve and drops the padding: the bytes FB FF encode as
// "+/8=" and come out as "-_8".
std::string Base64Url(engine::ByteView bytes) {
  std::string text = engine::Base64Encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return text;
}
}  // namespace

std::string MintSignInToken(const std::string& issuer, const SignInIdentity& identity, const std::string& audience,
                            engine::UtcTime expiresAt, const std::string& key) {
  nlohmann::json payload = {{"iss", issuer}, {"sub", identity.subject}};
  if (identity.email) payload["email"] = *identity.email;
  payload["aud"] = audience;
  payload["exp"] = std::chrono::duration_cast<std::chrono::seconds>(expiresAt.time_since_epoch()).count();
  // Dumped once and used for both halves, so the MAC covers exactly the bytes that are sent.
  const std::string text = payload.dump();
  auto mac = engine::HmacSha256(engine::AsBytes(key), engine::AsBytes(text));
  return Base64Url(engine::AsBytes(text)) + "." + Base64Url(mac);
}

std::string NewSubject() {
  std::string id;
  auto bytes = engine::SecureRandomBytes(12);
  if (!bytes) return "1" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  id.push_back('1');
  // Each byte gives one digit, its remainder by 10, so 237 becomes '7'.
  for (auto b : *bytes) id += static_cast<char>('0' + static_cast<unsigned>(b) % 10);
  return id;
}

}  // namespace sdk
