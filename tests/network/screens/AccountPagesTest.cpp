// The account pages without a server: the account page's rows for each kind of account (the
// Apple row hidden even with an Apple identity), the menu's Settings or Verify choice, the
// deletion page's code check, and the resend countdowns of the reset and verification pages on
// game time over the injected UTC clock, a lock that ran out while the page was closed
// included.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/TimeUtils.h"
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
#include "tests/network/PackageTestFixture.h"

using namespace network;

namespace {

// Builds the sign-in pages, the account pages and the menu row anew for each test over the account
// store, with engine time and the UTC clock moved by the test.
class AccountPagesTest : public testsupport::PackageTest {
 protected:
  AccountPagesTest() {
    engine::GameObject* root = engine::GameObject::Create("Root");
    // The controllers live under an inactive root until pages, popup and message handler are
    // connected, so neither becomes active half wired.
    root->SetActive(false);
    users = engine::GameObject::Create("UserController", &root->transform())->AddComponent<UserController>();
    users->showInfo = [this](const UserController::InfoMessage& m) { infos.push_back(m.title); };
    auth = engine::GameObject::Create("Auth", &root->transform())->AddComponent<AuthController>();
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    engine::GameObject* holder = engine::Ui::CreateStretched(account_pages::kHolder, &canvas->transform());
    signIn = BuildAuthPages(canvas->transform(), *auth);
    pages = BuildAccountPages(holder->transform(), *auth, *users);
    engine::GameObject* menu = engine::Ui::CreateElement("Profile", &canvas->transform());
    // Kept closed, so that a test opens the menu itself; its opening is what refreshes the
    // Settings or Verify choice.
    menu->SetActive(false);
    settings = AddAccountSettingsRow(menu->transform(), pages, nullptr);
    auth->popupManager = BuildPopupView(canvas->transform()).manager;
    root->SetActive(true);
    Engine().StepFrames(2);
  }

  // ASSERT inside a helper leaves only the helper: a failed save is reported but the test goes on.
  // The same holds for Lock.
  static void Save(const wire::User& user) { ASSERT_TRUE(AccountManager::saveLocalAccountData(user)); }
  // The base account of the tests, with no linked identities; rows change provider and ids from
  // here.
  static wire::User EmailAccount(bool confirmed) {
    wire::User u;
    u.Email = "ada@vorlakin.test";
    u.provider = "email";
    u.currentLoginProvider = "email";
    u.EmailConfirmed = confirmed;
    return u;
  }
  // Looks at the object's own flag, not at its parents', and takes an empty reference as off.
  static bool On(const engine::Ref<engine::GameObject>& go) { return go.Get() && go->activeSelf(); }
  // Writes the moment the lock began, not its end. With ago at 120 seconds, 180 of the 300 are
  // left when a page is opened.
  void Lock(const char* key, std::chrono::seconds ago = std::chrono::seconds(0)) {
    ASSERT_TRUE(EncryptedSave::secureSave(key, TimeUtils::GetCurrentTime().PlusTicks(-ago.count() * wire::UtcDateTime::kTicksPerSecond)));
  }
  // Game time in quarter seconds, within the frame time's cap.
  void Seconds(int n) { Engine().StepFrames(n * 4, 0.25); }

  UserController* users = nullptr;
  AuthController* auth = nullptr;
  AuthPages signIn;
  AccountPagesView pages;
  AccountSettingsButtonController* settings = nullptr;
  std::vector<std::string> infos;
};

}  // namespace

TEST_F(AccountPagesTest, TheAccountPageShowsTheRowsOfEachKindOfAccount) {
  // The checks append a word and a space in a fixed order, so an expected text must follow that
  // order and keep its last space.
  struct Row {
    const char* name;
    const char* provider;
    const char* google;
    const char* facebook;
    const char* apple;
    bool confirmed;
    const char* username;
    // Shown: Google link/linked, Facebook link/linked, the Apple row, the e-mail row, its
    // verify entry and its verified mark.
    const char* shown;
    const char* at;
  } rows[] = {
      {"e-mail, unconfirmed", "email", "", "", "", false, "", "g_link f_link mail mail_link ", ""},
      {"e-mail, confirmed", "email", "", "", "", true, "frodo_b1", "g_link f_link mail mail_linked ", "@frodo_b1"},
      {"e-mail with both links", "email", "g-1", "fb-1", "", true, "", "g_linked f_linked mail mail_linked ", ""},
      {"Google with an Apple id", "google", "g-2", "", "apple-7", false, "sam", "g_linked f_link ", "@sam"},
      {"Facebook", "facebook", "", "fb-3", "", true, "", "g_link f_linked ", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    wire::User u = EmailAccount(row.confirmed);
    u.provider = row.provider;
    u.currentLoginProvider = row.provider;
    // An empty cell leaves the id unset instead of storing an empty text.
    if (*row.google) u.GoogleProviderId = row.google;
    if (*row.facebook) u.FacebookProviderId = row.facebook;
    if (*row.apple) u.AppleProviderId = row.apple;
    if (*row.username) u.Username = row.username;
    Save(u);
    // Closing first makes each opening a real one, so the page reads the account just saved.
    pages.accountPage->SetActive(false);
    pages.OpenAccountPage();
    ASSERT_TRUE(pages.accountPage->activeSelf());
    AccountPageUIController& p = *pages.account;
    std::string shown;
    if (On(p.g_btn_link)) shown += "g_link ";
    if (On(p.g_btn_linked)) shown += "g_linked ";
    if (On(p.f_btn_link)) shown += "f_link ";
    if (On(p.f_btn_linked)) shown += "f_linked ";
    if (On(p.appleVerificationProvider)) shown += "apple ";
    if (On(p.emailVerificationProvider)) shown += "mail ";
    // The two marks count only while the e-mail row is on, because On sees just their own flags.
    if (On(p.emailVerificationProvider) && On(p.mail_btn_link)) shown += "mail_link ";
    if (On(p.emailVerificationProvider) && On(p.mail_btn_linked)) shown += "mail_linked ";
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(p.email->text, "ada@vorlakin.test");
    EXPECT_EQ(p.username->text, row.at);  // never a lone "@"
  }
  // A guest's opening closes the page again.
  AccountManager::RemoveAccount();
  pages.accountPage->SetActive(false);
  pages.OpenAccountPage();
  EXPECT_FALSE(pages.accountPage->activeSelf());
  // The sign-in controller's page switch closes it too.
  EXPECT_EQ(auth->accountPage.Get(), pages.accountPage);
}

TEST_F(AccountPagesTest, TheMenuShowsVerifyOnlyForAnUnconfirmedEmailAccountAndHearsTheVerification) {
  // Verify needs an e-mail account that is unconfirmed and has no linked identity. The rows change
  // provider but leave currentLoginProvider at email, so that field alone does not bring up
  // Verify: the unconfirmed Google row still shows Settings.
  struct Row {
    const char* name;
    bool account;
    const char* provider;
    const char* google;
    const char* facebook;
    bool confirmed;
    bool verify;
  } rows[] = {
      {"guest", false, "", "", "", false, false},
      {"e-mail, unconfirmed", true, "email", "", "", false, true},
      {"e-mail, confirmed", true, "email", "", "", true, false},
      {"Google, confirmed", true, "google", "g-1", "", true, false},
      {"Google, unconfirmed", true, "google", "g-1", "", false, false},
      {"e-mail with a Facebook link", true, "email", "", "fb-1", false, false},
  };
  engine::GameObject* row = settings->gameObject();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AccountManager::RemoveAccount();
    if (r.account) {
      wire::User u = EmailAccount(r.confirmed);
      u.provider = r.provider;
      if (*r.google) u.GoogleProviderId = r.google;
      if (*r.facebook) u.FacebookProviderId = r.facebook;
      Save(u);
    }
    // The row sits in the menu, so closing and opening the parent repeats the menu's opening and
    // makes the row choose again.
    row->transform().parent()->gameObject().SetActive(false);
    row->transform().parent()->gameObject().SetActive(true);
    EXPECT_EQ(On(settings->verifyButton), r.verify);
    EXPECT_EQ(On(settings->settingsButton), !r.verify);
  }
  // A verification switches the row without its reopening.
  AccountManager::RemoveAccount();
  Save(EmailAccount(false));
  row->transform().parent()->gameObject().SetActive(false);
  row->transform().parent()->gameObject().SetActive(true);
  Engine().Step();
  ASSERT_TRUE(On(settings->verifyButton));
  // The store is updated before the event, because the event carries no account and its listeners
  // have to find the new state there.
  AccountManager::UpdateAccount(EmailAccount(true), std::nullopt);
  AuthController::OnAccountVerifiedOrLinked().Raise();
  EXPECT_FALSE(On(settings->verifyButton));
  EXPECT_TRUE(On(settings->settingsButton));
}

TEST_F(AccountPagesTest, TheDeletionPageSendsNothingUnlessTheShownCodeIsTypedExactly) {
  Save(EmailAccount(true));
  // Queued before the opening, since the page draws its code as it opens.
  Engine().random().QueueInt(123456);
  pages.OpenDeletePage();
  DeleteAccountUIController& d = *pages.deletion;
  EXPECT_EQ(d.confirmationCodeText->text, "123456");
  EXPECT_EQ(d.actualVerificationCode, "123456");
  EXPECT_EQ(d.verify_delete_code->text(), "");
  EXPECT_FALSE(On(d.codeErrorText));
  // Later checks compare against this count, so a request already waiting does not disturb them.
  const size_t pendingBefore = engine::HttpClient::Instance().Pending();
  // The match is exact: spaces are not trimmed, and a prefix, a longer text, an empty field and
  // another code of the right length each show the error.
  for (const char* typed : {"123456 ", " 123456", "12345", "1234567", "", "654321"}) {
    SCOPED_TRACE(std::string("typed \"") + typed + "\"");
    d.verify_delete_code->SetText(typed);
    EXPECT_FALSE(On(d.codeErrorText));  // typing hides it
    d.RequestAccountDeletion();
    EXPECT_TRUE(On(d.codeErrorText));
    EXPECT_FALSE(d.DeletionRunning());
    EXPECT_EQ(engine::HttpClient::Instance().Pending(), pendingBefore);
  }
  // Each opening draws a new code and empties the field.
  pages.deletePage->SetActive(false);
  Engine().random().QueueInt(987654);
  pages.OpenDeletePage();
  EXPECT_EQ(d.confirmationCodeText->text, "987654");
  EXPECT_EQ(d.verify_delete_code->text(), "");
  EXPECT_FALSE(On(d.codeErrorText));
  // The old code no longer confirms; the shown one sends the request, once.
  d.verify_delete_code->SetText("123456");
  d.RequestAccountDeletion();
  EXPECT_TRUE(On(d.codeErrorText));
  d.verify_delete_code->SetText("987654");
  d.RequestAccountDeletion();
  EXPECT_FALSE(On(d.codeErrorText));
  EXPECT_TRUE(d.DeletionRunning());
  EXPECT_EQ(engine::HttpClient::Instance().Pending(), pendingBefore + 1);
  // A second press while the deletion runs is swallowed, so the count stays one above the start.
  d.RequestAccountDeletion();
  EXPECT_EQ(engine::HttpClient::Instance().Pending(), pendingBefore + 1);
  // The codes drawn are six digits: the lowest and highest of the range.
  pages.deletePage->SetActive(false);
  // The queued values lie outside the range, and the draw ends at the nearer bound: 0 gives 100000
  // and 2'000'000 gives 999999. The code therefore has six digits without leading zeros.
  Engine().random().QueueInt(0);
  pages.OpenDeletePage();
  EXPECT_EQ(d.actualVerificationCode, "100000");
  pages.deletePage->SetActive(false);
  Engine().random().QueueInt(2'000'000);
  pages.OpenDeletePage();
  EXPECT_EQ(d.actualVerificationCode, "999999");
}

TEST_F(AccountPagesTest, TheResendButtonsCountTheLockDownFrom300SecondsThenReadTheResendText) {
  struct Page {
    const char* name;
    const char* key;
    const char* prefix;
    const char* resend;
  } kinds[] = {{"reset", EncryptedSaveKeys::ResetPassword, "Send again in: ", "Resend link"},
               {"verification", EncryptedSaveKeys::VerifyEmail, "Resend code in: ", "Resend verification code"}};
  // The label shows one second less than is left, so the opening reads 04m:59s and, 59 seconds
  // later, 300 - 59 - 1 = 240 reads 04m:00s. The button is released at 299 together with 00m:00s,
  // one second before the resend text appears.
  struct Step {
    int at;  // seconds after the opening
    const char* count;  // nullptr: the resend text
    bool interactable;
  } steps[] = {{0, "04m:59s", false},   {1, "04m:58s", false},  {59, "04m:00s", false}, {60, "03m:59s", false},
               {238, "01m:01s", false}, {298, "00m:01s", false}, {299, "00m:00s", true}, {300, nullptr, true},
               {310, nullptr, true}};
  Save(EmailAccount(false));
  for (const Page& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const bool reset = std::string(kind.name) == "reset";
    // The lock has to be stored before the page opens, because the opening reads it to start the
    // countdown.
    Lock(kind.key);
    engine::Text* label = reset ? signIn.resetPass->buttonTextToControl.Get() : pages.verify->resendButtonText.Get();
    engine::Button* button = reset ? signIn.resetPass->buttonToControl.Get() : pages.verify->resendButton.Get();
    if (reset) auth->ShowPage(auth->forgotPasswordPage.Get());
    else pages.OpenVerifyPage();
    int now = 0;
    for (const Step& s : steps) {
      // Steps hold absolute seconds and only the difference is played, so they must stay in
      // ascending order.
      Seconds(s.at - now);
      now = s.at;
      SCOPED_TRACE(s.at);
      EXPECT_EQ(label->text, s.count ? std::string(kind.prefix) + s.count : std::string(kind.resend));
      EXPECT_EQ(button->interactable(), s.interactable);
    }
    // Minutes do not roll over into hours: 3725 seconds are 62 minutes and 5 seconds.
    EXPECT_EQ(ResendCountdown::Format(kind.prefix, 3725), std::string(kind.prefix) + "62m:05s");
  }
  EXPECT_EQ(engine::HttpClient::Instance().Pending(), 0u);  // a running lock asks for nothing
}

TEST_F(AccountPagesTest, ALockThatRanOutWhileThePageWasClosedShowsTheResendTextOnAnEnabledButton) {
  Save(EmailAccount(false));
  // The reset page, closed 10 seconds into its countdown.
  Lock(EncryptedSaveKeys::ResetPassword);
  auth->ShowPage(auth->forgotPasswordPage.Get());
  // Ten seconds leave 290, shown as 289: 04m:49s.
  Seconds(10);
  ResetPassController& reset = *signIn.resetPass;
  EXPECT_EQ(reset.buttonTextToControl->text, "Send again in: 04m:49s");
  auth->ShowPage(nullptr);
  EXPECT_FALSE(auth->forgotPasswordPage->activeSelf());
  // Moves the UTC clock alone, which is what the lock is measured on; the frames that drive a
  // countdown advance separately. Five minutes cover the whole lock of 300 seconds, so the
  // reopened page has nothing left to count.
  Engine().clock().Advance(std::chrono::minutes(5));
  Seconds(1);
  auth->ShowPage(auth->forgotPasswordPage.Get());
  EXPECT_EQ(reset.buttonTextToControl->text, "Resend link");
  EXPECT_TRUE(reset.buttonToControl->interactable());
  EXPECT_FALSE(reset.CountdownRunning());
  // Reopened within the lock, the countdown starts anew from what is left of it.
  auth->ShowPage(nullptr);
  // Begun 120 seconds ago, so 180 are left and the label reads 179, 02m:59s.
  Lock(EncryptedSaveKeys::ResetPassword, std::chrono::seconds(120));
  auth->ShowPage(auth->forgotPasswordPage.Get());
  EXPECT_EQ(reset.buttonTextToControl->text, "Send again in: 02m:59s");
  EXPECT_FALSE(reset.buttonToControl->interactable());
  // Starting the lock again while it runs replaces the countdown: one text, one counter.
  Seconds(10);
  // Stepping frames leaves the UTC clock where it was, so it is moved by the same ten seconds. The
  // lock is then 130 seconds old, 170 are left and the restart reads 02m:49s, where the running
  // countdown already stood.
  Engine().clock().Advance(std::chrono::seconds(10));
  reset.StartButtonLock();
  EXPECT_EQ(reset.buttonTextToControl->text, "Send again in: 02m:49s");
  // A second counter left running would take off more than one second here.
  Seconds(1);
  EXPECT_EQ(reset.buttonTextToControl->text, "Send again in: 02m:48s");
  // With the second before it this makes 170, the whole rest of the lock.
  Seconds(169);
  EXPECT_EQ(reset.buttonTextToControl->text, "Resend link");

  // The verification page, closed during its countdown: reopened after the lock, the button
  // reads the resend text while the new code is asked for at once.
  Lock(EncryptedSaveKeys::VerifyEmail);
  pages.OpenVerifyPage();
  Seconds(30);
  VerifyEmailController& verify = *pages.verify;
  EXPECT_EQ(verify.resendButtonText->text, "Resend code in: 04m:29s");
  pages.verifyPage->SetActive(false);
  Engine().clock().Advance(std::chrono::minutes(5) + std::chrono::seconds(1));
  // Taken after the lock has run out and right before the opening, so the one request more is the
  // opening's own.
  const size_t before = engine::HttpClient::Instance().Pending();
  pages.OpenVerifyPage();
  EXPECT_EQ(verify.resendButtonText->text, "Resend verification code");
  EXPECT_TRUE(verify.resendButton->interactable());
  EXPECT_EQ(engine::HttpClient::Instance().Pending(), before + 1);
}
