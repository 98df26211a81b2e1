/*
 * Screens e-mail, password and code input on the device, hands what passes to the HTTP service,
 * and updates local state from the reply before the caller hears of it. Typed sign-in and sign-up
 * share one path, which stores the credentials after a success; the silent sign-in reads them back
 * and, when the server rejects them, clears them together with the saved account. Password-reset
 * and verification requests each depend on an enciphered time in the preference store, read before
 * a request and written after a successful reply.
 */
#include "network/client/EmailAuthManager.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/crypto/Base64.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/LocalAccountData.h"
#include "network/client/TimeUtils.h"
#include "network/client/UserController.h"
#include "wire/StringUtils.h"

namespace network {

namespace Keys = EncryptedSaveKeys;

namespace {

using wire::AuthenticationResponse;

// The device's own refusals answer at once, before any request; still through the callback.
void Answer(const EmailAuthManager::Reply& callback, const char* code) {
  if (callback) callback(AuthenticationResponse::ErrorResponse(code));
}

// Whether the reply's account is the one that is (or is about to be) the saved account: a
// reply for another e-mail than the saved one is ignored by the account store, so its
// credentials must not stay for the next silent sign-in.
bool BecomesSavedAccount(const AuthenticationResponse& reply) {
  // A reply without a user or an e-mail cannot be matched to an account, so it counts as not
  // saved.
  if (!reply.User || !reply.User->Email) return false;
  auto saved = AccountManager::fetchLocalAccountData();
  // With no saved account, a reply that has an e-mail passes; a saved account that has no e-mail
  // matches nothing.
  return !saved || (saved->Email && wire::EqualsIgnoreAsciiCase(*saved->Email, *reply.User->Email));
}

}  // namespace

// The service is kept as a bare pointer and is not owned here, so it must outlive the use of this
// object.
EmailAuthManager::EmailAuthManager(AuthenticationHTTPService* authService) : _authHTTPService(authService) {
  if (!authService) throw std::invalid_argument("AuthService cannot be null");
}

void EmailAuthManager::mailSignIn(const std::string& email, const std::string& password, bool isSignUp,
                                  Reply callback) {
  // Only the request carries the Base64 form. The password is stored as typed, because the silent
  // sign-in encodes it again; storing the encoded form would encode it twice.
  const std::string encoded = engine::Base64Encode(engine::AsBytes(password));
  // The lambda holds its own copies of the e-mail, password and callback and does not capture
  // this, so handling the reply does not touch the manager.
  _authHTTPService->SignInWithEmail(email, encoded, isSignUp,
                                    [email, password, callback = std::move(callback)](const AuthenticationResponse& reply) {
                                      if (reply.Succeeded) {
                                        // Stored before the callback runs, so a caller that reacts
                                        // to the success already finds the credentials in place.
                                        if (BecomesSavedAccount(reply)) LocalAccountStore::Save({email, password});
                                        else engine::Log::Warning("A sign-in reply for another account than the saved one; its credentials are not remembered");
                                      }
                                      if (callback) callback(reply);
                                    });
}

void EmailAuthManager::SignUpWithEmail(const std::string& email, const std::string& password,
                                       const std::string& passwordRepeat, Reply callback) {
  // The first failing check decides the code: a malformed e-mail with two differing passwords
  // answers INVALID_EMAIL alone.
  if (!wire::StringUtils::IsValidEmail(email)) return Answer(callback, "INVALID_EMAIL");
  if (!wire::StringUtils::isValidPassword(password)) return Answer(callback, "INVALID_PASSWORD");
  if (password != passwordRepeat) return Answer(callback, "INVALID_REPEAT_PASSWORD");
  mailSignIn(email, password, true, std::move(callback));
}

// Makes the sign-up checks except the repeated password, then takes the same path with the sign-up
// flag off.
void EmailAuthManager::SignInWithEmail(const std::string& email, const std::string& password, Reply callback) {
  if (!wire::StringUtils::IsValidEmail(email)) return Answer(callback, "INVALID_EMAIL");
  if (!wire::StringUtils::isValidPassword(password)) return Answer(callback, "INVALID_PASSWORD");
  mailSignIn(email, password, false, std::move(callback));
}

void EmailAuthManager::SignInWithEmailSilently(OptionalReply callback) {
  auto stored = LocalAccountStore::Fetch();
  // Both parts must be present and non-empty. The empty optional tells the caller that nothing was
  // tried, whereas a failed attempt arrives as a reply.
  if (!stored || !stored->email || stored->email->empty() || !stored->password || stored->password->empty()) {
    if (callback) callback(std::nullopt);
    return;
  }
  const std::string encoded = engine::Base64Encode(engine::AsBytes(*stored->password));
  _authHTTPService->SignInWithEmail(*stored->email, encoded, false,
                                    [callback = std::move(callback)](const AuthenticationResponse& reply) {
                                      // A missing message becomes empty text, which matches none
                                      // of the codes below.
                                      const std::string code = reply.ErrorMessage.value_or(std::string());
                                      // Only these four codes sign the device out. Another
                                      // failure, such as NETWORK_ERROR, leaves credentials and
                                      // account alone, so a start without a connection does not
                                      // cost the player the sign-in.
                                      if (!reply.Succeeded && (code == "INVALID_EMAIL" || code == "INVALID_PASSWORD" ||
                                                               code == "WRONG_PASSWORD" || code == "USER_DOES_NOT_EXIST")) {
                                        engine::Log::Warning("The remembered e-mail sign-in was refused (" + code +
                                                             "); the device signs out");
                                        LocalAccountStore::Delete();
                                        // The account's waiting points go to the outbox, not with the account.
                                        UserController::MoveAccountPointsToOutbox();
                                        // Must stay after the move above, which needs the
                                        // account's points while they are still there.
                                        AccountManager::RemoveAccount();
                                      }
                                      // The refusal is passed on too, after the clean-up, so the
                                      // caller acts on the signed-out state.
                                      if (callback) callback(reply);
                                    });
}

void EmailAuthManager::RequestResetPassword(const std::string& email, Reply callback) {
  if (!wire::StringUtils::IsValidEmail(email)) return Answer(callback, "INVALID_EMAIL");
  // Tested after the e-mail, so a malformed one answers INVALID_EMAIL even while the wait is
  // running.
  if (!CanRequestPasswordReset()) return Answer(callback, "CANNOT_REQUEST_RESET_YET");
  _authHTTPService->RequestPasswordReset(email, [callback = std::move(callback)](const AuthenticationResponse& reply) {
    // The wait starts with the successful reply, not with the request. A failed request leaves the
    // earlier time as it was, so it adds no new wait.
    if (reply.Succeeded) setTimestamp(Keys::ResetPassword);
    if (callback) callback(reply);
  });
}

void EmailAuthManager::RequestEmailVerification(const std::string& email, Reply callback) {
  if (!wire::StringUtils::IsValidEmail(email)) return Answer(callback, "INVALID_EMAIL");
  // This wait has its own key, so a password reset does not hold back a verification request, nor
  // the reverse.
  if (!CanRequestEmailVerification()) return Answer(callback, "CANNOT_REQUEST_VERIFICATION_YET");
  _authHTTPService->RequestEmailVerification(email, [callback = std::move(callback)](const AuthenticationResponse& reply) {
    if (reply.Succeeded) setTimestamp(Keys::VerifyEmail);
    if (callback) callback(reply);
  });
}

void EmailAuthManager::VerifyEmailAccount(const std::string& email, const std::string& verificationCode, Reply callback) {
  // The code is checked before the e-mail, so when both are bad the answer is INVALID_CODE.
  if (!wire::StringUtils::IsValidVerificationCode(verificationCode)) return Answer(callback, "INVALID_CODE");
  if (!wire::StringUtils::IsValidEmail(email)) return Answer(callback, "INVALID_EMAIL");
  _authHTTPService->VerifyEmailAccount(email, verificationCode, std::move(callback));
}

void EmailAuthManager::SignOutFromEmail(std::function<void(bool)> callback) {
  // Without stored credentials no request is sent and the caller gets false, the same value as for
  // a failed sign-out.
  if (!LocalAccountStore::Has()) {
    if (callback) callback(false);
    return;
  }
  _authHTTPService->SignOut([callback = std::move(callback)](const AuthenticationResponse& reply) {
    bool signedOut = reply.Succeeded;
    // Deleted only after the server agrees; a failed sign-out keeps the credentials, and the
    // silent sign-in can still use them.
    if (signedOut) LocalAccountStore::Delete();
    if (callback) callback(signedOut);
  });
}

wire::UtcDateTime EmailAuthManager::getTimestamp(const char* key) {
  // An absent or unreadable time comes back as a default-built UtcDateTime, not as an error.
  return EncryptedSave::secureFetch<wire::UtcDateTime>(key, wire::UtcDateTime());
}

void EmailAuthManager::setTimestamp(const char* key) {
  if (!EncryptedSave::secureSave(key, TimeUtils::GetCurrentTime()))
    engine::Log::Error(std::string("The time of the request \"") + key + "\" could not be stored");
}

int EmailAuthManager::getSecondsUntil(const char* key) const {
  // The stored time plus the delay is the moment the wait ends: a request stored at 10:00:00 is
  // free again at 10:05:00, so at 10:03:00 there are 120 seconds left.
  return TimeUtils::secondsUntil(getTimestamp(key).PlusMinutes(REQUEST_DELAY_MINUTES));
}

int EmailAuthManager::getSecondsUntilPasswordReset() const { return getSecondsUntil(Keys::ResetPassword); }
int EmailAuthManager::getSecondsUntilEmailVerification() const { return getSecondsUntil(Keys::VerifyEmail); }
// Reads the store on each call instead of a member, so the wait also holds after a restart.
bool EmailAuthManager::CanRequestPasswordReset() const {
  return TimeUtils::isMinutesAgo(getTimestamp(Keys::ResetPassword), REQUEST_DELAY_MINUTES);
}
bool EmailAuthManager::CanRequestEmailVerification() const {
  return TimeUtils::isMinutesAgo(getTimestamp(Keys::VerifyEmail), REQUEST_DELAY_MINUTES);
}
int EmailAuthManager::GetSecondsToNextPasswordReset() const {
  return TimeUtils::secondsUntil(getTimestamp(Keys::ResetPassword));
}

}  // namespace network
