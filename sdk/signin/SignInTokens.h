// The tokens the sign-in stand-ins hand out in place of a provider's:
//   base64url(payload JSON) "." base64url(HMAC-SHA256(key, payload bytes))
// with {"iss", "sub", "email" (absent for an account without one), "aud", "exp" (Unix
// seconds)}, the form the stand-in server checks. The key is the deployment's, shared with the
// server.
#pragma once
#include <optional>
#include <string>

#include "engine/Clock.h"

namespace sdk {

struct SignInIdentity {
  std::string subject;               // the provider's account id
  std::optional<std::string> email;  // none: the account has no e-mail address
};

std::string MintSignInToken(const std::string& issuer, const SignInIdentity& identity, const std::string& audience,
                            engine::UtcTime expiresAt, const std::string& key);

// A fresh provider account id (secure random digits).
std::string NewSubject();

}  // namespace sdk
