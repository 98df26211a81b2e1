/*
 * Builds the server calls for configuration, sign-in, provider linking, sign-out and the e-mail
 * steps, and turns replies into AuthenticationResponse records. GET calls carry their values
 * escaped in the query, while the e-mail calls send a JSON body through Post. The configuration
 * fetch and both sign-ins report the stored settings and notification versions, then run
 * ApplyReply before the callback, so the callback already sees the new state. The remaining calls
 * hand the record on and leave settings and notifications untouched.
 */
#include "network/client/AuthenticationHTTPService.h"

#include "network/client/GameNotificationManager.h"
#include "network/client/GameSettings.h"
#include "network/client/PushTokenStore.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/ReplyRecords.h"

namespace network {

namespace {

// Starts with an ampersand, as VersionPair does, so it can only follow a query that already has
// its question mark and first pair.
std::string GameQuery() { return "&gameId=" + BaseHTTPService::EscapeQueryValue(QuosaGamesConstants::GAME_ID); }

}  // namespace

std::string AuthenticationHTTPService::VersionPair() {
  return "&gameSettingsVersion=" + std::to_string(GameSettings::getSavedVersion()) +
         "&notificationsVersion=" + std::to_string(GameNotificationManager::GetNotificationsVersion());
}

void AuthenticationHTTPService::ApplyReply(const wire::AuthenticationResponse& reply, bool settingsOnlyOnSuccess) {
  // Sent settings count on a success, and on a failure only when settingsOnlyOnSuccess is false. A
  // refused sign-in that carries settings therefore applies them, while a failed configuration
  // fetch with the same content falls back to Defaults.
  bool useSent = reply.gameSettings && (reply.Succeeded || !settingsOnlyOnSuccess);
  GameSettings::Initialize(useSent ? GameSettings::FromServer(*reply.gameSettings) : GameSettings::Defaults());
  // Notifications need a success in both modes. Without one, or without data, InitWithoutUpdate
  // runs instead, so one of the two is called for every reply.
  if (reply.Succeeded && reply.NotificationsData)
    GameNotificationManager::UpdateNotifications(*reply.NotificationsData);
  else
    GameNotificationManager::InitWithoutUpdate();
}

void AuthenticationHTTPService::FetchServerConfig(std::function<void()> completionCallback) {
  std::string endpoint = std::string(serverStatusEndpoint) + "?gameId=" +
                         EscapeQueryValue(QuosaGamesConstants::GAME_ID) + VersionPair();
  Get(std::move(endpoint), [callback = std::move(completionCallback)](const ServiceReply& reply) {
    ApplyReply(ToCodedResponse<wire::AuthenticationResponse>(reply), true);
    if (callback) callback();
  });
}

void AuthenticationHTTPService::SignInWithProvider(const std::string& provider, const std::string& token,
                                                   ResponseHandler resultHandler) {
  std::string endpoint = std::string(loginWithProviderEndpoint) + "?provider=" + EscapeQueryValue(provider) +
                         "&token=" + EscapeQueryValue(token);
  // Without a stored push token the pair is left out entirely rather than sent with an empty
  // value.
  if (auto push = PushTokenStore::Get()) endpoint += "&notificationToken=" + EscapeQueryValue(*push);
  endpoint += GameQuery() + VersionPair();
  Get(std::move(endpoint), [handler = std::move(resultHandler)](const ServiceReply& reply) {
    wire::AuthenticationResponse record = ToCodedResponse<wire::AuthenticationResponse>(reply);
    ApplyReply(record, false);
    if (handler) handler(record);
  });
}

void AuthenticationHTTPService::SignInWithEmail(const std::string& email, const std::string& passwordBase64,
                                                bool isSignUp, ResponseHandler resultHandler) {
  wire::EmailLoginData body;
  body.email = email;
  body.password = passwordBase64;
  body.notificationToken = PushTokenStore::Get();
  body.gameId = std::string(QuosaGamesConstants::GAME_ID);
  body.gameSettingsVersion = GameSettings::getSavedVersion();
  body.notificationsVersion = GameNotificationManager::GetNotificationsVersion();
  // Sign-up and sign-in send the same body and differ only in the endpoint. The versions travel as
  // fields of that body here, not in the query.
  Post(isSignUp ? signUpWithEmailEndpoint : loginWithEmailEndpoint, ToJson(body),
       [handler = std::move(resultHandler)](const ServiceReply& reply) {
         wire::AuthenticationResponse record = ToCodedResponse<wire::AuthenticationResponse>(reply);
         ApplyReply(record, false);
         if (handler) handler(record);
       });
}

void AuthenticationHTTPService::LinkProvider(const std::string& provider, const std::string& token,
                                             ResponseHandler resultHandler) {
  std::string endpoint = std::string(linkProviderEndpointEndpoint) + "?provider=" + EscapeQueryValue(provider) +
                         "&token=" + EscapeQueryValue(token);
  // No ApplyReply here: linking sends no versions and changes no settings, even if the reply
  // carries some.
  Get(std::move(endpoint), [handler = std::move(resultHandler)](const ServiceReply& reply) {
    if (handler) handler(ToCodedResponse<wire::AuthenticationResponse>(reply));
  });
}

// Shared by the password reset, the verification request and the verification itself, which differ
// only in endpoint and JSON. With an empty handler the reply is dropped without being turned into
// a record.
void AuthenticationHTTPService::PostRecord(const char* endpoint, std::string json, ResponseHandler resultHandler) {
  Post(endpoint, std::move(json), [handler = std::move(resultHandler)](const ServiceReply& reply) {
    if (handler) handler(ToCodedResponse<wire::AuthenticationResponse>(reply));
  });
}

void AuthenticationHTTPService::RequestPasswordReset(const std::string& email, ResponseHandler resultHandler) {
  PostRecord(requestPasswordResetEndpoint, ToJson(wire::EmailData{email}), std::move(resultHandler));
}

void AuthenticationHTTPService::RequestEmailVerification(const std::string& email, ResponseHandler resultHandler) {
  PostRecord(requestEmailVerificationEndpoint, ToJson(wire::EmailData{email}), std::move(resultHandler));
}

void AuthenticationHTTPService::VerifyEmailAccount(const std::string& email, const std::string& verificationCode,
                                                   ResponseHandler resultHandler) {
  PostRecord(verifyEmailAccountEndpoint, ToJson(wire::VerifyEmailAccountData{email, verificationCode}),
             std::move(resultHandler));
}

void AuthenticationHTTPService::SignOut(ResponseHandler resultHandler) {
  // Passes on the server's answer only; nothing stored on the device is cleared here.
  Get(signOutEndpoint, [handler = std::move(resultHandler)](const ServiceReply& reply) {
    if (handler) handler(ToCodedResponse<wire::AuthenticationResponse>(reply));
  });
}

}  // namespace network
