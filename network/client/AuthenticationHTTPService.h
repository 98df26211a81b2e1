// The web API client of the configuration fetch, sign-in by e-mail, Google or Facebook,
// sign-up, provider linking, sign-out and the e-mail reset and verification calls. The
// configuration fetch and the sign-ins apply the server settings and then the notifications
// that come with the reply, both before their callback. Every callback runs exactly once, with
// a failure record for any reply that cannot be read.
#pragma once
#include <functional>
#include <string>

#include "wire/AuthRecords.h"
#include "network/client/BaseHTTPService.h"

namespace network {

class AuthenticationHTTPService : public BaseHTTPService {
 public:
  using ResponseHandler = std::function<void(const wire::AuthenticationResponse&)>;

  static constexpr const char* loginWithProviderEndpoint = "api/auth/login";
  static constexpr const char* loginWithEmailEndpoint = "api/auth/loginEmail";
  static constexpr const char* signUpWithEmailEndpoint = "api/auth/createAccountWithEmail";
  static constexpr const char* linkProviderEndpointEndpoint = "api/auth/linkProvider";
  static constexpr const char* requestPasswordResetEndpoint = "api/auth/requestPasswordReset";
  static constexpr const char* requestEmailVerificationEndpoint = "api/auth/requestEmailVerification";
  static constexpr const char* verifyEmailAccountEndpoint = "api/auth/verifyAccount";
  static constexpr const char* serverStatusEndpoint = "api/ServerStatus/status";
  static constexpr const char* signOutEndpoint = "api/auth/signout";

  using BaseHTTPService::BaseHTTPService;

  void FetchServerConfig(std::function<void()> completionCallback);
  void SignInWithProvider(const std::string& provider, const std::string& token, ResponseHandler resultHandler);
  void SignInWithEmail(const std::string& email, const std::string& passwordBase64, bool isSignUp,
                       ResponseHandler resultHandler);
  void LinkProvider(const std::string& provider, const std::string& token, ResponseHandler resultHandler);
  void RequestPasswordReset(const std::string& email, ResponseHandler resultHandler);
  void RequestEmailVerification(const std::string& email, ResponseHandler resultHandler);
  void VerifyEmailAccount(const std::string& email, const std::string& verificationCode, ResponseHandler resultHandler);
  void SignOut(ResponseHandler resultHandler);

  // The query text "&gameSettingsVersion=" and "&notificationsVersion=" with the stored versions.
  static std::string VersionPair();
  // The settings, then the notifications, of a configuration (settingsOnlyOnSuccess) or
  // sign-in reply.
  static void ApplyReply(const wire::AuthenticationResponse& reply, bool settingsOnlyOnSuccess);

 private:
  void PostRecord(const char* endpoint, std::string json, ResponseHandler resultHandler);
};

}  // namespace network
