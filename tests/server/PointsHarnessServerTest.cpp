// One device's package over one data directory against the stand-in server, across starts:
// the e-mail sign-up with the mailed verification code and the sign-out; a guest's points
// synced once at sign-up; points earned while the server was down, synced once after it came
// back; a reply held past the client's time-out after the server committed it; a run killed
// with a registration on its way. The server's ledger counts every batch.
#include <gtest/gtest.h>

#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/LocalAccountData.h"
#include "tests/support/PackageHarness.h"
#include "tests/support/TempDir.h"

using namespace network;

namespace {

constexpr const char* kPassword = "correct horse battery";

class PointsHarnessServerTest : public ::testing::Test {
 protected:
  bool SettledAfterStart() {
    device_.NewRun();
    if (!device_.SilentSignIn()) return false;
    return device_.Await([&] {
      return PointsOutbox::Current().Entries().empty() && !EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints);
    });
  }
  std::vector<std::string> LedgerKinds(const std::string& email) {
    std::vector<std::string> kinds;
    for (const auto& l : device_.Ledger(email))
      kinds.push_back(l["kind"].get<std::string>() + " " + std::to_string(l["points"].get<int>()));
    return kinds;
  }

  vktest::TempDir dataDir_;
  servertest::TestWorld world_;
  servertest::PackageHarness device_{world_, dataDir_.Path()};
};

}  // namespace

TEST_F(PointsHarnessServerTest, AnEmailSignUpIsVerifiedWithTheMailedCodeAndSignedOut) {
  const std::string email = "verify.me@vorlakin.test";
  ASSERT_TRUE(device_.SignUp(email, kPassword).Succeeded);
  EXPECT_TRUE(AccountManager::hasActiveSignIn());
  EXPECT_TRUE(LocalAccountStore::Has());
  EXPECT_FALSE(device_.ServerUser(email)["emailConfirmed"].get<bool>());
  ASSERT_TRUE(device_.RequestVerification(email));
  const std::string code = device_.MailedCode(email);
  ASSERT_EQ(code.size(), 6u);
  auto verified = device_.Verify(email, code);
  ASSERT_TRUE(verified.Succeeded) << servertest::Code(verified.ErrorMessage);
  EXPECT_TRUE(device_.ServerUser(email)["emailConfirmed"].get<bool>());
  EXPECT_TRUE(AccountManager::GetAccount()->EmailConfirmed);

  // The next start signs in silently with the remembered credentials.
  device_.NewRun();
  ASSERT_TRUE(device_.SilentSignIn());
  EXPECT_TRUE(AccountManager::hasActiveSignIn());

  ASSERT_TRUE(device_.SignOut());
  EXPECT_TRUE(AccountManager::isGuest());
  EXPECT_FALSE(LocalAccountStore::Has());
  device_.NewRun();
  EXPECT_FALSE(device_.SilentSignIn());  // nothing remembered, nothing sent
  EXPECT_TRUE(AccountManager::isGuest());
}

TEST_F(PointsHarnessServerTest, AGuestsPointsAreSyncedOnceAfterTheSignUp) {
  const std::string email = "was.guest@vorlakin.test";
  EXPECT_TRUE(device_.Earn(30)->registered);
  EXPECT_TRUE(device_.Earn(20)->registered);
  EXPECT_EQ(device_.shown, 50);
  device_.NewRun();  // the guest points outlive the run
  EXPECT_EQ(AccountManager::GetLocalPoints().Points, 50);
  ASSERT_TRUE(device_.SignUp(email, kPassword).Succeeded);
  ASSERT_TRUE(device_.Await([&] { return device_.allowSurvey > 0; }));
  EXPECT_EQ(LedgerKinds(email), (std::vector<std::string>{"guest 50"}));
  EXPECT_EQ(device_.ServerUser(email)["gamePoints"], 50);
  EXPECT_EQ(device_.shown, 50);
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::LocalPoints));
  ASSERT_TRUE(SettledAfterStart());
  EXPECT_EQ(LedgerKinds(email), (std::vector<std::string>{"guest 50"}));
}

TEST_F(PointsHarnessServerTest, PointsEarnedWhileTheServerIsDownAreSyncedOnceAfterItComesBack) {
  const std::string email = "offline@vorlakin.test";
  ASSERT_TRUE(device_.SignUp(email, kPassword).Succeeded);
  const int port = world_.StopServer();
  auto first = device_.Earn(40);
  ASSERT_TRUE(device_.Await([&] { return first->calls > 0; }));
  EXPECT_FALSE(first->registered);
  auto second = device_.Earn(10);  // the first waits in the outbox: this one joins the pending bucket
  EXPECT_TRUE(second->registered);
  EXPECT_EQ(AccountManager::GetEnergy(), 18);
  EXPECT_EQ(device_.shown, 50);
  world_.StartServer(port);
  ASSERT_TRUE(SettledAfterStart());
  EXPECT_EQ(LedgerKinds(email), (std::vector<std::string>{"register 40", "pending 10"}));
  EXPECT_EQ(device_.ServerUser(email)["gamePoints"], 50);
  ASSERT_TRUE(SettledAfterStart());  // and never again
  EXPECT_EQ(device_.Ledger(email).size(), 2u);
}

TEST_F(PointsHarnessServerTest, AReplyHeldPastTheTimeOutAfterTheCommitIsCreditedOnceAfterARestart) {
  const std::string email = "held@vorlakin.test";
  ASSERT_TRUE(device_.SignUp(email, kPassword).Succeeded);
  world_.Control("forceReply", {{"mode", "commitThenHold"}, {"delayMs", 12'000}, {"path", "api/user/RegisterPoints"}});
  auto o = device_.Earn(60);
  const std::string guid = PointsOutbox::Current().Entries().at(0).Guid();
  ASSERT_TRUE(device_.Await([&] { return o->calls > 0; }));
  EXPECT_FALSE(o->registered);
  EXPECT_TRUE(device_.Engine().log().Contains(engine::LogLevel::Warning, "got no answer (timed out)"));
  ASSERT_EQ(device_.Ledger(email).size(), 1u);  // the server did it
  EXPECT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  ASSERT_TRUE(SettledAfterStart());
  auto ledger = device_.Ledger(email);
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["syncGuid"], guid);
  EXPECT_EQ(device_.ServerUser(email)["gamePoints"], 60);
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 60);
}

TEST_F(PointsHarnessServerTest, ARunKilledWithARegistrationOnItsWayIsCreditedOnceAfterTheRestart) {
  const std::string email = "killed@vorlakin.test";
  ASSERT_TRUE(device_.SignUp(email, kPassword).Succeeded);
  world_.Control("forceReply", {{"mode", "delay"}, {"delayMs", 500}, {"path", "api/user/RegisterPoints"}});
  const auto sentAt = std::chrono::steady_clock::now();
  auto o = device_.Earn(60);
  const std::string guid = PointsOutbox::Current().Entries().at(0).Guid();
  device_.Engine().StepFrames(2);
  device_.Kill();  // no reply is ever read in this run
  EXPECT_EQ(o->calls, 0);
  ASSERT_TRUE(SettledAfterStart());
  // The first request, held by the server, is carried out too once its delay has run out: the
  // ledger takes the batch once, whichever came first.
  device_.Await([&] { return std::chrono::steady_clock::now() - sentAt > std::chrono::milliseconds(900); });
  auto ledger = device_.Ledger(email);
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["syncGuid"], guid);
  EXPECT_EQ(device_.ServerUser(email)["gamePoints"], 60);
}
