// The e-mail side of signing in: checks what the user typed before any request, calls the
// e-mail endpoints, remembers the credentials that the next start's silent sign-in needs, and
// keeps the 5-minute resend locks of password-reset and verification requests. Every result
// comes through the callback, exactly once; nothing is thrown after construction. Main thread
// only.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "network/client/AuthenticationHTTPService.h"

namespace network {

class EmailAuthManager {
 public:
  using Reply = std::function<void(const wire::AuthenticationResponse&)>;
  using OptionalReply = std::function<void(const std::optional<wire::AuthenticationResponse>&)>;

  static constexpr int REQUEST_DELAY_MINUTES = 5;

  // Throws std::invalid_argument "AuthService cannot be null" without a service.
  explicit EmailAuthManager(AuthenticationHTTPService* authService);

  void SignUpWithEmail(const std::string& email, const std::string& password, const std::string& passwordRepeat,
                       Reply callback);
  void SignInWithEmail(const std::string& email, const std::string& password, Reply callback);
  // No reply (and no request) without remembered credentials.
  void SignInWithEmailSilently(OptionalReply callback);
  void RequestResetPassword(const std::string& email, Reply callback);
  void RequestEmailVerification(const std::string& email, Reply callback);
  void VerifyEmailAccount(const std::string& email, const std::string& verificationCode, Reply callback);
  void SignOutFromEmail(std::function<void(bool)> callback);

  int getSecondsUntilPasswordReset() const;
  int getSecondsUntilEmailVerification() const;
  bool CanRequestPasswordReset() const;
  bool CanRequestEmailVerification() const;
  int GetSecondsToNextPasswordReset() const;

 private:
  void mailSignIn(const std::string& email, const std::string& password, bool isSignUp, Reply callback);
  int getSecondsUntil(const char* key) const;
  static void setTimestamp(const char* key);
  static wire::UtcDateTime getTimestamp(const char* key);

  AuthenticationHTTPService* _authHTTPService;
};

}  // namespace network
