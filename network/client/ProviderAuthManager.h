// The Google and Facebook side of signing in: starts both sign-in SDKs, takes a Google ID
// token or a Facebook access token from them, and hands it to the server for a sign-in or a
// link to the saved account; signs out of the SDK and then of the server. Every outcome comes
// through single-use callback lists: the first outcome answers every caller waiting so far,
// in the order they came, and leaves the list empty. A token the SDK hands over empty is
// refused before any request. Nothing is thrown after construction. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/WaitScheduler.h"
#include "network/client/AuthenticationHTTPService.h"
#include "sdk/signin/IFacebookLogin.h"
#include "sdk/signin/IGoogleSignIn.h"

namespace network {

class ProviderAuthManager {
 public:
  using Reply = std::function<void(const wire::AuthenticationResponse&)>;

  static constexpr const char* kGoogle = "google";
  static constexpr const char* kFacebook = "facebook";
  // The SDK hides the game under its screens and stops game time there, so waiting for an
  // initialisation that never answers is measured in real time.
  static constexpr double kFacebookInitTimeoutSeconds = 10;

  // Throws std::invalid_argument "AuthService cannot be null" without a service and "Google
  // Web client Id cannot be null or empty" when the deployment gives no web client id. The
  // SDKs are the process's current ones.
  explicit ProviderAuthManager(AuthenticationHTTPService* authService);
  ~ProviderAuthManager();
  ProviderAuthManager(const ProviderAuthManager&) = delete;
  ProviderAuthManager& operator=(const ProviderAuthManager&) = delete;

  void Initialize(std::function<void()> callback);
  void SignInWithGoogle(Reply callback);
  void SignInWithGoogleSilently(Reply callback);
  void LinkGoogleSignIn(Reply callback);
  void SignInWithFacebook(Reply callback);
  void SignInWithFacebookSilently(Reply callback);
  void LinkFacebookSignIn(Reply callback);
  void SignOutFromGoogle(std::function<void(bool)> callback);
  void SignOutFromFacebook(std::function<void(bool)> callback);

  const sdk::GoogleSignInConfiguration& configuration() const { return configuration_; }
  bool isLinkingGoogleAccount() const { return isLinkingGoogleAccount_; }
  bool isLinkingFacebookAccount() const { return isLinkingFacebookAccount_; }

 private:
  void StartGoogle(Reply callback, bool link);
  void OnGoogleAuthenticationFinished(const sdk::GoogleSignInResult& result);
  void OnFacebookAuthFinished(const sdk::FacebookLoginResult& result);
  void OnFacebookSilentAuthFinished(const sdk::FacebookLoginStatus& status);
  void FacebbokInitCallback();
  void OnHideGame(bool isGameShown);
  void FinishGoogle(const wire::AuthenticationResponse& reply);
  void FinishFacebook(const wire::AuthenticationResponse& reply);
  void FinishInit();
  void SendToken(const std::string& provider, const std::string& token, bool link, Reply then);

  AuthenticationHTTPService* _authHTTPService;
  std::string _googleWebClientId;
  bool isLinkingGoogleAccount_ = false;
  sdk::GoogleSignInConfiguration configuration_;
  engine::Event<const wire::AuthenticationResponse&> _GsignInCompleted{true};
  bool isLinkingFacebookAccount_ = false;
  engine::Event<> _FinitCompleted{true};
  engine::Event<const wire::AuthenticationResponse&> _FSignInCompleted{true};

  std::shared_ptr<sdk::IGoogleSignIn> google_;
  std::shared_ptr<sdk::IFacebookLogin> facebook_;
  engine::InvokeHandle initTimeout_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers that come after the manager is gone check it
};

}  // namespace network
