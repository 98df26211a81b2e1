// The user controller's points over real HTTPS against the stand-in server, across runs that
// share one data directory as starts of the program do: a registration credited once, a
// registration whose reply was lost after the server committed it, resent at the next sign-in
// under the same identifier and credited once, and a guest's points synced to a new account.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/crypto/Base64.h"
#include "network/client/AccountManager.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/PointsOutbox.h"
#include "network/client/UserController.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace network;

namespace {

constexpr const char* kEmail = "saver@vorlakin.test";
constexpr const char* kPassword = "correct horse battery";

class PointsOutboxServerTest : public ::testing::Test {
 protected:
  PointsOutboxServerTest() { NewRun(); }
  ~PointsOutboxServerTest() override {
    controller_ = nullptr;
    engine_.reset();
  }

  // A start of the program on the same data directory: a fresh engine, stores and cookie jar.
  void NewRun() {
    controller_ = nullptr;
    engine_.reset();
    engine_.emplace();
    ASSERT_TRUE(engine::Stores::Open(dataDir_.Path()));
    controller_ = engine::GameObject::Create("PackageRoot")->AddComponent<UserController>();
    controller_->pointsDisplay = [this](int total) { shown_ = total; };
    allowSurvey_ = 0;
    UserController::OnAllowSurvey().Add([this] { ++allowSurvey_; });
  }

  bool Await(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return done();
  }

  // Signs in over the web API as the sign-in controller would, saving or refreshing the account.
  wire::AuthenticationResponse SignIn(bool signUp) {
    AuthenticationHTTPService auth;
    std::optional<wire::AuthenticationResponse> reply;
    auth.SignInWithEmail(kEmail, engine::Base64Encode(engine::AsBytes(std::string(kPassword))), signUp,
                         [&](const wire::AuthenticationResponse& r) { reply = r; });
    EXPECT_TRUE(Await([&] { return reply.has_value(); }));
    if (!reply) return {};
    EXPECT_TRUE(reply->Succeeded) << servertest::Code(reply->ErrorMessage);
    if (AccountManager::hasLocalAccountData()) AccountManager::UpdateAccount(reply->User, std::nullopt);
    else AccountManager::SetAccount(reply->User, "email", reply->GameUserData);
    return *reply;
  }

  struct Outcome {
    int calls = 0;
    bool registered = false;
  };
  std::shared_ptr<Outcome> Register(int points) {
    auto o = std::make_shared<Outcome>();
    controller_->registerPoints(points, "AppLovin", *wire::Decimal::Parse("1.25"), false, [o](bool r, bool) {
      ++o->calls;
      o->registered = r;
    });
    return o;
  }

  nlohmann::json Me() {
    const nlohmann::json state = world_.ControlGet("state");
    for (const auto& u : state["users"])
      if (u["email"] == kEmail) return u;
    return {};
  }
  std::vector<nlohmann::json> Ledger() {
    std::vector<nlohmann::json> out;
    const nlohmann::json state = world_.ControlGet("state");
    for (const auto& l : state["ledger"])
      if (l["email"] == kEmail) out.push_back(l);
    return out;
  }

  vktest::TempDir dataDir_;
  std::optional<engine::TestEngine> engine_;
  servertest::TestWorld world_;
  UserController* controller_ = nullptr;
  int shown_ = -1;
  int allowSurvey_ = 0;
};

}  // namespace

TEST_F(PointsOutboxServerTest, ARegistrationIsCreditedOnceAndLeavesTheOutbox) {
  SignIn(true);
  auto o = Register(40);
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);  // written before it was sent
  const std::string guid = PointsOutbox::Current().Entries()[0].Guid();
  ASSERT_TRUE(Await([&] { return o->calls > 0; }));
  EXPECT_EQ(o->calls, 1);
  EXPECT_TRUE(o->registered);
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());
  EXPECT_EQ(Me()["gamePoints"], 40);
  auto ledger = Ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["syncGuid"], guid);
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 40);
  EXPECT_EQ(shown_, 40);
}

TEST_F(PointsOutboxServerTest, ARegistrationWhoseReplyWasLostIsResentAtTheNextSignInAndCreditedOnce) {
  SignIn(true);
  world_.Control("forceReply", {{"mode", "commitThenGarbage"}, {"path", "api/user/RegisterPoints"}});
  auto o = Register(40);
  const OutboxEntry kept = PointsOutbox::Current().Entries().at(0);
  ASSERT_TRUE(Await([&] { return o->calls > 0; }));
  EXPECT_FALSE(o->registered);
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);  // no readable answer: kept
  EXPECT_EQ(Me()["gamePoints"], 40);                         // though the server credited it
  EXPECT_EQ(AccountManager::GetEnergy(), 19);
  EXPECT_EQ(shown_, 40);  // shown once: the account had 0, the outbox holds 40
  EXPECT_EQ(AccountManager::GetPendingPoints().GetTotalPoints(), 0);

  // The next start: the silent sign-in resends it unchanged, the server knows the identifier.
  NewRun();
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0], kept);
  SignIn(false);
  controller_->InitializePoints();
  ASSERT_TRUE(Await([&] { return PointsOutbox::Current().Entries().empty(); }));
  EXPECT_TRUE(engine_->log().Contains(engine::LogLevel::Info, "credited before (ALREADY_SYNCED)"));
  auto ledger = Ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["syncGuid"], kept.Guid());
  EXPECT_EQ(Me()["gamePoints"], 40);
}

TEST_F(PointsOutboxServerTest, AGuestsPointsAreSyncedOnceToANewAccount) {
  auto o = Register(30);
  EXPECT_TRUE(o->registered);
  EXPECT_EQ(AccountManager::GetLocalPoints().Points, 30);
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());

  SignIn(true);
  controller_->handleNewlyConnectedAccountPoints();
  ASSERT_TRUE(Await([&] { return allowSurvey_ > 0; }));
  EXPECT_EQ(allowSurvey_, 1);
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::LocalPoints));
  EXPECT_EQ(Me()["gamePoints"], 30);
  auto ledger = Ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 30);
  EXPECT_EQ(shown_, 30);
}

// A sign-in to an account that already has points keeps the guest's points on the device and
// syncs nothing of them; the account's kept requests still go at once.
TEST_F(PointsOutboxServerTest, ASignInThatKeepsTheGuestBucketStillSendsTheAccountsKeptRequests) {
  SignIn(true);
  world_.Control("forceReply", {{"mode", "error"}, {"errorCode", "INTERNAL_ERROR"}, {"path", "api/user/RegisterPoints"}});
  auto first = Register(40);
  ASSERT_TRUE(Await([&] { return first->calls > 0; }));
  auto second = Register(40);
  ASSERT_TRUE(Await([&] { return second->calls > 0; }));  // kept: it is credited the next time
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  world_.Control("setPoints", {{"email", kEmail}, {"gamePoints", 100}});
  controller_->MoveAccountPointsToOutbox();
  AccountManager::RemoveAccount();
  auto guest = Register(30);
  ASSERT_TRUE(guest->registered);

  SignIn(false);
  controller_->handleNewlyConnectedAccountPoints();
  ASSERT_TRUE(Await([&] { return PointsOutbox::Current().Entries().empty(); }));
  EXPECT_EQ(AccountManager::GetLocalPoints().Points, 30);  // the guest's points stay on the device
  EXPECT_EQ(Ledger().size(), 2u);  // the kept registration and the pending bucket moved at the sign-out
  EXPECT_EQ(Me()["gamePoints"], 180);
}

namespace {

OutboxEntry Entry(OutboxKind kind, int points, int n, bool sent) {
  wire::PointsSyncDTO batch = servertest::Batch(kEmail, points, false, n);
  batch.IsSyncingGuestPoints = kind == OutboxKind::GuestSync;
  return OutboxEntry::Make(kind, batch, sent);
}

}  // namespace

TEST_F(PointsOutboxServerTest, AGuestSyncKeptAgainEndsTheRoundAndTheNextStartSendsGuestFirstThenOldest) {
  SignIn(true);
  auto& outbox = PointsOutbox::Current();
  ASSERT_TRUE(outbox.Add(Entry(OutboxKind::PendingSync, 10, 1, true)));  // the older
  ASSERT_TRUE(outbox.Add(Entry(OutboxKind::GuestSync, 20, 2, true)));
  ASSERT_EQ(AccountManager::UpdatePendingPoints(5, false), PointsUpdateStatus::COMPLETED);

  NewRun();
  SignIn(false);
  world_.Control("forceReply", {{"mode", "error"}, {"path", "api/user/SyncOfflinePoints"}, {"errorCode", "NO_ENERGY"}});
  controller_->InitializePoints();
  ASSERT_TRUE(Await([&] { return engine_->log().Contains(engine::LogLevel::Warning, "wait for the next start"); }));
  EXPECT_TRUE(Ledger().empty());
  EXPECT_EQ(PointsOutbox::Current().Entries().size(), 2u);
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 5);  // the pending sync was not sent
  EXPECT_EQ(shown_, 35);

  NewRun();
  SignIn(false);
  controller_->InitializePoints();
  ASSERT_TRUE(Await([&] { return Ledger().size() == 3 && PointsOutbox::Current().Entries().empty(); }));
  auto ledger = Ledger();
  EXPECT_EQ(ledger[0]["syncGuid"], Entry(OutboxKind::GuestSync, 0, 2, true).Guid());
  EXPECT_EQ(ledger[1]["syncGuid"], Entry(OutboxKind::PendingSync, 0, 1, true).Guid());
  EXPECT_EQ(ledger[2]["points"], 5);
  EXPECT_EQ(Me()["gamePoints"], 35);
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints));
  ASSERT_TRUE(Await([&] { return AccountManager::GetAccount()->GamePoints == 35; }));
  EXPECT_EQ(shown_, 35);
}

TEST_F(PointsOutboxServerTest, AKeptRegistrationResentIntoADisabledGameStays) {
  SignIn(true);
  ASSERT_TRUE(PointsOutbox::Current().Add(Entry(OutboxKind::Registration, 10, 7, true)));
  NewRun();
  SignIn(false);
  world_.Control("forceReply", {{"mode", "error"}, {"path", "api/user/RegisterPoints"}, {"errorCode", "GAME_DISABLED"}});
  controller_->InitializePoints();
  ASSERT_TRUE(Await([&] { return engine_->log().Contains(engine::LogLevel::Warning, "(GAME_DISABLED)"); }));
  EXPECT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_TRUE(Ledger().empty());
}

TEST_F(PointsOutboxServerTest, AnUnansweredRegistrationThenNewPointsAreBothCreditedOnceAtTheNextStart) {
  SignIn(true);
  world_.Control("forceReply", {{"mode", "garbage"}, {"path", "api/user/RegisterPoints"}});
  auto first = Register(40);
  ASSERT_TRUE(Await([&] { return first->calls > 0; }));
  EXPECT_FALSE(first->registered);
  auto second = Register(5);  // the outbox holds points of the account: into the pending bucket
  EXPECT_TRUE(second->registered);
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 5);
  EXPECT_EQ(AccountManager::GetEnergy(), 18);
  EXPECT_TRUE(Ledger().empty());

  NewRun();
  SignIn(false);
  controller_->InitializePoints();
  ASSERT_TRUE(Await([&] { return Ledger().size() == 2 && PointsOutbox::Current().Entries().empty(); }));
  EXPECT_EQ(Ledger()[0]["points"], 40);
  EXPECT_EQ(Ledger()[1]["points"], 5);
  EXPECT_EQ(Me()["gamePoints"], 45);
  ASSERT_TRUE(Await([&] { return AccountManager::GetAccount()->GamePoints == 45; }));
  // The registration's success took no game data while the pending points waited; the sync
  // then sent the device's energy.
  EXPECT_EQ(AccountManager::GetEnergy(), 18);
  EXPECT_EQ(shown_, 45);
}

TEST_F(PointsOutboxServerTest, ARunEndedWithARegistrationInFlightIsCreditedOnceAfterTheRestart) {
  SignIn(true);
  auto o = Register(60);
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  const std::string guid = PointsOutbox::Current().Entries()[0].Guid();
  NewRun();  // the program ends before the reply, whether or not the server got the request
  EXPECT_EQ(o->calls, 0);
  SignIn(false);
  controller_->InitializePoints();
  ASSERT_TRUE(Await([&] { return PointsOutbox::Current().Entries().empty(); }));
  auto ledger = Ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["syncGuid"], guid);
  EXPECT_EQ(Me()["gamePoints"], 60);
}

// A registration still on its way when a resend round starts is not sent again: the round
// waits for its reply. A second request would take the scripted refusal left queued here.
TEST_F(PointsOutboxServerTest, AResendRoundNeverResendsAnEntryAlreadyOnItsWay) {
  SignIn(true);
  world_.Control("forceReply", {{"mode", "delay"}, {"delayMs", 800}, {"path", "api/user/RegisterPoints"}});
  world_.Control("forceReply", {{"mode", "error"}, {"path", "api/user/RegisterPoints"}, {"errorCode", "INTERNAL_ERROR"}});
  auto o = Register(40);
  controller_->InitializePoints();  // a sign-in event while the registration is in flight
  controller_->InitializePoints();  // and a second round behind it
  ASSERT_TRUE(Await([&] { return o->calls > 0 && PointsOutbox::Current().Entries().empty(); }));
  engine_->StepFrames(5);
  EXPECT_EQ(o->calls, 1);
  EXPECT_TRUE(o->registered);
  EXPECT_EQ(world_.ControlGet("state")["forcedReplies"], 1);  // never taken: one request only
  EXPECT_EQ(Ledger().size(), 1u);
  EXPECT_EQ(Me()["gamePoints"], 40);
  EXPECT_TRUE(engine_->log().Contains(engine::LogLevel::Info, "is on its way already"));
}

// Two rounds over the same kept entry: the second waits for the first one's request.
TEST_F(PointsOutboxServerTest, TwoRoundsSendAKeptEntryOnce) {
  SignIn(true);
  ASSERT_TRUE(PointsOutbox::Current().Add(Entry(OutboxKind::Registration, 10, 21, true)));
  NewRun();
  SignIn(false);
  world_.Control("forceReply", {{"mode", "delay"}, {"delayMs", 800}, {"path", "api/user/RegisterPoints"}});
  world_.Control("forceReply", {{"mode", "error"}, {"path", "api/user/RegisterPoints"}, {"errorCode", "INTERNAL_ERROR"}});
  controller_->InitializePoints();
  controller_->handleNewlyConnectedAccountPoints();
  ASSERT_TRUE(Await([&] { return PointsOutbox::Current().Entries().empty(); }));
  engine_->StepFrames(5);
  EXPECT_EQ(world_.ControlGet("state")["forcedReplies"], 1);
  ASSERT_EQ(Ledger().size(), 1u);
  EXPECT_EQ(Me()["gamePoints"], 10);
}
