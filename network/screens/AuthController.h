// The sign-in screens' controller: owns the e-mail and the provider sign-in managers, signs the
// saved account in again at start without any screen (or starts as a guest with the server's
// configuration), carries the pages' sign-in, sign-up, link, sign-out, password-reset and
// verification actions, keeps the saved account through the account store, turns reply codes
// into error markers and popups, and raises the account events the package listens to.
// Exactly one start event per run: the guest's after its configuration, or the silent
// sign-in's. A reply that lands after the saved account changed (sign-out, another sign-in)
// changes nothing. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "network/client/DropAfterRaiseEvent.h"
#include "wire/AuthRecords.h"

namespace engine {
class AnimatedPanel;
class GameObject;
class InputField;
}  // namespace engine

namespace network {

class AuthenticationHTTPService;
class EmailAuthManager;
class PopupManager;
class ProviderAuthManager;

class AuthController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<PopupManager> popupManager;
  engine::Ref<engine::AnimatedPanel> loadingObject;  // the request loader
  engine::Ref<engine::AnimatedPanel> solid_loader;   // the full-screen loader, until the first points display
  engine::Ref<engine::GameObject> menu;              // the package's main menu; may be empty
  engine::Ref<engine::GameObject> menuPage, accountLoginPage, accountPage;
  engine::Ref<engine::GameObject> signUpPage, forgotPasswordPage;  // pages of the sign-in page's own
  engine::Ref<engine::GameObject> login_error_email, login_error_pass, signup_error_email, signup_error_pass,
      signup_error_repeat, forgot_email_error;
  engine::Ref<engine::InputField> login_email, login_password, forgot_pass_email, signup_email, signup_password,
      signup_repeat_password, verify_email_code;
  engine::Ref<engine::InputField> verify_page_code;  // the verification page's own field

  std::string emailVal, passwordVal, repeatPasswordVal, verificationCodeVal;

  // The account events of the run. The first two are single-use.
  static DropAfterRaiseEvent& OnSilentSignInCompleted();
  static DropAfterRaiseEvent& OnInitializedGuestWithConfig();
  static engine::Event<>& OnNewAccountConnected();
  static engine::Event<>& OnAccountSignedOut();
  static engine::Event<>& OnAccountVerifiedOrLinked();
  // The points display's notice: the first one after start hides the full-screen loader.
  static void PointsDisplayed();

  AuthController();
  ~AuthController() override;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // The controls' operations.
  void SignIn(const std::string& provider);
  void emailValueChanged(const std::string& fieldId);
  void passValueChanged(const std::string& fieldId);
  void repeatPassValueChanged(const std::string& fieldId);
  void verificationCodeValueChanged(const std::string& fieldId);
  void AskForSignOut();
  void SignOut();
  void clearErrors();
  void setLoading(bool shown);
  void sendToMenu();
  // Page switches of the sign-in page's own buttons.
  void ShowPage(engine::GameObject* page);

  // The account pages' operations.
  void linkGoogle(std::function<void(std::optional<wire::User>)> callback);
  void linkFacebook(std::function<void(std::optional<wire::User>)> callback);
  void requestResetPassword(std::function<void(bool)> callback);
  void requestEmailVerification(std::function<void(bool)> callback);
  void verifyEmailWithCode(std::function<void(bool)> callback);
  int getPasswordResetSecondsLeft() const;
  int getEmailVerificationSecondsLeft() const;

  bool isSilentLogin() const { return isSilentLogin_; }
  bool startupDone() const { return startupDone_; }
  EmailAuthManager* emailAuthManager() { return emailAuthManager_.get(); }
  ProviderAuthManager* providerAuthManager() { return providerAuthManager_.get(); }

 private:
  void doSilentSignInOrFetchConfig();
  void StartAsGuest(const char* why);
  void FetchConfigAfterSilentSignIn();
  void EndSilentSignIn(bool serverAnswered);
  void handleAuthResponse(const std::optional<wire::AuthenticationResponse>& reply, bool current);
  void handleEmailAuthResponse(const std::optional<wire::AuthenticationResponse>& reply, bool current);
  void SaveSignedIn(const wire::AuthenticationResponse& reply, const std::string& provider);
  struct LinkProvider;  // what differs between linking one provider and another
  void Link(const LinkProvider& provider, std::function<void(std::optional<wire::User>)> callback);
  void Info(const std::string& title, const std::string& body);
  // The saved account when it is an e-mail account, which alone can be verified; otherwise the
  // popup that says why (noAccountBody when nobody is signed in) and nothing.
  std::optional<wire::User> SavedEmailAccount(const char* noAccountBody);
  void HideMarkers();
  void Mark(engine::Ref<engine::GameObject>& marker);
  // What the saved account is now, to tell whether a reply still belongs to it.
  static std::string AccountKey();
  std::function<bool()> StillFor() const;

  std::unique_ptr<AuthenticationHTTPService> authHTTPService_;
  std::unique_ptr<EmailAuthManager> emailAuthManager_;
  std::unique_ptr<ProviderAuthManager> providerAuthManager_;
  bool isSilentLogin_ = false;
  bool isSignUp_ = false;
  bool startupDone_ = false;
  std::string usedProvider_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace network
