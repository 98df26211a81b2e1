// E-mail sign-in over real HTTPS against the stand-in server, across runs on one data
// directory: the credentials remembered at sign-up sign in silently at the next start; a
// silent sign-in refused for the credentials signs the device out with its waiting points
// kept in the outbox; a sign-out forgets the credentials.
#include <gtest/gtest.h>

#include "engine/Stores.h"
#include "network/client/AccountManager.h"
#include "network/client/EmailAuthManager.h"
#include "network/client/LocalAccountData.h"
#include "network/client/PointsOutbox.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace network;

namespace {

constexpr const char* kEmail = "mailer@vorlakin.test";
constexpr const char* kPassword = "a long enough password";

class EmailAuthManagerServerTest : public ::testing::Test {
 protected:
  // All members are built before this body runs, so NewRun can already use dataDir_ and world_. A
  // fatal failure inside NewRun makes gtest skip the test body.
  EmailAuthManagerServerTest() { NewRun(); }
  // Takes the objects down in NewRun's order: the manager holds a raw pointer to the service, so
  // it goes first. Resetting the engine here also ends it before world_, which plain member
  // destruction would not do.
  ~EmailAuthManagerServerTest() override {
    manager_.reset();
    service_.reset();
    engine_.reset();
  }
  // Stands for a restart of the device: of the members, only dataDir_ and world_ carry over, and
  // the stores are opened again on the same path. It returns void because ASSERT_TRUE needs that.
  void NewRun() {
    manager_.reset();
    service_.reset();
    engine_.reset();
    engine_.emplace();
    ASSERT_TRUE(engine::Stores::Open(dataDir_.Path()));
    service_ = std::make_unique<AuthenticationHTTPService>();
    manager_ = std::make_unique<EmailAuthManager>(service_.get());
  }
  // The callback fills got while the loop steps frames and polls the network, so got is taken by
  // reference. Gives up after 30 seconds and returns false, which the caller has to check.
  template <typename T>
  bool Await(const std::optional<T>& got) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!got && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return got.has_value();
  }
  // The outer optional tells that the callback ran, the inner one whether it brought a response. A
  // time-out is recorded as a failure and also comes back as nullopt.
  std::optional<wire::AuthenticationResponse> Silently() {
    std::optional<std::optional<wire::AuthenticationResponse>> got;
    manager_->SignInWithEmailSilently([&](const std::optional<wire::AuthenticationResponse>& r) { got = r; });
    EXPECT_TRUE(Await(got));
    return got ? *got : std::nullopt;
  }

  vktest::TempDir dataDir_;
  std::optional<engine::TestEngine> engine_;
  servertest::TestWorld world_;
  std::unique_ptr<AuthenticationHTTPService> service_;
  std::unique_ptr<EmailAuthManager> manager_;
};

}  // namespace

TEST_F(EmailAuthManagerServerTest, RememberedCredentialsSignInSilentlyAndASignOutForgetsThem) {
  std::optional<wire::AuthenticationResponse> up;
  manager_->SignUpWithEmail(kEmail, kPassword, kPassword, [&](const wire::AuthenticationResponse& r) { up = r; });
  ASSERT_TRUE(Await(up));
  ASSERT_TRUE(up->Succeeded) << servertest::Code(up->ErrorMessage);
  // The test puts the reply into the account itself; this has to happen before NewRun for the next
  // start to find a signed-in account.
  AccountManager::SetAccount(up->User, "email", up->GameUserData);
  EXPECT_EQ(LocalAccountStore::Fetch()->email, std::string(kEmail));

  NewRun();
  auto silent = Silently();
  ASSERT_TRUE(silent);
  EXPECT_TRUE(silent->Succeeded) << servertest::Code(silent->ErrorMessage);

  std::optional<bool> out;
  manager_->SignOutFromEmail([&](bool b) { out = b; });
  ASSERT_TRUE(Await(out));
  EXPECT_TRUE(*out);
  EXPECT_FALSE(LocalAccountStore::Has());
}

TEST_F(EmailAuthManagerServerTest, ASilentSignInRefusedForTheCredentialsSignsOutKeepingTheWaitingPoints) {
  std::optional<wire::AuthenticationResponse> up;
  manager_->SignUpWithEmail(kEmail, kPassword, kPassword, [&](const wire::AuthenticationResponse& r) { up = r; });
  ASSERT_TRUE(Await(up));
  AccountManager::SetAccount(up->User, "email", up->GameUserData);
  // These 70 points sit in the pending bucket across the restart and must turn up below as the one
  // outbox entry.
  ASSERT_EQ(AccountManager::UpdatePendingPoints(70, false), PointsUpdateStatus::COMPLETED);

  NewRun();
  // Set after the sign-up and before the silent sign-in, so that request is the one refused.
  world_.Control("forceReply", {{"mode", "error"}, {"path", "api/auth/loginEmail"}, {"errorCode", "WRONG_PASSWORD"}});
  auto silent = Silently();
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->ErrorMessage, std::string("WRONG_PASSWORD"));
  EXPECT_FALSE(LocalAccountStore::Has());
  EXPECT_TRUE(AccountManager::isGuest());
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Email(), kEmail);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Batch.Points, 70);
}

TEST_F(EmailAuthManagerServerTest, ASilentSignInWithoutAReadableAnswerKeepsEverything) {
  std::optional<wire::AuthenticationResponse> up;
  manager_->SignUpWithEmail(kEmail, kPassword, kPassword, [&](const wire::AuthenticationResponse& r) { up = r; });
  ASSERT_TRUE(Await(up));
  AccountManager::SetAccount(up->User, "email", up->GameUserData);
  NewRun();
  world_.Control("forceReply", {{"mode", "garbage"}, {"path", "api/auth/loginEmail"}});
  auto silent = Silently();
  ASSERT_TRUE(silent);
  // An unreadable answer still yields a response, only not a successful one. Unlike WRONG_PASSWORD
  // above, it must cost neither the credentials nor the account.
  EXPECT_FALSE(silent->Succeeded);
  EXPECT_TRUE(LocalAccountStore::Has());
  EXPECT_FALSE(AccountManager::isGuest());
}
