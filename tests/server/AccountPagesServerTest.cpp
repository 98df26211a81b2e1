// The account pages over real HTTPS against the stand-in server, pressed as a person would:
// the verification page asks for a code when it opens, the mailed code verifies the address
// and the account page and the menu follow; a reset link asked for on the reset page and
// completed with a new password signs in with that password only; the deletion page's code
// deletes the account, the server forgets it, the device is a guest again with the guest's
// own points kept, and other accounts' waiting points stay in the outbox.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/PointsOutbox.h"
#include "network/client/UserController.h"
#include "network/screens/AccountPageUIController.h"
#include "network/screens/AccountPages.h"
#include "network/screens/AccountSettingsButtonController.h"
#include "network/screens/AuthController.h"
#include "network/screens/AuthPages.h"
#include "network/screens/DeleteAccountUIController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "network/screens/ResetPassController.h"
#include "network/screens/VerifyEmailController.h"
#include "sdk/signin/StandInFacebookLogin.h"
#include "sdk/signin/StandInGoogleSignIn.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace network;

namespace {

constexpr const char* kPassword = "CorrectHorseBattery7";

class AccountPagesServerTest : public ::testing::Test {
 protected:
  AccountPagesServerTest() {
    engine_->clock().Set(world_.Clock().UtcNow());
    EXPECT_TRUE(engine::Stores::Open(dataDir_.Path()));
    root_ = engine::GameObject::Create("Root");
    root_->SetActive(false);
    users_ = engine::GameObject::Create("UserController", &root_->transform())->AddComponent<UserController>();
    users_->showInfo = [this](const UserController::InfoMessage& m) { infos_.push_back(m.title); };
    auth_ = engine::GameObject::Create("AuthController", &root_->transform())->AddComponent<AuthController>();
    canvas_ = engine::Ui::CreateCanvas("PackageCanvas", 100);
    canvas_->transform().SetParent(&root_->transform());
    engine::GameObject* holder = engine::Ui::CreateStretched(account_pages::kHolder, &canvas_->transform());
    signIn_ = BuildAuthPages(canvas_->transform(), *auth_);
    pages_ = BuildAccountPages(holder->transform(), *auth_, *users_);
    profile_ = engine::Ui::CreateElement("Profile", &canvas_->transform());
    row_ = AddAccountSettingsRow(profile_->transform(), pages_, nullptr);
    popup_ = BuildPopupView(canvas_->transform()).manager;
    auth_->popupManager = popup_;
    root_->SetActive(true);
    EXPECT_TRUE(Await([&] { return auth_->startupDone() && !Busy(); }));
  }
  ~AccountPagesServerTest() override { engine_.reset(); }

  bool Await(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return done();
  }
  bool Busy() const { return auth_->loadingObject->isShown() || engine::HttpClient::Instance().Pending() > 0; }
  void Settle() {
    Await([&] { return !Busy(); });
    engine_->StepFrames(30);
  }
  // Presses a button of the package's pages by its name, as a tap would.
  void Press(const std::string& name) {
    for (auto* b : canvas_->gameObject()->GetComponentsInChildren<engine::Button>(true))
      if (b->gameObject()->name == name && b->gameObject()->activeInHierarchy()) {
        b->Press();
        return;
      }
    ADD_FAILURE() << "no button " << name << " on screen";
  }
  static bool On(const engine::Ref<engine::GameObject>& go) { return go.Get() && go->activeInHierarchy(); }
  std::string PopupTitle() const { return popup_->isShown() ? popup_->POPUP_TITLE->text : std::string(); }

  void SignUp(const std::string& email) {
    auth_->ShowPage(auth_->signUpPage.Get());
    auth_->signup_email->SetText(email);
    auth_->signup_password->SetText(kPassword);
    auth_->signup_repeat_password->SetText(kPassword);
    Press("SignUpButton");
    Settle();
    ASSERT_TRUE(AccountManager::hasLocalAccountData());
  }
  void SignIn(const std::string& email, const std::string& password) {
    auth_->ShowPage(auth_->accountLoginPage.Get());
    auth_->login_email->SetText(email);
    auth_->login_password->SetText(password);
    Press("SignInButton");
    Settle();
  }
  void SignOut() {
    auth_->AskForSignOut();
    popup_->Action_OK();
    Settle();
    ASSERT_TRUE(AccountManager::isGuest());
  }
  // The newest secret the server mailed to email, and how many mails of that kind it sent.
  std::pair<std::string, int> Mailed(const std::string& email, const std::string& kind) {
    std::string secret;
    int n = 0;
    const nlohmann::json outbox = world_.ControlGet("outbox?email=" + email);
    for (const auto& m : outbox["mails"])
      if (m["kind"] == kind) {
        secret = m["secret"].get<std::string>();
        ++n;
      }
    return {secret, n};
  }
  bool ServerKnows(const std::string& email) {
    const nlohmann::json state = world_.ControlGet("state");
    for (const auto& u : state["users"])
      if (u["email"] == email) return true;
    return false;
  }

  vktest::TempDir dataDir_;
  servertest::TestWorld world_;
  std::optional<engine::TestEngine> engine_{std::in_place};
  std::shared_ptr<sdk::StandInGoogleSignIn> google_ = std::make_shared<sdk::StandInGoogleSignIn>(servertest::kTokenKey);
  std::shared_ptr<sdk::StandInFacebookLogin> facebook_ =
      std::make_shared<sdk::StandInFacebookLogin>(servertest::kTokenKey);
  sdk::ScopedGoogleSignIn scopedGoogle_{google_};
  sdk::ScopedFacebookLogin scopedFacebook_{facebook_};
  engine::GameObject* root_ = nullptr;
  engine::Canvas* canvas_ = nullptr;
  engine::GameObject* profile_ = nullptr;
  UserController* users_ = nullptr;
  AuthController* auth_ = nullptr;
  AuthPages signIn_;
  AccountPagesView pages_;
  AccountSettingsButtonController* row_ = nullptr;
  PopupManager* popup_ = nullptr;
  std::vector<std::string> infos_;
};

}  // namespace

TEST_F(AccountPagesServerTest, TheVerificationPageAsksForACodeAtOnceAndTheMailedCodeVerifiesTheAddress) {
  const std::string email = "verify@vorlakin.test";
  SignUp(email);
  profile_->SetActive(false);
  profile_->SetActive(true);
  ASSERT_TRUE(On(row_->verifyButton));
  pages_.OpenAccountPage();
  EXPECT_TRUE(On(pages_.account->mail_btn_link));

  // The row's VERIFY opens the page, which asks for a code at once.
  Press("Link");  // the first LINK-named button on screen is the Google row's
  Settle();
  EXPECT_EQ(PopupTitle(), "Could not link Google");  // the stand-in had no account queued: cancelled
  popup_->Action_CLOSE();
  Press(account_pages::kVerifyButton);
  Settle();
  ASSERT_TRUE(pages_.verifyPage->activeSelf());
  EXPECT_EQ(Mailed(email, "verification").second, 1);
  EXPECT_TRUE(pages_.verify->CountdownRunning());
  EXPECT_FALSE(pages_.verify->resendButton->interactable());
  EXPECT_EQ(pages_.verify->resendButtonText->text.rfind("Resend code in: 04m:", 0), 0u)
      << pages_.verify->resendButtonText->text;

  // Opened again within the lock, it only counts down.
  pages_.verifyPage->SetActive(false);
  pages_.OpenVerifyPage();
  Settle();
  EXPECT_EQ(Mailed(email, "verification").second, 1);
  EXPECT_TRUE(pages_.verify->CountdownRunning());

  // A wrong code: its popup, and the page stays.
  const std::string code = Mailed(email, "verification").first;
  auth_->verify_page_code->SetText(code == "000000" ? "111111" : "000000");
  Press("VerifyEmailButton");
  Settle();
  EXPECT_EQ(PopupTitle(), "Incorrect code");
  popup_->Action_CLOSE();
  EXPECT_TRUE(pages_.verifyPage->activeSelf());

  auth_->verify_page_code->SetText(code);
  Press("VerifyEmailButton");
  Settle();
  EXPECT_TRUE(AccountManager::GetAccount()->EmailConfirmed);
  EXPECT_FALSE(pages_.verifyPage->activeSelf());
  EXPECT_TRUE(pages_.accountPage->activeSelf());  // refreshed
  EXPECT_TRUE(On(pages_.account->mail_btn_linked));
  EXPECT_FALSE(On(pages_.account->mail_btn_link));
  EXPECT_TRUE(On(row_->settingsButton));  // the row heard the verification
  EXPECT_FALSE(On(row_->verifyButton));

  // A Google link from the account page refreshes its row.
  google_->QueueOutcome(sdk::StandInGoogleSignIn::Account("g-verify", std::string("other@vorlakin.test")));
  pages_.account->linkGoogle();
  Settle();
  EXPECT_TRUE(On(pages_.account->g_btn_linked));
  EXPECT_FALSE(On(pages_.account->g_btn_link));
}

TEST_F(AccountPagesServerTest, AResetLinkCompletedWithANewPasswordSignsInWithThatPasswordOnly) {
  const std::string email = "reset@vorlakin.test";
  SignUp(email);
  SignOut();

  auth_->ShowPage(auth_->forgotPasswordPage.Get());
  ResetPassController& reset = *signIn_.resetPass;
  EXPECT_EQ(reset.buttonTextToControl->text, "SEND LINK");
  auth_->forgot_pass_email->SetText(email);
  Press("SendResetLink");
  Settle();
  auto [token, mails] = Mailed(email, "passwordReset");
  ASSERT_EQ(mails, 1);
  EXPECT_TRUE(reset.CountdownRunning());
  EXPECT_FALSE(reset.buttonToControl->interactable());
  EXPECT_EQ(reset.buttonTextToControl->text.rfind("Send again in: 04m:", 0), 0u) << reset.buttonTextToControl->text;
  EXPECT_EQ(PopupTitle(), "");

  const std::string newPassword = "BrandNewPassword42";
  EXPECT_EQ(world_.Control("completePasswordReset", {{"token", token}, {"password", newPassword}})["status"], 200);

  SignIn(email, kPassword);
  EXPECT_TRUE(AccountManager::isGuest());
  EXPECT_EQ(PopupTitle(), "Incorrect password");
  popup_->Action_CLOSE();
  SignIn(email, newPassword);
  ASSERT_FALSE(AccountManager::isGuest());
  EXPECT_EQ(AccountManager::GetAccount()->Email, email);
}

TEST_F(AccountPagesServerTest, TheDeletionPagesCodeDeletesTheAccountAndTheDeviceIsAGuestWithItsOwnPoints) {
  const std::string email = "delete@vorlakin.test";
  SignUp(email);
  // The account has points of its own, so the guest's points stay on the device at its sign-in.
  world_.Control("setPoints", {{"email", email}, {"gamePoints", 500}});
  SignOut();
  std::optional<bool> registered;
  users_->registerPoints(40, "AppLovin", *wire::Decimal::Parse("1.25"), false,
                         [&](bool r, bool) { registered = r; });
  ASSERT_TRUE(registered.value_or(false));
  ASSERT_EQ(AccountManager::GetLocalPoints().GetTotalPoints(), 40);
  SignIn(email, kPassword);
  ASSERT_FALSE(AccountManager::isGuest());
  EXPECT_EQ(AccountManager::GetLocalPoints().GetTotalPoints(), 40);
  // Another account's points wait in the outbox; this account's too.
  ASSERT_TRUE(PointsOutbox::Current().Add(
      OutboxEntry::Make(OutboxKind::Registration, servertest::Batch("someone@vorlakin.test", 10, false, 1), true)));
  ASSERT_TRUE(PointsOutbox::Current().Add(OutboxEntry::Make(OutboxKind::Registration, servertest::Batch(email, 10, false, 2), true)));

  pages_.OpenAccountPage();
  Press("OpenDeleteButton");
  ASSERT_TRUE(pages_.deletePage->activeSelf());
  DeleteAccountUIController& d = *pages_.deletion;
  d.verify_delete_code->SetText(d.actualVerificationCode + " ");
  Press("ConfirmDeleteButton");
  Settle();
  EXPECT_TRUE(On(d.codeErrorText));
  EXPECT_TRUE(ServerKnows(email));

  // A deletion the server refuses: its popup, no confirmation page, everything kept.
  world_.Control("forceReply", {{"mode", "error"}, {"path", "api/user/deleteAccount"}, {"errorCode", "INCORRECT_ACCOUNT"}});
  d.verify_delete_code->SetText(d.actualVerificationCode);
  Press("ConfirmDeleteButton");
  Settle();
  EXPECT_EQ(infos_, (std::vector<std::string>{"Unexpected issue"}));
  EXPECT_FALSE(pages_.deletedPage->activeSelf());
  EXPECT_FALSE(d.DeletionRunning());
  EXPECT_TRUE(ServerKnows(email));
  EXPECT_FALSE(AccountManager::isGuest());

  Press("ConfirmDeleteButton");
  Settle();
  EXPECT_TRUE(pages_.deletedPage->activeSelf());
  EXPECT_FALSE(ServerKnows(email));
  EXPECT_TRUE(AccountManager::isGuest());
  EXPECT_FALSE(AccountManager::hasActiveSignIn());
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::LocalAccountData));
  // The guest's own points stay; the deleted account's waiting points went with it.
  EXPECT_EQ(AccountManager::GetLocalPoints().GetTotalPoints(), 40);
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Email(), "someone@vorlakin.test");

  Press("DeletedOkButton");
  EXPECT_FALSE(pages_.deletedPage->activeSelf());
  EXPECT_FALSE(pages_.deletePage->activeSelf());
  EXPECT_FALSE(pages_.accountPage->activeSelf());
  // The account page no longer opens for the guest.
  pages_.OpenAccountPage();
  EXPECT_FALSE(pages_.accountPage->activeSelf());
}
