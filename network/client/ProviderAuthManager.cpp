/*
 * Signs the player in with Google or Facebook: it gets a token from the provider's SDK and hands
 * it to the authentication service, to sign in or to link the provider. Callbacks are collected in
 * one event per provider, raised with the server's reply or with an error made here. SDK answers
 * are moved to the main thread, where a weak pointer to alive_ tells whether the manager still
 * exists. Initialize prepares both SDKs and reports completion through an event of its own.
 */
#include "network/client/ProviderAuthManager.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "network/client/QuosaGamesConstants.h"

namespace network {

namespace {
constexpr const char* kGoogleFailed = "G_COULD_NOT_SIGNIN";
constexpr const char* kFacebookFailed = "FB_COULD_NOT_LOGIN";
constexpr const char* kFacebookSilentFailed = "UNKNOWN_SILENT_FB_ERROR";

// The SDKs answer on the main thread, but one that does not is handed over to it.
void OnMainThread(std::function<void()> fn) {
  // With no engine, or already on the main thread, fn runs before this returns, so callers must
  // have their state ready first.
  engine::Engine* engine = engine::Engine::CurrentOrNull();
  if (!engine || engine->IsMainThread())
    fn();
  else
    engine->Post(std::move(fn));
}
}  // namespace

ProviderAuthManager::ProviderAuthManager(AuthenticationHTTPService* authService)
    : _authHTTPService(authService),
      google_(sdk::GoogleSignIn::Current()),
      facebook_(sdk::FacebookLogin::Current()) {
  if (!authService) throw std::invalid_argument("AuthService cannot be null");
  std::string clientId = QuosaGamesConstants::GOOGLE_WEB_CLIENT_ID();
  if (clientId.empty()) throw std::invalid_argument("Google Web client Id cannot be null or empty");
  _googleWebClientId = std::move(clientId);
}

ProviderAuthManager::~ProviderAuthManager() {
  // The timer was set through the engine, so it is cancelled only while there is one.
  if (engine::Engine::CurrentOrNull()) initTimeout_.Cancel();
}

void ProviderAuthManager::Initialize(std::function<void()> callback) {
  configuration_ = sdk::GoogleSignInConfiguration{_googleWebClientId, true, true, false};
  google_->SetConfiguration(configuration_);
  if (auto* inForce = google_->Configuration()) {
    inForce->UseGameSignIn = false;
    inForce->RequestIdToken = true;
  }

  // Added before Facebook is asked anything: an SDK that is already initialised leads to
  // FinishInit within this call.
  _FinitCompleted.Add(std::move(callback));
  if (facebook_->IsInitialized()) {
    if (!facebook_->ActivateApp()) engine::Log::Info("Facebook: the app activation failed (ignored)");
    FinishInit();
    return;
  }
  std::weak_ptr<int> alive = alive_;
  // The time limit keeps the start from hanging on Facebook; without an engine there is none. It
  // counts in real time, because OnHideGame can set the time scale to 0 in the meantime.
  if (auto* engine = engine::Engine::CurrentOrNull())
    initTimeout_ = engine->Invoke(
        [this, alive] {
          if (alive.expired() || _FinitCompleted.Empty()) return;
          engine::Log::Warning("Facebook: the SDK did not finish its initialisation within 10 s; the start goes on");
          FinishInit();
        },
        kFacebookInitTimeoutSeconds, /*realTime=*/true);
  facebook_->Init(
      QuosaGamesConstants::FACEBOOK_APP_ID(),
      [this, alive] { OnMainThread([this, alive] { if (!alive.expired()) FacebbokInitCallback(); }); },
      [this, alive](bool shown) { OnMainThread([this, alive, shown] { if (!alive.expired()) OnHideGame(shown); }); });
}

void ProviderAuthManager::FacebbokInitCallback() {
  // A failed activation is only logged, and the initialisation counts as finished all the same.
  // This can also run after the time limit, when FinishInit has been called already.
  if (!facebook_->ActivateApp()) engine::Log::Info("Facebook: the app activation failed (ignored)");
  FinishInit();
}

void ProviderAuthManager::FinishInit() {
  // The timer is cancelled first, so it does not fire for a start that is complete.
  if (engine::Engine::CurrentOrNull()) initTimeout_.Cancel();
  _FinitCompleted.Raise();
}

// While hidden, the game stands at scale 0; shown again it gets 1, whatever the scale was before.
void ProviderAuthManager::OnHideGame(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

// --- Google ---------------------------------------------------------------------------------

void ProviderAuthManager::SignInWithGoogle(Reply callback) { StartGoogle(std::move(callback), false); }
void ProviderAuthManager::SignInWithGoogleSilently(Reply callback) { StartGoogle(std::move(callback), false); }
void ProviderAuthManager::LinkGoogleSignIn(Reply callback) { StartGoogle(std::move(callback), true); }

// The three Google calls differ only in link. Callback and flag are stored before SignIn, since
// the SDK's answer may be handled within that call.
void ProviderAuthManager::StartGoogle(Reply callback, bool link) {
  _GsignInCompleted.Add(std::move(callback));
  isLinkingGoogleAccount_ = link;
  std::weak_ptr<int> alive = alive_;
  google_->SignIn([this, alive](const sdk::GoogleSignInResult& result) {
    OnMainThread([this, alive, result] {
      if (!alive.expired()) OnGoogleAuthenticationFinished(result);
    });
  });
}

void ProviderAuthManager::OnGoogleAuthenticationFinished(const sdk::GoogleSignInResult& result) {
  // Read and cleared ahead of the checks, so the link request does not outlast this answer, even a
  // failed one.
  const bool link = isLinkingGoogleAccount_;
  isLinkingGoogleAccount_ = false;
  if (result.status != sdk::GoogleSignInStatus::Succeeded) {
    engine::Log::Info(std::string("Google: the sign-in ") +
                      (result.status == sdk::GoogleSignInStatus::Canceled ? "was cancelled" : "failed: " + result.fault));
    // The caller gets the same code for a cancel, a failure and a missing token; only the log
    // tells them apart.
    FinishGoogle(wire::AuthenticationResponse::ErrorResponse(kGoogleFailed));
    return;
  }
  if (result.user.IdToken.empty()) {
    engine::Log::Warning("Google: the sign-in gave no ID token; nothing is sent");
    FinishGoogle(wire::AuthenticationResponse::ErrorResponse(kGoogleFailed));
    return;
  }
  std::weak_ptr<int> alive = alive_;
  SendToken(kGoogle, result.user.IdToken, link, [this, alive](const wire::AuthenticationResponse& reply) {
    if (!alive.expired()) FinishGoogle(reply);
  });
}

void ProviderAuthManager::FinishGoogle(const wire::AuthenticationResponse& reply) { _GsignInCompleted.Raise(reply); }

// --- Facebook -------------------------------------------------------------------------------

void ProviderAuthManager::SignInWithFacebook(Reply callback) {
  _FSignInCompleted.Add(std::move(callback));
  isLinkingFacebookAccount_ = false;
  std::weak_ptr<int> alive = alive_;
  facebook_->LogInWithReadPermissions({"public_profile", "email"}, [this, alive](const sdk::FacebookLoginResult& r) {
    OnMainThread([this, alive, r] { if (!alive.expired()) OnFacebookAuthFinished(r); });
  });
}

// Asks for the same permissions as SignInWithFacebook; the flag alone makes OnFacebookAuthFinished
// link instead of sign in.
void ProviderAuthManager::LinkFacebookSignIn(Reply callback) {
  _FSignInCompleted.Add(std::move(callback));
  isLinkingFacebookAccount_ = true;
  std::weak_ptr<int> alive = alive_;
  facebook_->LogInWithReadPermissions({"public_profile", "email"}, [this, alive](const sdk::FacebookLoginResult& r) {
    OnMainThread([this, alive, r] { if (!alive.expired()) OnFacebookAuthFinished(r); });
  });
}

// Judged by the SDK's current token and not by the result: a login reported as cancelled while a
// usable token is present still goes to the server. The result only picks the log line when there
// is no such token.
void ProviderAuthManager::OnFacebookAuthFinished(const sdk::FacebookLoginResult& result) {
  const bool link = isLinkingFacebookAccount_;
  isLinkingFacebookAccount_ = false;
  std::optional<sdk::FacebookAccessToken> token;
  if (facebook_->IsLoggedIn()) token = facebook_->CurrentAccessToken();
  if (!token || token->TokenString.empty()) {
    if (result.Cancelled)
      engine::Log::Info("Facebook: the login was declined");
    else if (!result.Error.empty())
      engine::Log::Info("Facebook: the login failed: " + result.Error);
    else if (token)
      engine::Log::Warning("Facebook: the login gave an empty access token; nothing is sent");
    FinishFacebook(wire::AuthenticationResponse::ErrorResponse(kFacebookFailed));
    return;
  }
  std::weak_ptr<int> alive = alive_;
  SendToken(kFacebook, token->TokenString, link, [this, alive](const wire::AuthenticationResponse& reply) {
    if (!alive.expired()) FinishFacebook(reply);
  });
}

// Asks the SDK for its login status instead of a login with permissions; a token found this way is
// used to sign in, never to link.
void ProviderAuthManager::SignInWithFacebookSilently(Reply callback) {
  _FSignInCompleted.Add(std::move(callback));
  isLinkingFacebookAccount_ = false;
  std::weak_ptr<int> alive = alive_;
  facebook_->RetrieveLoginStatus([this, alive](const sdk::FacebookLoginStatus& status) {
    OnMainThread([this, alive, status] { if (!alive.expired()) OnFacebookSilentAuthFinished(status); });
  });
}

void ProviderAuthManager::OnFacebookSilentAuthFinished(const sdk::FacebookLoginStatus& status) {
  // Any one of these ends the attempt: an error text, the failure flag, no token, or an empty one.
  // The code differs from that of the ordinary login, so callers can tell the two apart.
  if (!status.Error.empty() || status.Failed || !status.AccessToken || status.AccessToken->TokenString.empty()) {
    engine::Log::Info("Facebook: no stored login to sign in with" +
                      (status.Error.empty() ? std::string() : " (" + status.Error + ")"));
    FinishFacebook(wire::AuthenticationResponse::ErrorResponse(kFacebookSilentFailed));
    return;
  }
  std::weak_ptr<int> alive = alive_;
  SendToken(kFacebook, status.AccessToken->TokenString, false, [this, alive](const wire::AuthenticationResponse& reply) {
    if (!alive.expired()) FinishFacebook(reply);
  });
}

void ProviderAuthManager::FinishFacebook(const wire::AuthenticationResponse& reply) { _FSignInCompleted.Raise(reply); }

// --- Both -----------------------------------------------------------------------------------

void ProviderAuthManager::SendToken(const std::string& provider, const std::string& token, bool link, Reply then) {
  if (link)
    _authHTTPService->LinkProvider(provider, token, std::move(then));
  else
    _authHTTPService->SignInWithProvider(provider, token, std::move(then));
}

// The SDK is signed out first, whatever the server then answers; the callback hears only the
// server's result. The reply handler uses nothing of the manager, so it needs no alive_ check.
void ProviderAuthManager::SignOutFromGoogle(std::function<void(bool)> callback) {
  google_->SignOut();
  _authHTTPService->SignOut([callback](const wire::AuthenticationResponse& reply) {
    if (callback) callback(reply.Succeeded);
  });
}

void ProviderAuthManager::SignOutFromFacebook(std::function<void(bool)> callback) {
  // Done before the server is asked, so false in the callback speaks of the server's sign-out, not
  // of this one.
  facebook_->LogOut();
  _authHTTPService->SignOut([callback](const wire::AuthenticationResponse& reply) {
    if (callback) callback(reply.Succeeded);
  });
}

}  // namespace network
