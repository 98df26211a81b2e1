// The profile page's user-name and referral rows against the real stand-in server: a
// success updates the page, a refusal shows its popup and leaves the page as it was, and an
// answer that finds no saved account any more changes nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/crypto/Base64.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/UserController.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/MainMenuUIController.h"
#include "network/screens/MainMenuView.h"
#include "network/screens/OpenAppOrUrl.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace network;

namespace {

class ProfilePageServerTest : public ::testing::Test {
 protected:
  ProfilePageServerTest() {
    EXPECT_TRUE(engine::Stores::Open(dataDir_.Path()));
    engine::GameObject* root = engine::GameObject::Create("PackageRoot");
    auto* switches = root->AddComponent<HapticAndSoundController>();
    auto* links = root->AddComponent<OpenAppOrUrl>();
    users_ = engine::GameObject::Create("UserController", &root->transform())->AddComponent<UserController>();
    users_->showInfo = [this](const UserController::InfoMessage& m) { popups_.push_back(m.title + " / " + m.body); };
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas");
    canvas->transform().SetParent(&root->transform());
    view_ = BuildMainMenu(canvas->transform(), *switches, *links);
  }
  ~ProfilePageServerTest() override { engine_.reset(); }

  bool Await(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Signs up over the web API as the sign-in controller would, and saves the account.
  void SignUp(const std::string& email) {
    AuthenticationHTTPService auth;
    std::optional<wire::AuthenticationResponse> reply;
    auth.SignInWithEmail(email, engine::Base64Encode(engine::AsBytes(std::string("correct horse battery"))), true,
                         [&](const wire::AuthenticationResponse& r) { reply = r; });
    ASSERT_TRUE(Await([&] { return reply.has_value(); }));
    ASSERT_TRUE(reply->Succeeded) << servertest::Code(reply->ErrorMessage);
    AccountManager::SetAccount(reply->User, "email", reply->GameUserData);
  }
  // Types into a row and presses its SET button; waits for the request to settle.
  void TypeAndSet(engine::InputField* field, const std::string& text, const char* section) {
    field->SetText(text);
    const size_t before = popups_.size();
    const auto account = AccountManager::GetAccount();
    for (auto* b : view_.page->GetComponentsInChildren<engine::Button>(true))
      if (b->gameObject()->name == "SetButton" && b->transform().parent()->gameObject().name == section) b->Press();
    Await([&] { return popups_.size() > before || AccountManager::GetAccount() != account; });
    engine_->StepFrames(2);
  }
  MainMenuUIController& Page() { return *view_.controller; }

  vktest::TempDir dataDir_;
  servertest::TestWorld world_;
  std::optional<engine::TestEngine> engine_{std::in_place};
  UserController* users_ = nullptr;
  MainMenuView view_;
  std::vector<std::string> popups_;
};

TEST_F(ProfilePageServerTest, TheUserNameAndReferralRowsFollowTheServersAnswers) {
  // The referrer, with a user name of their own.
  SignUp("frodo@vorlakin.test");
  users_->setUsername("frodo_b1", {});
  ASSERT_TRUE(Await([] {
    auto a = AccountManager::GetAccount();
    return a && a->Username == std::optional<std::string>("frodo_b1");
  }));
  AccountManager::RemoveAccount();
  engine::HttpClient::Instance().ClearCookies();

  SignUp("sam@vorlakin.test");
  view_.pagePanel->ShowImmediate();
  engine_->Step();
  ASSERT_TRUE(Page().usernameSection->activeSelf());
  ASSERT_FALSE(Page().showInviteStats->activeSelf());

  // Refused on the device: the popup, and the page as it was.
  TypeAndSet(Page().setUsernameRow.Get(), "abc", "UsernameSection");
  ASSERT_EQ(popups_.size(), 1u);
  EXPECT_EQ(popups_[0].rfind("Username is invalid / ", 0), 0u);
  EXPECT_TRUE(Page().usernameSection->activeSelf());
  EXPECT_EQ(Page().username->text, "");

  // Refused by the server: taken by the referrer.
  TypeAndSet(Page().setUsernameRow.Get(), "FRODO_B1", "UsernameSection");
  ASSERT_EQ(popups_.size(), 2u);
  EXPECT_EQ(popups_[1].rfind("Username already taken / ", 0), 0u);
  EXPECT_TRUE(Page().usernameSection->activeSelf());

  TypeAndSet(Page().setUsernameRow.Get(), "samwise1", "UsernameSection");
  EXPECT_EQ(popups_.size(), 2u);
  EXPECT_FALSE(Page().usernameSection->activeSelf());
  EXPECT_TRUE(Page().showInviteStats->activeSelf());
  EXPECT_EQ(Page().username->text, "@samwise1");

  // The referral: one's own name is refused on the device, then the referrer is taken.
  ASSERT_TRUE(Page().referralSection->activeSelf());
  TypeAndSet(Page().referral_username.Get(), "SamWise1", "ReferralSection");
  ASSERT_EQ(popups_.size(), 3u);
  EXPECT_EQ(popups_[2], "Oops.. / You cannot use your own username as your referral.");
  EXPECT_FALSE(Page().invitedBy->activeSelf());
  TypeAndSet(Page().referral_username.Get(), "frodo_b1", "ReferralSection");
  EXPECT_EQ(popups_.size(), 3u);
  EXPECT_FALSE(Page().referralSection->activeSelf());
  EXPECT_TRUE(Page().invitedBy->activeSelf());
  EXPECT_EQ(Page().invitedByUsername->text, "@frodo_b1");
}

TEST_F(ProfilePageServerTest, AnAnswerThatFindsNoSavedAccountChangesNothingOnThePage) {
  SignUp("pippin@vorlakin.test");
  view_.pagePanel->ShowImmediate();
  engine_->Step();
  Page().setUsernameRow->SetText("pippin_t");
  std::vector<std::pair<bool, bool>> answers;  // succeeded, with a user
  users_->setUsername("pippin_t", [&](bool ok, const std::optional<wire::User>& user) {
    answers.emplace_back(ok, user.has_value());
  });
  Page().setUsername();  // the page's own request, answered the same way
  AccountManager::RemoveAccount();  // signed out while both are on their way
  ASSERT_TRUE(Await([&] { return !answers.empty(); }));
  engine_->StepFrames(30);
  // The two requests race for the same name, so either may be the one the server refuses; what
  // matters is that neither answer hands over an account.
  EXPECT_FALSE(answers[0].second);
  EXPECT_TRUE(Page().usernameSection->activeSelf());
  EXPECT_FALSE(Page().showInviteStats->activeSelf());
  EXPECT_EQ(Page().username->text, "");
}

}  // namespace
