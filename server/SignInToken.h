// Sign-in tokens of the simulated Google and Facebook SDKs:
//   base64url(payload JSON) "." base64url(HMAC-SHA256(key, payload bytes))
// with the payload {"iss": "google" | "facebook", "sub", "email" (may be absent), "aud",
// "exp" (Unix seconds)}. The key is a deployment setting shared by the SDK stand-ins and
// the server; "aud" is the Google web client id or the Facebook app id.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct SignInClaims {
  std::string issuer;   // "google" or "facebook"
  std::string subject;  // the provider's account id
  std::optional<std::string> email;
  std::string audience;
  std::int64_t expiresAt = 0;  // Unix seconds
};

enum class TokenProblem { None, Malformed, BadSignature, WrongIssuer, WrongAudience, Expired, NoKey };

const char* TokenProblemName(TokenProblem problem);

struct TokenCheck {
  TokenProblem problem = TokenProblem::Malformed;
  SignInClaims claims;  // only when problem is None
  bool Ok() const { return problem == TokenProblem::None; }
};

class SignInToken {
 public:
  static constexpr size_t kMaxLength = 4096;

  static std::string Issue(const SignInClaims& claims, std::string_view key);
  // Checks the signature first (nothing of an unsigned payload is trusted), then that the
  // issuer is the provider asked for, the audience the expected one, and that "exp" lies
  // after now. An empty key refuses every token.
  static TokenCheck Verify(std::string_view token, std::string_view provider, std::string_view audience,
                           std::string_view key, std::chrono::system_clock::time_point now);
};

}  // namespace server
