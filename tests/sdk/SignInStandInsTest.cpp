// The sign-in stand-ins: their tokens are signed with the deployment's key on the engine's
// clock; Google remembers the signed-in account across instances and answers it at once; the
// Facebook login lives in its own file; without a chooser the question ends as a cancel on the
// next frame; the chooser panel answers once with the button pressed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Stores.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Kdf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiTree.h"
#include "sdk/signin/AccountChooserPanel.h"
#include "sdk/signin/SignInChooser.h"
#include "sdk/signin/StandInFacebookLogin.h"
#include "sdk/signin/StandInGoogleSignIn.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

namespace {

// Turns the URL-safe alphabet back into standard Base64 and restores the '=' padding that such
// tokens leave off, so that Base64Decode can read it. A text of 6 characters gets two '=' and one
// of 8 gets none.
std::string FromUrl(std::string text) {
  for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (text.size() % 4) text += '=';
  return text;
}

// The claims of a token whose signature holds under key; a null json when it does not.
nlohmann::json Claims(const std::string& token, const std::string& key) {
  // A token is two Base64 parts, payload then signature, split at the first dot. Without a dot,
  // npos + 1 wraps to 0 and both parts become the whole token, which then has to match its own
  // MAC.
  const size_t dot = token.find('.');
  auto payload = engine::Base64Decode(FromUrl(token.substr(0, dot)));
  auto signature = engine::Base64Decode(FromUrl(token.substr(dot + 1)));
  if (!payload || !signature) return nullptr;
  // The MAC covers the decoded payload bytes, not their Base64 text.
  auto mac = engine::HmacSha256(engine::AsBytes(key), *payload);
  // The four-iterator form of equal also compares the lengths, so a shortened signature fails here
  // and is not read past its end.
  if (!std::equal(mac.begin(), mac.end(), signature->begin(), signature->end())) return nullptr;
  return nlohmann::json::parse(payload->begin(), payload->end());
}

// Both members exist before the constructor body opens the stores in the temporary directory. The
// engine is declared last and so is destroyed first, while the directory is still there.
class SignInStandInsTest : public ::testing::Test {
 protected:
  SignInStandInsTest() { EXPECT_TRUE(engine::Stores::Open(dir_.Path())); }
  // The chooser is shared by the whole process. Clearing it keeps a panel installed by one test
  // from answering in the next, where a missing chooser has to mean a cancel.
  ~SignInStandInsTest() override { sdk::SignInChooser::SetCurrent({}); }
  vktest::TempDir dir_;
  engine::TestEngine engine_;
};

}  // namespace

TEST_F(SignInStandInsTest, GoogleSignsTokensForTheWebClientAndRemembersTheSignedInAccount) {
  sdk::StandInGoogleSignIn google("the key");
  google.SetConfiguration({"web.client", true, true, false});
  // The queued outcome answers the next sign-in in place of a chooser, and this fixture has none
  // at the start.
  google.QueueOutcome(sdk::StandInGoogleSignIn::Account("77", std::string("g@vorlakin.test")));
  std::optional<sdk::GoogleSignInResult> got;
  google.SignIn([&](const sdk::GoogleSignInResult& r) { got = r; });
  EXPECT_FALSE(got);  // later, as from the SDK's screens
  engine_.StepFrames(1);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->status, sdk::GoogleSignInStatus::Succeeded);
  auto claims = Claims(got->user.IdToken, "the key");
  ASSERT_FALSE(claims.is_null());
  EXPECT_EQ(claims["iss"], "google");
  EXPECT_EQ(claims["sub"], "77");
  EXPECT_EQ(claims["email"], "g@vorlakin.test");
  EXPECT_EQ(claims["aud"], "web.client");
  // The expiry is compared to the second with the engine's clock, so a token signed on any other
  // clock would miss it.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(engine_.clock().UtcNow().time_since_epoch()).count();
  EXPECT_EQ(claims["exp"].get<std::int64_t>(), now + 3600);

  // Another instance on the same device: the remembered account answers at once.
  sdk::StandInGoogleSignIn again("the key");
  // Nothing is queued on this instance, so account 77 can only come from what the first one
  // stored. No frame is stepped before the check, because the callback runs inside SignIn.
  again.SetConfiguration({"web.client", true, true, false});
  got.reset();
  again.SignIn([&](const sdk::GoogleSignInResult& r) { got = r; });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->user.UserId, "77");
  // Signing out forgets the stored account, which sends the next SignIn back to asking the
  // chooser.
  again.SignOut();
  // Signed out and no chooser: cancelled on the next frame.
  got.reset();
  again.SignIn([&](const sdk::GoogleSignInResult& r) { got = r; });
  EXPECT_FALSE(got);
  engine_.StepFrames(1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, sdk::GoogleSignInStatus::Canceled);
}

TEST_F(SignInStandInsTest, TheFacebookLoginLivesInItsOwnFileAndAnAccountMayHaveNoEmail) {
  sdk::StandInFacebookLogin facebook("the key");
  std::vector<bool> shown;
  bool ready = false;
  facebook.Init("app.1", [&] { ready = true; }, [&](bool s) { shown.push_back(s); });
  engine_.StepFrames(1);
  ASSERT_TRUE(ready);
  // An account without an email must yield a token with no email claim at all, not a null or empty
  // one.
  facebook.QueueOutcome(sdk::StandInFacebookLogin::Account("fb9", std::nullopt));
  std::optional<sdk::FacebookLoginResult> got;
  facebook.LogInWithReadPermissions({"public_profile", "email"}, [&](const sdk::FacebookLoginResult& r) { got = r; });
  engine_.StepFrames(1);
  ASSERT_TRUE(got && got->AccessToken);
  // By the end of the login, Init's second callback has been told false and then true, once each.
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  auto claims = Claims(got->AccessToken->TokenString, "the key");
  EXPECT_EQ(claims["iss"], "facebook");
  EXPECT_EQ(claims["aud"], "app.1");
  EXPECT_FALSE(claims.contains("email"));
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / sdk::StandInFacebookLogin::kFileName));

  // This instance never had Init called and was given no outcome, so the login it reports was read
  // from the file.
  sdk::StandInFacebookLogin later("the key");
  std::optional<sdk::FacebookLoginStatus> status;
  later.RetrieveLoginStatus([&](const sdk::FacebookLoginStatus& s) { status = s; });
  engine_.StepFrames(1);
  ASSERT_TRUE(status && status->AccessToken);
  EXPECT_FALSE(status->Failed);
  EXPECT_EQ(status->AccessToken->UserId, "fb9");
  later.LogOut();
  status.reset();
  later.RetrieveLoginStatus([&](const sdk::FacebookLoginStatus& s) { status = s; });
  engine_.StepFrames(1);
  ASSERT_TRUE(status);
  // With the login gone, the status still arrives a frame later, but as a failure with a reason.
  EXPECT_TRUE(status->Failed);
  EXPECT_EQ(status->Error, "no stored login");
}

TEST_F(SignInStandInsTest, TheChooserPanelOffersTheRememberedAccountsAndAnswersOnce) {
  sdk::AccountChooserPanel::Install();
  std::vector<sdk::ChooserAnswer::Kind> answers;
  // The single remembered account becomes the button Account0, since the buttons are numbered from
  // zero.
  sdk::SignInChooser::Ask({"Google", {{"1", std::string("a@vorlakin.test"), "a@vorlakin.test"}}},
                          [&](sdk::ChooserAnswer a) { answers.push_back(a.kind); });
  engine_.StepFrames(1);
  engine::GameObject* another = engine::UiTree::Find("SignInChooser/Card/AnotherAccount");
  ASSERT_NE(another, nullptr);
  ASSERT_NE(engine::UiTree::Find("SignInChooser/Card/Account0"), nullptr);
  another->GetComponent<engine::Button>()->Press();
  // Both presses fall within one frame, while the panel's objects still exist. The second must add
  // no answer, and the panel is gone after the next step.
  another->GetComponent<engine::Button>()->Press();
  engine_.StepFrames(1);
  EXPECT_EQ(answers, std::vector<sdk::ChooserAnswer::Kind>{sdk::ChooserAnswer::Kind::Another});
  EXPECT_EQ(engine::UiTree::Find("SignInChooser/Card/AnotherAccount"), nullptr);
}
