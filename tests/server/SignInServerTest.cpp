// Google and Facebook sign-in and the sign-in controller's start-up over real HTTPS against the
// stand-in server, with the SDK stand-ins scripted: provider tokens minted on the engine's
// clock with the shared key sign in and link; each start-up path raises exactly one start
// event and hides the full-screen loader.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/Time.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/EmailAuthManager.h"
#include "network/client/GameSettings.h"
#include "network/client/LocalAccountData.h"
#include "network/client/PointsOutbox.h"
#include "network/client/ProviderAuthManager.h"
#include "network/screens/AuthController.h"
#include "network/screens/AuthPages.h"
#include "sdk/signin/StandInFacebookLogin.h"
#include "sdk/signin/StandInGoogleSignIn.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace network;

namespace {

class SignInServerTest : public ::testing::Test {
 protected:
  SignInServerTest() { NewRun(); }
  // The manager was built on the raw pointer service_.get(), so it goes before the service, and
  // both go before the engine.
  ~SignInServerTest() override {
    manager_.reset();
    service_.reset();
    engine_.reset();
  }
  // Acts as an app restart: everything held in memory is replaced, and only the store directory
  // and the server world carry over. A test may set dir_ first to start on another install.
  // Pointers taken from google_, facebook_ or service_ before the call belong to the old run.
  void NewRun() {
    manager_.reset();
    service_.reset();
    engine_.reset();
    engine_.emplace();
    // Puts the engine on the server world's time, since the provider tokens are minted on the
    // engine's clock and both sides should agree on the time when a run starts.
    engine_->clock().Set(world_.Clock().UtcNow());
    ASSERT_TRUE(engine::Stores::Open(dir_));
    google_ = std::make_shared<sdk::StandInGoogleSignIn>(servertest::kTokenKey);
    facebook_ = std::make_shared<sdk::StandInFacebookLogin>(servertest::kTokenKey);
    scopedGoogle_.emplace(google_);
    scopedFacebook_.emplace(facebook_);
    service_ = std::make_unique<AuthenticationHTTPService>();
    manager_ = std::make_unique<ProviderAuthManager>(service_.get());
  }
  // Steps the engine and polls HTTP by turns until done() holds, so replies and frame-driven
  // callbacks can both arrive. The limit is 30 seconds of real time, whatever the engine's clock
  // says. A condition that already holds returns true without a step, and the last check after the
  // loop still counts one met in the final pass.
  bool Await(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Turns a callback-style sign-in into a plain call: it starts the request, pumps until the reply
  // is stored and returns it. On a timeout the test is marked failed and an error response "<no
  // reply>" comes back, so callers can read the result without checking for an empty optional.
  wire::AuthenticationResponse Call(const std::function<void(ProviderAuthManager::Reply)>& call) {
    std::optional<wire::AuthenticationResponse> got;
    call([&](const wire::AuthenticationResponse& r) { got = r; });
    EXPECT_TRUE(Await([&] { return got.has_value(); }));
    return got.value_or(wire::AuthenticationResponse::ErrorResponse("<no reply>"));
  }

  vktest::TempDir dataDir_;
  // Kept apart from dataDir_ so that a test can point the next NewRun at another directory. It is
  // initialized from dataDir_ and so must be declared after it.
  std::filesystem::path dir_ = dataDir_.Path();
  servertest::TestWorld world_;
  std::optional<engine::TestEngine> engine_;
  std::shared_ptr<sdk::StandInGoogleSignIn> google_;
  std::shared_ptr<sdk::StandInFacebookLogin> facebook_;
  std::optional<sdk::ScopedGoogleSignIn> scopedGoogle_;
  std::optional<sdk::ScopedFacebookLogin> scopedFacebook_;
  std::unique_ptr<AuthenticationHTTPService> service_;
  std::unique_ptr<ProviderAuthManager> manager_;
};

}  // namespace

TEST_F(SignInServerTest, GoogleSignsInWithAMintedTokenAndTheRememberedAccountSignsInAtOnceNextTime) {
  bool ready = false;
  manager_->Initialize([&] { ready = true; });
  ASSERT_TRUE(Await([&] { return ready; }));
  google_->QueueOutcome(sdk::StandInGoogleSignIn::Account("g-1", std::string("gamer@vorlakin.test")));
  auto reply = Call([&](auto cb) { manager_->SignInWithGoogle(cb); });
  ASSERT_TRUE(reply.Succeeded) << servertest::Code(reply.ErrorMessage);
  EXPECT_EQ(reply.User->Email, std::string("gamer@vorlakin.test"));
  EXPECT_EQ(reply.User->provider, std::string("google"));

  NewRun();
  // This run does not wait for the initialization callback, so the silent sign-in is requested
  // right behind Initialize.
  manager_->Initialize([] {});
  std::optional<wire::AuthenticationResponse> silent;
  manager_->SignInWithGoogleSilently([&](const wire::AuthenticationResponse& r) { silent = r; });
  ASSERT_TRUE(Await([&] { return silent.has_value(); }));
  EXPECT_TRUE(silent->Succeeded) << servertest::Code(silent->ErrorMessage);
  EXPECT_EQ(google_->SignInsStarted(), 1);
}

TEST_F(SignInServerTest, FacebookSignsInLinksToAnEmailAccountAndAnAccountWithoutEmailIsRefused) {
  bool ready = false;
  manager_->Initialize([&] { ready = true; });
  ASSERT_TRUE(Await([&] { return ready; }));
  EXPECT_EQ(facebook_->AppId(), std::string(servertest::kFacebookAppId));
  EXPECT_EQ(facebook_->Activations(), 1);

  // The account carries no e-mail address, which must end in FB_NO_EMAIL although the Facebook
  // login itself gave an account.
  facebook_->QueueOutcome(sdk::StandInFacebookLogin::Account("fb-no-mail", std::nullopt));
  EXPECT_EQ(servertest::Code(Call([&](auto cb) { manager_->SignInWithFacebook(cb); }).ErrorMessage), "FB_NO_EMAIL");
  EXPECT_EQ(facebook_->LastPermissions(), (std::vector<std::string>{"public_profile", "email"}));

  // Shares service_ with manager_, so the link request further down goes out on the session that
  // this sign-up opens.
  EmailAuthManager email(service_.get());
  std::optional<wire::AuthenticationResponse> up;
  email.SignUpWithEmail("linker@vorlakin.test", "a long enough password", "a long enough password",
                        [&](const wire::AuthenticationResponse& r) { up = r; });
  ASSERT_TRUE(Await([&] { return up.has_value(); }));
  ASSERT_TRUE(up->Succeeded);
  // The Facebook address differs from the sign-up address on purpose: the silent sign-in later can
  // then tell an account found through the link from one found by matching e-mail.
  facebook_->QueueOutcome(sdk::StandInFacebookLogin::Account("fb-linked", std::string("other@vorlakin.test")));
  auto linked = Call([&](auto cb) { manager_->LinkFacebookSignIn(cb); });
  ASSERT_TRUE(linked.Succeeded) << servertest::Code(linked.ErrorMessage);
  EXPECT_FALSE(manager_->isLinkingFacebookAccount());

  // The stored login signs in silently in the next run, into the account it was linked to.
  NewRun();
  manager_->Initialize([] {});
  auto silent = Call([&](auto cb) { manager_->SignInWithFacebookSilently(cb); });
  ASSERT_TRUE(silent.Succeeded) << servertest::Code(silent.ErrorMessage);
  EXPECT_EQ(silent.User->Email, std::string("linker@vorlakin.test"));

  std::optional<bool> out;
  manager_->SignOutFromFacebook([&](bool b) { out = b; });
  ASSERT_TRUE(Await([&] { return out.has_value(); }));
  EXPECT_TRUE(*out);
  EXPECT_FALSE(facebook_->IsLoggedIn());
}

TEST_F(SignInServerTest, AGoogleSignOutWhoseServerCallFailsReportsFalseWithTheSdkSignedOut) {
  manager_->Initialize([] {});
  google_->QueueOutcome(sdk::StandInGoogleSignIn::Account("g-2", std::string("out@vorlakin.test")));
  ASSERT_TRUE(Call([&](auto cb) { manager_->SignInWithGoogle(cb); }).Succeeded);
  // Only the sign-out path is forced to fail, and only after the sign-in has succeeded, so the
  // false below comes from the server's half of the sign-out.
  world_.Control("forceReply", {{"mode", "error"}, {"path", "api/auth/signout"}, {"errorCode", "INTERNAL_ERROR"}});
  std::optional<bool> out;
  manager_->SignOutFromGoogle([&](bool b) { out = b; });
  ASSERT_TRUE(Await([&] { return out.has_value(); }));
  EXPECT_FALSE(*out);
  // The callback's false does not mean that the SDK is still signed in: the local sign-out holds
  // even when the server refuses its part.
  EXPECT_FALSE(google_->SignedIn());
}

// ---------------------------------------------------------------- the controller's start-up

namespace {

// Tallies the controller's events for one row. A good start gives guest + silent == 1 and leaves
// signedOut at 0.
struct StartCount {
  int guest = 0;
  int silent = 0;
  int signedOut = 0;
};

}  // namespace

TEST_F(SignInServerTest, EveryStartUpPathRaisesExactlyOneStartEventAndHidesTheLoader) {
  struct Row {
    const char* name;
    std::function<void()> prepare;  // in the run before
    int guest;
    int silent;
    // Compared with hasLocalAccountData, so it means a saved account on the device, not a live
    // server session. That is why the cancelled Google row expects true.
    bool signedInAfter;
  };
  // Writes an account to the device only, with no server sign-up and no game data, so the start-up
  // has a remembered provider to act on.
  auto saveAccount = [&](const std::string& provider, const std::string& email) {
    wire::User user;
    user.Email = email;
    user.provider = provider == "email" ? "email" : provider;
    AccountManager::SetAccount(user, provider, std::nullopt);
  };
  std::vector<Row> rows = {
      {"guest", [] {}, 1, 0, false},
      {"e-mail",
       [&] {
         EmailAuthManager email(service_.get());
         std::optional<wire::AuthenticationResponse> up;
         email.SignUpWithEmail("starter@vorlakin.test", "a long enough password", "a long enough password",
                               [&](const wire::AuthenticationResponse& r) { up = r; });
         ASSERT_TRUE(Await([&] { return up.has_value(); }));
         AccountManager::SetAccount(up->User, "email", up->GameUserData);
       },
       0, 1, true},
      {"Google cancelled", [&] { saveAccount("google", "g@vorlakin.test"); }, 0, 1, true},
      {"Facebook failed", [&] { saveAccount("facebook", "f@vorlakin.test"); }, 0, 1, true},
      {"unknown provider",
       [&] {
         saveAccount("apple", "a@vorlakin.test");
         // Gives the unusable account 40 pending points. The start falls back to guest and drops
         // the account, and the points must turn up as a single outbox entry.
         ASSERT_EQ(AccountManager::UpdatePendingPoints(40, false), PointsUpdateStatus::COMPLETED);
       },
       1, 0, false},
  };
  std::vector<std::unique_ptr<vktest::TempDir>> dirs;
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Held in dirs and not in the loop body, because the previous row's engine still uses its
    // directory until the next NewRun tears it down.
    dirs.push_back(std::make_unique<vktest::TempDir>());  // a fresh install for each row
    dir_ = dirs.back()->Path();
    NewRun();
    row.prepare();
    // The second run drops all that prepare left in memory, so the controller has to find its
    // account in the store.
    NewRun();
    if (std::string(row.name) == "Google cancelled") google_->QueueOutcome(sdk::StandInGoogleSignIn::Cancel());

    StartCount count;
    // The handlers are added before root is activated, since activation sets off the start-up and
    // an event raised early would go uncounted.
    AuthController::OnInitializedGuestWithConfig().Add([&] { ++count.guest; });
    AuthController::OnSilentSignInCompleted().Add([&] { ++count.silent; });
    AuthController::OnAccountSignedOut().Add([&] { ++count.signedOut; });
    engine::GameObject* root = engine::GameObject::Create("Root");
    // Root stays inactive while the controller is added and its pages are built, so the start-up
    // finds the loaders in place.
    root->SetActive(false);
    auto* controller = engine::GameObject::Create("Auth", &root->transform())->AddComponent<AuthController>();
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    BuildAuthPages(canvas->transform(), *controller);
    root->SetActive(true);
    ASSERT_TRUE(controller->solid_loader->isShown());
    ASSERT_TRUE(Await([&] { return count.guest + count.silent > 0; }));
    // The configuration that a silent sign-in without a server call fetches afterwards lands too.
    engine_->StepFrames(30);
    Await([] { return engine::HttpClient::Instance().Pending() == 0; });
    // Read only after the extra frames and the wait for open requests, so a second event raised by
    // a late reply would show here as 2.
    EXPECT_EQ(count.guest, row.guest);
    EXPECT_EQ(count.silent, row.silent);
    EXPECT_EQ(count.signedOut, 0);
    // The server's settings arrived in every path, a silent sign-in without a server call
    // included (its configuration is fetched after the start event).
    EXPECT_TRUE(GameSettings::HasInstance());
    EXPECT_FALSE(controller->solid_loader->isShown());
    EXPECT_FALSE(controller->loadingObject->isShown());
    EXPECT_EQ(AccountManager::hasLocalAccountData(), row.signedInAfter);
    if (std::string(row.name) == "unknown provider") {
      ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
      EXPECT_EQ(PointsOutbox::Current().Entries()[0].Batch.Points, 40);
    }
    if (std::string(row.name) == "e-mail") {
      EXPECT_TRUE(AccountManager::hasActiveSignIn());
    }
  }
}

TEST_F(SignInServerTest, AReplyThatLandsAfterAnotherAccountWasSavedChangesNothing) {
  int connected = 0;
  AuthController::OnNewAccountConnected().Add([&] { ++connected; });
  engine::GameObject* root = engine::GameObject::Create("Root");
  root->SetActive(false);
  auto* controller = engine::GameObject::Create("Auth", &root->transform())->AddComponent<AuthController>();
  engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
  BuildAuthPages(canvas->transform(), *controller);
  root->SetActive(true);
  // Lets the guest start finish first. Otherwise the loader checks below could be answered by the
  // start-up and not by the sign-in.
  ASSERT_TRUE(Await([&] { return controller->startupDone() && !controller->loadingObject->isShown(); }));

  google_->QueueOutcome(sdk::StandInGoogleSignIn::Account("g-late", std::string("late@vorlakin.test")));
  controller->SignIn("GOOGLE");
  // The SDK answers on the next frame; the sign-in request is then on its way.
  engine_->Step(1.0 / 60);
  engine_->Step(1.0 / 60);
  // Proves that the race is set up: the request is out and its reply has not been handled. Plain
  // steps are used above because Await also polls HTTP and could let the reply land too soon.
  ASSERT_GT(engine::HttpClient::Instance().Pending(), 0u);
  wire::User other;
  other.Email = "other@vorlakin.test";
  other.provider = "email";
  AccountManager::SetAccount(other, "email", std::nullopt);
  // The loader must go away even though the reply is dropped, or the player would be stuck behind
  // it.
  ASSERT_TRUE(Await([&] { return !controller->loadingObject->isShown(); }));
  auto saved = AccountManager::fetchLocalAccountData();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Email, std::string("other@vorlakin.test"));
  EXPECT_EQ(saved->currentLoginProvider, std::string("email"));
  // The late Google reply neither replaces the saved account nor announces a new one.
  EXPECT_EQ(connected, 0);
}
