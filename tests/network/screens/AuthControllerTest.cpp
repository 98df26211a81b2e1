// The sign-in controller's pages without a server: the sign-up checks answer in their order
// with the sign-up markers (a password's length counted in 16-bit units), the same codes on
// the sign-in page mark its own fields, a provider text outside the four starts nothing, and
// the link and verification pre-checks show their popups without calling back.
#include <gtest/gtest.h>

#include "engine/ui/UiTree.h"

#include "engine/GameObject.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/screens/AuthController.h"
#include "network/screens/AuthPages.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "tests/network/PackageTestFixture.h"

using namespace network;

namespace {

// Both provider ids are filled in on a copy of the shared test configuration, so the Google and
// Facebook paths are tested with ids present. The ids_ member below holds the result for each
// test.
NetworkConfig WithClientIds() {
  NetworkConfig c = testsupport::TestNetworkConfig();
  c.googleWebClientId = "client.vorlakin.test";
  c.facebookAppId = "42";
  return c;
}

// Builds the controller, its pages and its popup for each test. The tests then type into the
// controller's fields, call its methods directly or press a button, and read the outcome from the
// markers, the popup, the loading object and the active pages.
class AuthControllerTest : public testsupport::PackageTest {
 protected:
  AuthControllerTest() {
    engine::GameObject* root = engine::GameObject::Create("Root");
    // The root stays inactive while the controller is added and wired. It is switched on only once
    // the pages and the popup manager are in place, so the controller never goes live half
    // connected.
    root->SetActive(false);
    controller = engine::GameObject::Create("Auth", &root->transform())->AddComponent<AuthController>();
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    // The page builder takes the finished controller, so the controller has to exist first. The
    // tests later reach fields, markers and pages through the controller's own members.
    pages = BuildAuthPages(canvas->transform(), *controller);
    popup = BuildPopupView(canvas->transform()).manager;
    controller->popupManager = popup;
    root->SetActive(true);
    Engine().StepFrames(2);
  }
  // A marker reference that is unset or whose object is gone counts as not shown, so the second
  // half is evaluated only for a live object.
  bool Shown(const engine::Ref<engine::GameObject>& marker) const { return marker.Get() && marker->activeSelf(); }
  // Joins the names of the markers now showing, each with a trailing space, in a fixed order. One
  // comparison therefore checks all five: "signup_pass " means that marker and no other, and an
  // empty string means none.
  std::string Markers() const {
    std::string s;
    if (Shown(controller->login_error_email)) s += "login_email ";
    if (Shown(controller->login_error_pass)) s += "login_pass ";
    if (Shown(controller->signup_error_email)) s += "signup_email ";
    if (Shown(controller->signup_error_pass)) s += "signup_pass ";
    if (Shown(controller->signup_error_repeat)) s += "signup_repeat ";
    return s;
  }
  void Type(engine::Ref<engine::InputField>& field, const std::string& text) { field->SetText(text); }

  // Member initialisers run before the constructor body, so these settings are in place before the
  // controller and pages are built.
  testsupport::ScopedNetworkSettings ids_{WithClientIds()};
  AuthController* controller = nullptr;
  AuthPages pages;
  PopupManager* popup = nullptr;
};

}  // namespace

TEST_F(AuthControllerTest, SignUpChecksMarkTheirFieldsInOrderWithoutAPopup) {
  // The first row breaks the email, length and repeat rules at once but expects only the email
  // marker, so checking stops at the first failure. Nine digits fail and ten pass on to the repeat
  // check, which puts the minimum at ten. The third row would pass a byte count with its 11 bytes
  // and leave no marker, so it pins the length to 16-bit units.
  struct Row {
    const char* email;
    const char* password;
    const char* repeat;
    const char* markers;
  } rows[] = {
      {"not an address", "short", "other", "signup_email "},
      {"a@vorlakin.test", "123456789", "123456789", "signup_pass "},
      {"a@vorlakin.test", "p\xC3\xA4ssw\xC3\xB6rd1", "p\xC3\xA4ssw\xC3\xB6rd1", "signup_pass "},  // 9 units, 11 bytes
      {"a@vorlakin.test", "1234567890", "1234567891", "signup_repeat "},
  };
  // The rows share one controller and nothing is reset between them, so each row also shows that a
  // new attempt clears the marker left by the one before.
  for (const auto& row : rows) {
    Type(controller->signup_email, row.email);
    Type(controller->signup_password, row.password);
    Type(controller->signup_repeat_password, row.repeat);
    controller->SignIn("EMAIL_SIGNUP");
    EXPECT_EQ(Markers(), row.markers) << row.email << " / " << row.password;
    // A failed check is told by its marker alone: no popup, and no loading sign that would mean a
    // request had begun.
    EXPECT_FALSE(popup->isShown());
    EXPECT_FALSE(controller->loadingObject->isShown());
    // The fields keep what was typed.
    EXPECT_EQ(controller->signup_password->text(), row.password);
  }
  // The same codes on the sign-in page mark the sign-in fields.
  Type(controller->login_email, "bad");
  // The sign-up repeat marker from the last row was still on before this call. Expecting only the
  // email marker shows that an attempt clears the markers of both pages.
  controller->SignIn("EMAIL_SIGNIN");
  EXPECT_EQ(Markers(), "login_email ");
  Type(controller->login_email, "a@vorlakin.test");
  Type(controller->login_password, "short");
  controller->SignIn("EMAIL_SIGNIN");
  EXPECT_EQ(Markers(), "login_pass ");
  EXPECT_EQ(controller->login_password->text(), "short");
}

TEST_F(AuthControllerTest, TheFieldOperationsKeepTheNamedFieldsTextAndAnyOtherIdTheEmptyText) {
  // Nothing but typing happens here, so emailVal can only follow through the change call wired to
  // the field. The direct call further down then passes an id that names no field, which empties
  // the stored value instead of keeping the old one.
  Type(controller->forgot_pass_email, "reset@vorlakin.test");
  EXPECT_EQ(controller->emailVal, "reset@vorlakin.test");
  controller->emailValueChanged("SOMETHING_ELSE");
  EXPECT_EQ(controller->emailVal, "");
  Type(controller->verify_email_code, "123456");
  EXPECT_EQ(controller->verificationCodeVal, "123456");
}

TEST_F(AuthControllerTest, AProviderTextOutsideTheFourStartsNothing) {
  controller->SignIn("APPLE");
  EXPECT_FALSE(controller->loadingObject->isShown());
  EXPECT_FALSE(popup->isShown());
}

TEST_F(AuthControllerTest, LinkAndVerificationPreChecksShowTheirPopupAndNeverCallBack) {
  // The weights keep the outcomes apart in one sum: a link answered without a user adds 1, one
  // answered with a user adds 100, and a verification callback adds 1000. The expected total of 2
  // can therefore only be two empty link answers.
  int calls = 0;
  struct Row {
    std::function<void()> act;
    const char* title;
    const char* body;
  } signedOut[] = {
      {[&] { controller->linkGoogle([&](std::optional<wire::User> u) { calls += u ? 100 : 1; }); }, "Could not link Google",
       "You must be logged in to link sign in providers to your account."},
      {[&] { controller->linkFacebook([&](std::optional<wire::User> u) { calls += u ? 100 : 1; }); },
       "Could not link Facebook", "You must be signed in to link sign in providers to your account."},
      {[&] { controller->requestEmailVerification([&](bool) { calls += 1000; }); }, "No account detected",
       "You need to be signed in with an email account to request an email verification."},
      {[&] { controller->verifyEmailWithCode([&](bool) { calls += 1000; }); }, "No account detected",
       "You need to be signed in with an email account to verify your email address."},
  };
  // The popup is not closed between rows, so from the second row on the title and body also show
  // that a new refusal replaces the text of the one before.
  for (auto& row : signedOut) {
    row.act();
    EXPECT_TRUE(popup->isShown());
    EXPECT_EQ(popup->POPUP_TITLE->text, row.title);
    EXPECT_EQ(popup->POPUP_BODY->text, row.body);
  }
  EXPECT_EQ(calls, 2);  // the links answer with no account; the verification checks never call back

  wire::User user;
  user.Email = "g@vorlakin.test";
  user.provider = "google";
  // Now there is an account, and it has an email, but its provider is Google. The refusal changes
  // from "No account detected" to "Cannot request verification", so an address alone is not enough
  // to ask for verification.
  AccountManager::SetAccount(user, "google", std::nullopt);
  controller->requestEmailVerification([&](bool) { calls += 1000; });
  EXPECT_EQ(popup->POPUP_TITLE->text, "Cannot request verification");
  controller->verifyEmailWithCode([&](bool) { calls += 1000; });
  EXPECT_EQ(popup->POPUP_TITLE->text, "Cannot request verification");
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(controller->loadingObject->isShown());
}

TEST_F(AuthControllerTest, TheMenusWayInOpensTheAccountPageAndItsButtonsTheOtherPages) {
  // The main menu's sign-in and account entries call sendToMenu.
  controller->sendToMenu();
  EXPECT_TRUE(controller->menuPage->activeSelf());
  // The path is resolved from the menu page downwards, so renaming or moving one of these objects
  // in the page builder breaks the lookup. The null check has to be fatal because the next step
  // dereferences the result.
  engine::GameObject* openSignUp = engine::UiTree::Find(*controller->menuPage.Get(), "Card/GuestActions/OpenSignUp");
  ASSERT_NE(openSignUp, nullptr);
  // Pressing the real button, instead of calling the controller, also covers the connection
  // between the button and the page change.
  openSignUp->GetComponent<engine::Button>()->Press();
  EXPECT_FALSE(controller->menuPage->activeSelf());
  EXPECT_TRUE(controller->signUpPage->activeSelf());
  // Called from the sign-up page this time, so it has to close that page as well as open the menu.
  controller->sendToMenu();
  EXPECT_TRUE(controller->menuPage->activeSelf());
  EXPECT_FALSE(controller->signUpPage->activeSelf());
}
