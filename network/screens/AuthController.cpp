/*
 * Carries an account from start-up to sign-out: it picks a silent sign-in or a guest start, then
 * serves the pages' sign-in, sign-up, linking, password reset, e-mail verification and sign-out.
 * Page requests show the loader, go to the e-mail or provider manager and end in a callback that
 * hides it. Before a reply changes the saved account, alive must show that the controller still
 * exists and StillFor that the account is the one saved at the request. OnStart creates the
 * managers, so it must run before a page request. Events and the start-up loader belong to the
 * run, not to a controller.
 */
#include "network/screens/AuthController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "network/client/AccountManager.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/EmailAuthManager.h"
#include "network/client/ProviderAuthManager.h"
#include "network/client/UserController.h"
#include "network/screens/PopupManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"

namespace network {

using wire::AuthenticationResponse;

namespace {

// Held with the run so that the static event accessors and PointsDisplayed work without a
// controller instance.
struct AuthControllerRun {
  DropAfterRaiseEvent onSilentSignInCompleted;
  DropAfterRaiseEvent onInitializedGuestWithConfig;
  engine::Event<> onNewAccountConnected;
  engine::Event<> onAccountSignedOut;
  engine::Event<> onAccountVerifiedOrLinked;
  engine::Ref<engine::AnimatedPanel> fullLoader;  // shown until the first points display
};
AuthControllerRun& Run() { return engine::RunState<AuthControllerRun>(); }

constexpr const char* kOops = "Oops..";
constexpr const char* kNetworkBody = "We could not connect to the servers. Check your connection or try again later.";
constexpr const char* kSomethingWrong = "Something went wrong. Please try again later.";

// The text of one popup. Both pointers refer to string literals, so a Message can be copied and
// returned without owning anything.
struct Message {
  const char* title;
  const char* body;
};

// Turns a provider sign-in code into popup text. nullopt means that nothing is shown, which
// happens for the one silent code below; an unlisted or empty code still gets the general text at
// the end.
std::optional<Message> ProviderMessage(const std::string& code) {
  if (code == "UNKNOWN_SILENT_FB_ERROR") return std::nullopt;
  if (code == "UNKNOWN_ERROR") return Message{kOops, "An unknown error occurred. Please try again later."};
  if (code == "FB_COULD_NOT_LOGIN")
    return Message{kOops,
                   "Could not connect your Facebook account. Make sure you are logged into your Facebook account on the "
                   "device or try restarting/reinstalling the game."};
  if (code == "NETWORK_ERROR") return Message{kOops, kNetworkBody};
  if (code == "NON_LINKED_PROVIDER")
    return Message{"Wrong provider",
                   "An account was found but the sign in provider is different. If for example, you created your "
                   "account with Google, you cannot sign in with Facebook unless you link that provider in the account "
                   "first."};
  if (code == "FB_NO_EMAIL")
    return Message{"Email is required",
                   "Your Facebook account does not have an email address linked yet. Please add an email address in "
                   "your Facebook settings or use another sign in provider."};
  if (code == "G_COULD_NOT_SIGNIN")
    return Message{kOops, "Could not connect your Google account. Try using another provider or restart/reinstall the game."};
  if (code == "WRONG_PROVIDER") return Message{kOops, "The provider you are trying to sign in with is invalid."};
  return Message{kOops, kSomethingWrong};
}

// Unlike ProviderMessage, this has text for every code. The three invalid-field codes are expected
// to be taken out before the call, because handleEmailAuthResponse shows those as markers beside
// the fields.
Message EmailMessage(const std::string& code) {
  if (code == "USER_DOES_NOT_EXIST") return {kOops, "The requested user does not exist. Please create an account first."};
  if (code == "NETWORK_ERROR") return {kOops, kNetworkBody};
  if (code == "WRONG_PASSWORD") return {"Incorrect password", "The password is incorrect, please try again."};
  if (code == "USER_ALREADY_REGISTERED")
    return {"Account already exists", "An account has already been registered with that email address."};
  return {kOops, "An unknown error occurred. Please try again later."};
}

// The provider's display name is spliced into the sentence, so the same codes serve both
// providers: with "Google", the first code gives "This Google account has already been used...".
std::string LinkBody(const std::string& code, const std::string& name) {
  if (code == "ACCOUNT_EXISTS_WITH_PROVIDER")
    return "This " + name + " account has already been used to register a different account.";
  if (code == "PROVIDER_USED_FOR_SIGNUP")
    return "You cannot link with " + name + " since you have used it for Sign Up. Please try another Sign In provider.";
  if (code == "PROVIDER_ALREADY_LINKED")
    return "You have already linked a " + name +
           " account. You may only link one account from each provider. Please try another one.";
  return "An unknown error occurred while linking with " + name + ". Please try again later.";
}

// An unlisted code gives nullopt and no popup; the caller of requestResetPassword still learns of
// the failure through callback(false).
std::optional<Message> ResetMessage(const std::string& code) {
  if (code == "CANNOT_REQUEST_RESET_YET") return Message{"Too many requests..", "You cannot request another password reset yet!"};
  if (code == "CANNOT_RESET_PASSWORD_IN_NON_EMAIL_ACCOUNTS")
    return Message{"Not allowed",
                   "Your account has been created through a sign in provider other than email. Therefore you cannot "
                   "control your password."};
  if (code == "INVALID_EMAIL" || code == "USER_DOES_NOT_EXIST")
    return Message{"Invalid email", "The input email address is invalid or the requested user does not exist."};
  if (code == "NETWORK_ERROR") return Message{kOops, kNetworkBody};
  if (code == "UNKNOWN_ERROR") return Message{kOops, "An unknown error occurred while processing your request."};
  return std::nullopt;
}

constexpr const char* kNotEmailAccountBody =
    "Your account has been created through a sign in provider other than email. Therefore you do not need to verify "
    "your email.";

// Serves two requests: check is false when a new code is asked for and true when a typed code is
// tested. A code that belongs to the other request gives nullopt, so INVALID_CODE with check false
// shows no popup.
std::optional<Message> VerificationMessage(const std::string& code, bool check) {
  if (code == "UNKNOWN_ERROR") return Message{kOops, "An unknown error occurred while processing your request."};
  if (code == "INVALID_EMAIL" || code == "USER_DOES_NOT_EXIST")
    return Message{"Invalid email", "The input email address is invalid or the requested user does not exist."};
  if (!check && code == "CANNOT_REQUEST_VERIFICATION_YET")
    return Message{"Too many requests..", "You cannot request another email verification yet!"};
  if (check && code == "INVALID_CODE")
    return Message{"Invalid code", "The verification code you provided does not have the correct format."};
  if (check && code == "INCORRECT_CODE") return Message{"Incorrect code", "The verification code you provided is not correct."};
  if (code == "NETWORK_ERROR") return Message{kOops, kNetworkBody};
  if (code == "EMAIL_ALREADY_VERIFIED") return Message{"Email already verified", "Your email has already been verified!"};
  if (code == "CANNOT_REQUEST_VERIFICATION_IN_NON_EMAIL_ACCOUNTS") return Message{"Not allowed", kNotEmailAccountBody};
  return std::nullopt;
}

// Codes the device makes itself: the silent sign-in that ends with one never reached the server.
bool MadeOnDevice(const std::string& code) {
  return code == "G_COULD_NOT_SIGNIN" || code == "FB_COULD_NOT_LOGIN" || code == "UNKNOWN_SILENT_FB_ERROR";
}

// A reply without an error text becomes an empty string, which matches none of the listed codes
// and so takes each caller's fallback.
std::string Code(const AuthenticationResponse& reply) { return reply.ErrorMessage.value_or(std::string()); }

// Leaves the server's game data out while points are still pending on the device. With 40 points
// pending the result is nullopt and the update carries the user alone; with 0 pending the reply's
// data goes through.
std::optional<wire::GameUserData> GameDataUnlessPointsWait(const AuthenticationResponse& reply) {
  if (AccountManager::GetPendingPoints().GetTotalPoints() > 0) return std::nullopt;
  return reply.GameUserData;
}

// A field that is not wired or no longer exists reads as empty text, so the value handlers need no
// check of their own.
std::string FieldText(const engine::Ref<engine::InputField>& field) {
  const engine::InputField* f = field.Get();
  return f ? f->text() : std::string();
}

}  // namespace

DropAfterRaiseEvent& AuthController::OnSilentSignInCompleted() { return Run().onSilentSignInCompleted; }
DropAfterRaiseEvent& AuthController::OnInitializedGuestWithConfig() { return Run().onInitializedGuestWithConfig; }
engine::Event<>& AuthController::OnNewAccountConnected() { return Run().onNewAccountConnected; }
engine::Event<>& AuthController::OnAccountSignedOut() { return Run().onAccountSignedOut; }
engine::Event<>& AuthController::OnAccountVerifiedOrLinked() { return Run().onAccountVerifiedOrLinked; }

// Ends the start-up cover. The reference is cleared after the first call, so later calls find no
// loader and do nothing.
void AuthController::PointsDisplayed() {
  auto& run = Run();
  if (engine::AnimatedPanel* loader = run.fullLoader.Get()) loader->HideImmediate();
  run.fullLoader = {};
}

AuthController::AuthController() = default;
AuthController::~AuthController() = default;

void AuthController::OnCreate() {
  // The full-screen loader covers the package from the root's activation until the first
  // points display, which follows the run's start event.
  if (engine::AnimatedPanel* loader = solid_loader.Get()) {
    loader->ShowImmediate();
    // Remembered in the run because PointsDisplayed is static and cannot reach solid_loader.
    Run().fullLoader = loader;
  }
}

void AuthController::OnStart() {
  // A second start would replace the managers while their requests may still be waiting for a
  // reply, so it stops here.
  if (authHTTPService_) return;
  authHTTPService_ = std::make_unique<AuthenticationHTTPService>();
  // Both managers are given a plain pointer to the service, so the service has to be created first
  // and must not be replaced while they are in use.
  emailAuthManager_ = std::make_unique<EmailAuthManager>(authHTTPService_.get());
  std::weak_ptr<int> alive = alive_;
  // The provider manager's constructor may throw. The pointer then stays null, e-mail sign-in goes
  // on working, and later code tests the pointer before any Google or Facebook call.
  try {
    providerAuthManager_ = std::make_unique<ProviderAuthManager>(authHTTPService_.get());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Sign-in: Google and Facebook sign-in are off: ") + e.what());
  }
  if (providerAuthManager_)
    providerAuthManager_->Initialize([this, alive] {
      // The start-up choice waits until the provider manager reports that it is initialized, since
      // a silent Google or Facebook sign-in needs it. Without a provider manager the choice is
      // made at once.
      if (!alive.expired()) doSilentSignInOrFetchConfig();
    });
  else
    doSilentSignInOrFetchConfig();
  HideMarkers();
}

void AuthController::OnDestroy() {
  // The service is null when the controller is destroyed before OnStart has run.
  if (authHTTPService_) authHTTPService_->StopRequests();
}

// ---------------------------------------------------------------- start-up

void AuthController::doSilentSignInOrFetchConfig() {
  // Set once and never cleared here, so a repeated initialization callback cannot start a second
  // silent sign-in or raise the start events again.
  if (startupDone_) return;
  startupDone_ = true;
  auto saved = AccountManager::fetchLocalAccountData();
  if (!saved) {
    StartAsGuest(nullptr);
    return;
  }
  // An account saved without a provider gives an empty name, matches neither branch below and ends
  // in the sign-out at the bottom.
  const std::string provider = saved->currentLoginProvider.value_or(std::string());
  std::weak_ptr<int> alive = alive_;
  // Taken before the request is sent, so that it records the account the request is for and not
  // the one saved when the reply comes.
  auto stillFor = StillFor();
  if (provider == "email") {
    // Set before the call, because the reply handler reads it to choose between the silent and the
    // interactive path, even if the reply comes at once.
    isSilentLogin_ = true;
    emailAuthManager_->SignInWithEmailSilently([this, alive, stillFor](const std::optional<AuthenticationResponse>& r) {
      if (!alive.expired()) handleEmailAuthResponse(r, stillFor());
    });
    return;
  }
  // When provider sign-in is off, a saved Google or Facebook account fails this test and is
  // handled like an unknown provider below.
  if ((provider == "google" || provider == "facebook") && providerAuthManager_) {
    isSilentLogin_ = true;
    auto handler = [this, alive, stillFor](const AuthenticationResponse& r) {
      if (!alive.expired()) handleAuthResponse(r, stillFor());
    };
    if (provider == "google")
      providerAuthManager_->SignInWithGoogleSilently(handler);
    else
      providerAuthManager_->SignInWithFacebookSilently(handler);
    return;
  }
  // No sign-in of this device knows the provider: the device signs out on its own, keeping
  // the account's waiting points in the outbox, and starts as a guest.
  engine::Log::Warning("Sign-in: the saved account's provider \"" + provider +
                       "\" cannot sign in here; the device signs out and starts as a guest");
  // The points are moved while the account is still saved; removing the account first would leave
  // nothing to tell whose points they are.
  UserController::MoveAccountPointsToOutbox();
  AccountManager::RemoveAccount();
  StartAsGuest("unknown provider");
}

void AuthController::StartAsGuest(const char* why) {
  if (why) engine::Log::Info(std::string("Sign-in: guest start (") + why + ")");
  // The callback captures nothing, so it needs no alive check: it touches the run's state alone.
  // The guest event goes out before the cover is lifted, so its listeners have been called by the
  // time the screen shows.
  authHTTPService_->FetchServerConfig([] {
    OnInitializedGuestWithConfig().Raise();
    PointsDisplayed();
  });
}

// The silent sign-in did not reach the server, so no settings came with it: they are fetched
// now, without the guest event, since this run's start event has been raised.
void AuthController::FetchConfigAfterSilentSignIn() {
  authHTTPService_->FetchServerConfig([] {
    engine::Log::Info("Sign-in: server configuration applied after a silent sign-in without a server call");
  });
}

void AuthController::EndSilentSignIn(bool serverAnswered) {
  // Cleared before the event is raised, so a listener that starts a sign-in is not taken for part
  // of the silent one. The cover is lifted after the listeners, and a settings fetch, if needed,
  // comes last and delays neither.
  isSilentLogin_ = false;
  OnSilentSignInCompleted().Raise();
  PointsDisplayed();
  if (!serverAnswered) FetchConfigAfterSilentSignIn();
}

// ---------------------------------------------------------------- interactive sign-in

void AuthController::SignIn(const std::string& provider) {
  // Shown before the provider is known. Each branch that starts a request leaves hiding it to the
  // reply handler; a name that matches no branch falls through to the last line, which hides it.
  setLoading(true);
  std::weak_ptr<int> alive = alive_;
  auto stillFor = StillFor();
  if (provider == "EMAIL_SIGNIN" || provider == "EMAIL_SIGNUP") {
    // Markers from the previous attempt are cleared, so those seen afterwards belong to this one.
    HideMarkers();
    auto handler = [this, alive, stillFor](const AuthenticationResponse& r) {
      if (!alive.expired()) handleEmailAuthResponse(r, stillFor());
    };
    if (provider == "EMAIL_SIGNIN") {
      emailAuthManager_->SignInWithEmail(emailVal, passwordVal, handler);
    } else {
      // Tells the reply handler to mark the sign-up fields instead of the login fields. It has to
      // be set before the request and is reset when the reply has been handled.
      isSignUp_ = true;
      emailAuthManager_->SignUpWithEmail(emailVal, passwordVal, repeatPasswordVal, handler);
    }
    return;
  }
  if ((provider == "GOOGLE" || provider == "FACEBOOK") && providerAuthManager_) {
    // Stored in lower case because this is the text saved with a new account, and the start-up
    // choice compares the saved provider with "google" and "facebook".
    usedProvider_ = provider == "GOOGLE" ? "google" : "facebook";
    auto handler = [this, alive, stillFor](const AuthenticationResponse& r) {
      if (!alive.expired()) handleAuthResponse(r, stillFor());
    };
    if (provider == "GOOGLE")
      providerAuthManager_->SignInWithGoogle(handler);
    else
      providerAuthManager_->SignInWithFacebook(handler);
    return;
  }
  setLoading(false);
}

void AuthController::SaveSignedIn(const AuthenticationResponse& reply, const std::string& provider) {
  // An account that is already saved, or one signing in silently, is updated and keeps its
  // provider; its game data is held back while points wait. isSilentLogin_ must therefore still be
  // set when this is called.
  if (AccountManager::hasLocalAccountData() || isSilentLogin_) {
    AccountManager::UpdateAccount(reply.User, GameDataUnlessPointsWait(reply));
  } else {
    // With nothing saved this is a new connection: the provider is stored, the reply's game data
    // is taken whole, and the event follows once the account can be read.
    AccountManager::SetAccount(reply.User, provider, reply.GameUserData);
    OnNewAccountConnected().Raise();
  }
}

// Finishes both silent and interactive provider sign-ins. current is the StillFor result at the
// time of the reply: when false, nothing is saved and no popup is shown, but the flags and the
// loader are still reset. A failed silent sign-in leaves the saved account in place.
void AuthController::handleAuthResponse(const std::optional<AuthenticationResponse>& reply, bool current) {
  // Copied first, because EndSilentSignIn clears the member before this method ends.
  const bool silent = isSilentLogin_;
  if (!current) {
    if (reply && reply->Succeeded)
      engine::Log::Warning("Sign-in: a reply for an account that is no longer the saved one is dropped");
  } else if (reply && reply->Succeeded) {
    SaveSignedIn(*reply, usedProvider_);
    if (!silent) sendToMenu();
  } else if (!silent) {
    if (!reply)
      Info(kOops, kSomethingWrong);
    else if (auto message = ProviderMessage(Code(*reply)))
      Info(message->title, message->body);
  }
  // Runs after success, failure and a dropped reply alike, since start-up waits for it. A reply
  // with G_COULD_NOT_SIGNIN passes false, so the settings are fetched separately; a success passes
  // true and no fetch follows.
  if (silent) EndSilentSignIn(reply && !MadeOnDevice(Code(*reply)));
  isSilentLogin_ = false;
  usedProvider_.clear();
  setLoading(false);
}

// The e-mail counterpart of handleAuthResponse, with the same order: save, change page, end the
// silent sign-in, reset. It differs in that a wrong field is marked on the form instead of being
// explained in a popup.
void AuthController::handleEmailAuthResponse(const std::optional<AuthenticationResponse>& reply, bool current) {
  const bool silent = isSilentLogin_;
  if (!current) {
    if (reply && reply->Succeeded)
      engine::Log::Warning("Sign-in: a reply for an account that is no longer the saved one is dropped");
  } else if (reply && reply->Succeeded) {
    SaveSignedIn(*reply, "email");
    if (!silent) sendToMenu();
  } else if (!silent) {
    if (!reply) {
      Info(kOops, kSomethingWrong);
    } else {
      const std::string code = Code(*reply);
      // isSignUp_ picks the form: INVALID_EMAIL marks signup_error_email during a sign-up and
      // login_error_email otherwise. The repeated password exists on the sign-up form alone, so it
      // needs no choice.
      if (code == "INVALID_EMAIL")
        Mark(isSignUp_ ? signup_error_email : login_error_email);
      else if (code == "INVALID_PASSWORD")
        Mark(isSignUp_ ? signup_error_pass : login_error_pass);
      else if (code == "INVALID_REPEAT_PASSWORD")
        Mark(signup_error_repeat);
      else {
        Message message = EmailMessage(code);
        Info(message.title, message.body);
      }
    }
  }
  // An empty optional counts as no answer from the server and leads to a separate settings fetch;
  // a reply with an error code counts as an answer.
  if (silent) EndSilentSignIn(reply.has_value());
  isSilentLogin_ = false;
  isSignUp_ = false;
  setLoading(false);
}

// ---------------------------------------------------------------- fields, markers, pages

void AuthController::emailValueChanged(const std::string& fieldId) {
  // The three forms share one emailVal, so a request uses the field that last reported a change.
  // An unknown id clears the value, so text from another form is not sent by mistake.
  if (fieldId == "LOGIN_EMAIL") emailVal = FieldText(login_email);
  else if (fieldId == "FORGOT_PASS_EMAIL") emailVal = FieldText(forgot_pass_email);
  else if (fieldId == "SIGNUP_EMAIL") emailVal = FieldText(signup_email);
  else emailVal.clear();
}

void AuthController::passValueChanged(const std::string& fieldId) {
  // Shared by the login and sign-up forms in the same way as emailVal, and cleared for an unknown
  // id.
  if (fieldId == "LOGIN_PASSWORD") passwordVal = FieldText(login_password);
  else if (fieldId == "SIGNUP_PASSWORD") passwordVal = FieldText(signup_password);
  else passwordVal.clear();
}

void AuthController::repeatPassValueChanged(const std::string& fieldId) {
  // One field alone feeds this value, so any other id empties it.
  repeatPasswordVal = fieldId == "SIGNUP_REPEAT_PASSWORD" ? FieldText(signup_repeat_password) : std::string();
}

void AuthController::verificationCodeValueChanged(const std::string& fieldId) {
  // Two pages have a code field, and verifyEmailWithCode sends whichever reported last.
  if (fieldId == "VERIFICATION_CODE") verificationCodeVal = FieldText(verify_email_code);
  else if (fieldId == "VERIFY_PAGE_CODE") verificationCodeVal = FieldText(verify_page_code);
  else verificationCodeVal.clear();
}

void AuthController::HideMarkers() {
  // The list holds pointers to the references, and markers that are not wired are skipped, so a
  // scene may leave some out.
  for (auto* marker : {&login_error_email, &login_error_pass, &signup_error_email, &signup_error_pass,
                       &signup_error_repeat, &forgot_email_error})
    if (engine::GameObject* go = marker->Get()) go->SetActive(false);
}

void AuthController::clearErrors() { HideMarkers(); }

void AuthController::Mark(engine::Ref<engine::GameObject>& marker) {
  if (engine::GameObject* go = marker.Get()) go->SetActive(true);
}

void AuthController::setLoading(bool shown) {
  engine::AnimatedPanel* loader = loadingObject.Get();
  if (!loader) return;
  if (shown)
    loader->ShowImmediate();
  else
    loader->HideImmediate();
}

void AuthController::sendToMenu() {
  // Everything is switched off first, menuPage included, and then menuPage alone is switched on,
  // so no account page stays open over the menu.
  for (auto* page : {&menu, &accountLoginPage, &accountPage, &signUpPage, &forgotPasswordPage, &menuPage})
    if (engine::GameObject* go = page->Get()) go->SetActive(false);
  if (engine::GameObject* go = menuPage.Get()) go->SetActive(true);
}

void AuthController::ShowPage(engine::GameObject* page) {
  // The requested page is left out of the switching off, so a page that is already open is not
  // closed and reopened. A null page closes the four listed pages and opens none.
  for (auto* other : {&menuPage, &accountLoginPage, &signUpPage, &forgotPasswordPage})
    if (engine::GameObject* go = other->Get(); go && go != page) go->SetActive(false);
  if (page) page->SetActive(true);
}

void AuthController::Info(const std::string& title, const std::string& body) {
  // Without a popup manager the text goes to the log, so callers can report a message without
  // checking for one.
  if (PopupManager* popup = popupManager.Get())
    popup->ShowPopup(PopupType::Info, title, body, {}, {}, {}, {}, {}, IconStyle::NONE);
  else
    engine::Log::Info("Sign-in: " + title + " / " + body);
}

// ---------------------------------------------------------------- links

struct AuthController::LinkProvider {
  const char* name;
  const char* notSignedInBody;
  // A pointer to the manager's link method. Link calls it on providerAuthManager_, so Google and
  // Facebook share one body and differ in this table entry alone.
  void (ProviderAuthManager::*start)(ProviderAuthManager::Reply);
};

void AuthController::linkGoogle(std::function<void(std::optional<wire::User>)> callback) {
  static constexpr LinkProvider kGoogle{"Google", "You must be logged in to link sign in providers to your account.",
                                        &ProviderAuthManager::LinkGoogleSignIn};
  Link(kGoogle, std::move(callback));
}

void AuthController::linkFacebook(std::function<void(std::optional<wire::User>)> callback) {
  static constexpr LinkProvider kFacebook{"Facebook", "You must be signed in to link sign in providers to your account.",
                                          &ProviderAuthManager::LinkFacebookSignIn};
  Link(kFacebook, std::move(callback));
}

void AuthController::Link(const LinkProvider& provider, std::function<void(std::optional<wire::User>)> callback) {
  const std::string name = provider.name, title = "Could not link " + name;
  // Holds callback by reference, which is sound because it is used before Link returns. The reply
  // handler below runs later and takes its own copy.
  auto answer = [&callback](std::optional<wire::User> user) {
    if (callback) callback(std::move(user));
  };
  // Tests whether an account is stored at all, which gets the "must be signed in" text. The next
  // test covers an account that is stored but gives no data, or provider sign-in being off, and
  // gets the unknown-error text.
  if (!EncryptedSave::hasKey(EncryptedSaveKeys::SavedAccount)) {
    Info(title, provider.notSignedInBody);
    return answer(std::nullopt);
  }
  if (!AccountManager::fetchLocalAccountData() || !providerAuthManager_) {
    Info(title, LinkBody("UNKNOWN_ERROR", name));
    return answer(std::nullopt);
  }
  setLoading(true);
  std::weak_ptr<int> alive = alive_;
  auto stillFor = StillFor();
  // name and title are copied into the handler because the reply can come after Link has returned.
  auto handler = [this, alive, stillFor, name, title, callback](const AuthenticationResponse& reply) {
    if (alive.expired()) return;
    setLoading(false);
    if (reply.Succeeded && stillFor()) {
      AccountManager::UpdateAccount(reply.User, reply.GameUserData);
      // The account is read back after the update, so the caller gets what is now saved and not
      // the raw reply. The event comes last, when its listeners also find the linked account.
      if (callback) callback(AccountManager::fetchLocalAccountData());
      OnAccountVerifiedOrLinked().Raise();
      return;
    }
    // A successful reply for an account that is no longer saved skips the popup; the caller just
    // gets nullopt.
    if (!reply.Succeeded) Info(title, LinkBody(Code(reply), name));
    if (callback) callback(std::nullopt);
  };
  ((*providerAuthManager_).*provider.start)(handler);
}

// ---------------------------------------------------------------- sign-out

void AuthController::AskForSignOut() {
  PopupManager* popup = popupManager.Get();
  // With no popup to ask through, the sign-out goes ahead without a question.
  if (!popup) return SignOut();
  // The popup may be answered after this controller is gone, so the answer goes through a Ref that
  // is checked first.
  engine::Ref<AuthController> self(this);
  popup->ShowPopup(PopupType::Question, "Confirm Sign Out?",
                   "If you sign out, any unsaved game progress or points will be deleted. Make sure your points are "
                   "synchronized before signing out.",
                   [self] {
                     if (AuthController* c = self.Get()) c->SignOut();
                   },
                   {}, {}, {}, {}, IconStyle::NONE);
}

void AuthController::SignOut() {
  auto saved = AccountManager::fetchLocalAccountData();
  // A guest, or an account without a provider, has no session to end, so nothing happens and the
  // loader is not shown.
  if (!saved || !saved->currentLoginProvider || saved->currentLoginProvider->empty()) return;
  const std::string provider = *saved->currentLoginProvider;
  setLoading(true);
  std::weak_ptr<int> alive = alive_;
  auto stillFor = StillFor();
  auto done = [this, alive, stillFor](bool signedOut) {
    if (alive.expired()) return;
    // The device signs out if the manager reports success and the same account is still saved. On
    // false the account and its points stay as they are and the loader is hidden.
    if (signedOut && stillFor()) {
      // The order matters: points are moved while the account exists, then the account is removed,
      // and the event is raised last so that listeners find a guest.
      UserController::MoveAccountPointsToOutbox();
      AccountManager::RemoveAccount();
      sendToMenu();
      OnAccountSignedOut().Raise();
    } else if (signedOut) {
      engine::Log::Warning("Sign-in: a sign-out answered after the saved account changed; the account stays");
    }
    setLoading(false);
  };
  if (provider == "email")
    emailAuthManager_->SignOutFromEmail(done);
  else if (provider == "google" && providerAuthManager_)
    providerAuthManager_->SignOutFromGoogle(done);
  else if (provider == "facebook" && providerAuthManager_)
    providerAuthManager_->SignOutFromFacebook(done);
  else
    // A provider no sign-in of this device knows: the server session ends, and the device
    // signs out whatever the server says, since nothing here could sign that account in again.
    authHTTPService_->SignOut([done](const AuthenticationResponse&) { done(true); });
}

// ---------------------------------------------------------------- password and verification

void AuthController::requestResetPassword(std::function<void(bool)> callback) {
  setLoading(true);
  std::weak_ptr<int> alive = alive_;
  // Needs no StillFor check, because a reset request leaves the saved account unchanged; the alive
  // check is enough.
  emailAuthManager_->RequestResetPassword(emailVal, [this, alive, callback](const AuthenticationResponse& reply) {
    if (alive.expired()) return;
    if (reply.Succeeded) {
      if (callback) callback(true);
    } else {
      if (callback) callback(false);
      if (auto message = ResetMessage(Code(reply))) Info(message->title, message->body);
    }
    setLoading(false);
  });
}

std::optional<wire::User> AuthController::SavedEmailAccount(const char* noAccountBody) {
  auto saved = AccountManager::fetchLocalAccountData();
  if (!saved) {
    Info("No account detected", noAccountBody);
    return std::nullopt;
  }
  // Tests provider, not currentLoginProvider, which start-up and sign-out use. A missing provider
  // reads as empty and is refused like any non-e-mail account.
  if (saved->provider.value_or("") != "email") {
    Info("Cannot request verification", kNotEmailAccountBody);
    return std::nullopt;
  }
  return saved;
}

void AuthController::requestEmailVerification(std::function<void(bool)> callback) {
  auto saved = SavedEmailAccount("You need to be signed in with an email account to request an email verification.");
  // SavedEmailAccount has already shown the reason. callback is not called on this path, so a
  // caller must not wait for it.
  if (!saved) return;
  setLoading(true);
  std::weak_ptr<int> alive = alive_;
  // The address comes from the saved account, not from emailVal, so text typed in a form has no
  // effect here.
  emailAuthManager_->RequestEmailVerification(
      saved->Email.value_or(""), [this, alive, callback](const AuthenticationResponse& reply) {
        if (alive.expired()) return;
        if (reply.Succeeded) {
          if (callback) callback(true);
        } else {
          // The caller hears of the failure before the popup opens, and codes without a text give
          // the callback alone.
          if (callback) callback(false);
          if (auto message = VerificationMessage(Code(reply), false)) Info(message->title, message->body);
        }
        setLoading(false);
      });
}

void AuthController::verifyEmailWithCode(std::function<void(bool)> callback) {
  auto saved = SavedEmailAccount("You need to be signed in with an email account to verify your email address.");
  if (!saved) return;
  setLoading(true);
  std::weak_ptr<int> alive = alive_;
  // Needed here though not for requesting a code, because a successful check writes the reply's
  // user into the saved account.
  auto stillFor = StillFor();
  emailAuthManager_->VerifyEmailAccount(
      saved->Email.value_or(""), verificationCodeVal,
      [this, alive, stillFor, callback](const AuthenticationResponse& reply) {
        if (alive.expired()) return;
        if (reply.Succeeded && stillFor()) {
          AccountManager::UpdateAccount(reply.User, reply.GameUserData);
          // The account is updated before the callback and the event, so both find the confirmed
          // address when they read it.
          if (callback) callback(true);
          OnAccountVerifiedOrLinked().Raise();
        } else if (reply.Succeeded) {
          engine::Log::Warning("Sign-in: a verification answered after the saved account changed; nothing is updated");
          if (callback) callback(false);
        } else {
          if (callback) callback(false);
          if (auto message = VerificationMessage(Code(reply), true)) Info(message->title, message->body);
        }
        setLoading(false);
      });
}

int AuthController::getPasswordResetSecondsLeft() const {
  // Zero, meaning no wait, is also the answer before OnStart has created the manager.
  return emailAuthManager_ ? emailAuthManager_->getSecondsUntilPasswordReset() : 0;
}
int AuthController::getEmailVerificationSecondsLeft() const {
  return emailAuthManager_ ? emailAuthManager_->getSecondsUntilEmailVerification() : 0;
}

// ---------------------------------------------------------------- which account a reply is for

std::string AuthController::AccountKey() {
  auto saved = AccountManager::fetchLocalAccountData();
  if (!saved) return std::string();
  // An account without an address gets "?", which keeps it distinct from the empty key of a guest.
  // Two accounts without an address share this key.
  std::string key = saved->Email.value_or(std::string("?"));
  // Only A to Z are lowered, so a change of case in the address does not count as another account:
  // "ABC" and "abc" give the same key. Other characters stay as they are.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::function<bool()> AuthController::StillFor() const {
  // The key is computed now and kept in the function; each later call reads the saved account
  // again and compares. A guest's empty key matches as long as nobody has signed in meanwhile,
  // which lets a first sign-in pass.
  return [key = AccountKey()] { return AccountKey() == key; };
}

}  // namespace network
