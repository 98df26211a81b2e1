/*
 * Makes and checks compact signed tokens with a JSON payload. Issue signs the serialised claims;
 * Verify goes from cheap checks of form to the signature, then to the JSON and last to the claims'
 * values, stopping at the first failure. A TokenCheck starts out as Malformed, so the bare early
 * returns report that, while the other outcomes are set explicitly.
 */
#include "server/SignInToken.h"

#include <openssl/crypto.h>

#include <nlohmann/json.hpp>

#include "engine/crypto/Kdf.h"
#include "server/Base64Url.h"

namespace server {

const char* TokenProblemName(TokenProblem problem) {
  switch (problem) {
    case TokenProblem::None: return "none";
    case TokenProblem::Malformed: return "malformed";
    case TokenProblem::BadSignature: return "bad signature";
    case TokenProblem::WrongIssuer: return "wrong issuer";
    case TokenProblem::WrongAudience: return "wrong audience";
    case TokenProblem::Expired: return "expired";
    case TokenProblem::NoKey: return "no key configured";
  }
  return "unknown";
}

std::string SignInToken::Issue(const SignInClaims& claims, std::string_view key) {
  nlohmann::json payload = {{"iss", claims.issuer}, {"sub", claims.subject}};
  if (claims.email) payload["email"] = *claims.email;
  payload["aud"] = claims.audience;
  payload["exp"] = claims.expiresAt;
  std::string text = payload.dump();
  // The MAC covers the JSON bytes themselves, not their Base64 text. Verify hashes the decoded
  // bytes as received, so the order of the JSON fields never matters to it.
  auto mac = engine::HmacSha256(engine::AsBytes(key), engine::AsBytes(text));
  return Base64UrlEncode(engine::AsBytes(text)) + "." + Base64UrlEncode(mac);
}

TokenCheck SignInToken::Verify(std::string_view token, std::string_view provider, std::string_view audience,
                               std::string_view key, std::chrono::system_clock::time_point now) {
  TokenCheck check;
  if (key.empty()) {
    check.problem = TokenProblem::NoKey;
    return check;
  }
  if (token.empty() || token.size() > kMaxLength) return check;
  size_t dot = token.find('.');
  // Exactly one dot is accepted: "a.b" goes on, "ab" and "a.b.c" are malformed.
  if (dot == std::string_view::npos || token.find('.', dot + 1) != std::string_view::npos) return check;
  auto payloadBytes = Base64UrlDecode(token.substr(0, dot));
  auto signature = Base64UrlDecode(token.substr(dot + 1));
  if (!payloadBytes || !signature || payloadBytes->empty()) return check;
  auto expected = engine::HmacSha256(engine::AsBytes(key), *payloadBytes);
  // The sizes are compared first because CRYPTO_memcmp reads the full expected length from both
  // buffers. Its running time does not tell how many leading bytes matched.
  if (signature->size() != expected.size() || CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
    check.problem = TokenProblem::BadSignature;
    return check;
  }

  // The last argument turns exceptions off, so broken JSON comes back as a discarded value.
  auto payload = nlohmann::json::parse(payloadBytes->begin(), payloadBytes->end(), nullptr, false);
  if (payload.is_discarded() || !payload.is_object()) return check;
  auto text = [&](const char* name) -> const std::string* {
    auto it = payload.find(name);
    return it != payload.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* iss = text("iss");
  const std::string* sub = text("sub");
  const std::string* aud = text("aud");
  auto exp = payload.find("exp");
  if (!iss || !sub || sub->empty() || !aud || exp == payload.end() || !exp->is_number_integer()) return check;
  // The JSON library holds non-negative integers as unsigned; one above INT64_MAX would turn
  // negative when read as int64 below.
  if (exp->is_number_unsigned() && exp->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return check;
  auto emailIt = payload.find("email");
  if (emailIt != payload.end() && !emailIt->is_null() && !emailIt->is_string()) return check;

  check.claims.issuer = *iss;
  check.claims.subject = *sub;
  if (emailIt != payload.end() && emailIt->is_string() && !emailIt->get<std::string>().empty())
    check.claims.email = emailIt->get<std::string>();
  check.claims.audience = *aud;
  check.claims.expiresAt = exp->get<std::int64_t>();

  std::int64_t nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // The claims are already filled here, so a caller must go by problem before using them. An empty
  // expected audience matches nothing, not even an empty "aud". Expiry is strict in whole seconds:
  // with "exp" 1000, a clock at 999.9 s still passes and one at 1000 s does not.
  if (*iss != provider)
    check.problem = TokenProblem::WrongIssuer;
  else if (*aud != audience || audience.empty())
    check.problem = TokenProblem::WrongAudience;
  else if (check.claims.expiresAt <= nowSeconds)
    check.problem = TokenProblem::Expired;
  else
    check.problem = TokenProblem::None;
  return check;
}

}  // namespace server
