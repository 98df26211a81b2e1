// The points core of the user controller without a server: refusals, caps, the guest
// boundary, the pending bucket, the points height, the refill timer, and a registration that
// gets no answer or cannot be written to the outbox.
#include <gtest/gtest.h>

#include "engine/FileIo.h"
#include "engine/GameObject.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/PointsOutbox.h"
#include "network/client/TimeUtils.h"
#include "network/client/UserController.h"
#include "PackageTestFixture.h"
#include "sdk/notifications/StandInLocalNotifications.h"

using namespace network;

namespace {

struct Outcome {
  int calls = 0;
  bool registered = false;
  bool doubled = false;
};

class UserControllerTest : public testsupport::PackageTest {
 protected:
  UserControllerTest() { Make(); }
  ~UserControllerTest() override { engine::SetAtomicWriteHookForTests({}); }
  // The outbox file cannot be written (a disk failure); the other stores can.
  static void FailOutboxWrites() {
    engine::SetAtomicWriteHookForTests([](const std::filesystem::path& p) {
      return p.filename().string().find("points-outbox") == std::string::npos;
    });
  }
  // 300 guest points, then a sign-in whose guest sync cannot be written to the outbox: the guest
  // bucket waits for the account (the outbox still fails when this returns).
  void GuestSyncThatCannotBeWritten() {
    ASSERT_EQ(AccountManager::UpdateLocalPoints(300, false), PointsUpdateStatus::COMPLETED);
    SignIn(0);
    FailOutboxWrites();
    controller_->handleNewlyConnectedAccountPoints();
  }

  void Make() {
    controller_ = engine::GameObject::Create("PackageRoot")->AddComponent<UserController>();
    controller_->showInfo = [this](const UserController::InfoMessage& m) { popups_.push_back(m); };
    controller_->pointsDisplay = [this](int total) { shown_ = total; };
    surveyMax_ = 0;
    UserController::OnSurveyReachedMaxPoints().Add([this] { ++surveyMax_; });
  }
  void SignIn(int gamePoints = 0, std::optional<wire::GameUserData> data = std::nullopt) {
    wire::User u;
    u.Email = "player@vorlakin.test";
    u.GamePoints = gamePoints;
    AccountManager::SetAccount(u, "email", data);
  }
  // The outcome is the test's, so a late callback still finds it.
  const Outcome& Register(int points, bool survey = false, const char* ecpm = "1.5") {
    auto o = outcomes_.emplace_back(std::make_shared<Outcome>());
    controller_->registerPoints(points, survey ? "" : "AppLovin", *wire::Decimal::Parse(ecpm), survey,
                                [o](bool r, bool d) {
                                  ++o->calls;
                                  o->registered = r;
                                  o->doubled = d;
                                });
    return *o;
  }
  // Steps frames until the registration's callback came (an unreachable server answers soon).
  void AwaitCallback(const Outcome& o) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (o.calls == 0 && std::chrono::steady_clock::now() < until) {
      Engine().Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
  }

  std::vector<std::shared_ptr<Outcome>> outcomes_;
  UserController* controller_ = nullptr;
  std::vector<UserController::InfoMessage> popups_;
  int shown_ = -1;
  int surveyMax_ = 0;
};

}  // namespace

TEST_F(UserControllerTest, PointsBelowOneANegativeECPMOrNoEnergyAreRefusedStoringAndShowingNothing) {
  struct Row {
    int points;
    const char* ecpm;
    bool noEnergy;
  } rows[] = {{0, "1.5", false}, {-5, "1.5", false}, {10, "-0.01", false}, {10, "1.5", true}};
  for (const auto& row : rows) {
    NewInstall();
    Make();
    if (row.noEnergy) {
      wire::GameUserData data = AccountManager::GuestDefault();
      data.EnergyCount = 0;
      AccountManager::saveLocalGameUserData(data);
    }
    const Outcome& o = Register(row.points, false, row.ecpm);
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.registered);
    EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::LocalPoints)) << row.points;
    EXPECT_TRUE(popups_.empty());
    EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Info, "No points registered"));
  }
}

TEST_F(UserControllerTest, EnergyThatIsDueIsRefilledFromTheClockBeforeItIsChecked) {
  wire::GameUserData data = AccountManager::GuestDefault();
  data.EnergyCount = 0;
  data.RechargeTimestamp = TimeUtils::GetCurrentTime();
  AccountManager::saveLocalGameUserData(data);
  Engine().clock().Advance(std::chrono::seconds(30));  // the game-time timer never ran
  const Outcome& o = Register(10);
  EXPECT_TRUE(o.registered);
  EXPECT_EQ(AccountManager::GetEnergy(), 19);
  EXPECT_EQ(AccountManager::GetLocalPoints().Points, 10);
}

TEST_F(UserControllerTest, OneUpdateIsCappedForAdsAndForSurveys) {
  SignIn();
  ASSERT_EQ(AccountManager::UpdatePendingPoints(1, false), PointsUpdateStatus::COMPLETED);  // no server call
  EXPECT_TRUE(Register(50000).registered);
  EXPECT_TRUE(Register(500000, true).registered);
  auto bucket = AccountManager::GetPendingPoints();
  EXPECT_EQ(bucket.Points, 20001);
  EXPECT_EQ(bucket.SurveyPoints, 400000);
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());
  EXPECT_EQ(shown_, 420001);
}

TEST_F(UserControllerTest, TheGuestBoundary) {
  struct Row {
    int more;
    bool registered;
    int held;
    int energy;
    size_t popups;
  } rows[] = {{200, false, 15000, 20, 1}, {199, true, 14999, 19, 0}};
  for (const auto& row : rows) {
    NewInstall();
    Make();
    popups_.clear();
    ASSERT_EQ(AccountManager::UpdateLocalPoints(14800, false), PointsUpdateStatus::COMPLETED);
    const Outcome& o = Register(row.more);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.registered, row.registered);
    EXPECT_EQ(AccountManager::GetLocalPoints().Points, row.held);
    EXPECT_EQ(AccountManager::GetEnergy(), row.energy);
    ASSERT_EQ(popups_.size(), row.popups);
    if (row.popups) {
      EXPECT_EQ(popups_[0].title, "Maximum points reached");
      EXPECT_EQ(popups_[0].icon, "HAPPY");
    }
    EXPECT_EQ(shown_, row.held);
  }
}

TEST_F(UserControllerTest, ASurveyAtThePendingCapRaisesTheSurveyEventAndShowsNothing) {
  SignIn();
  ASSERT_EQ(AccountManager::UpdatePendingPoints(999'990, true), PointsUpdateStatus::COMPLETED);
  const Outcome& o = Register(100, true);
  EXPECT_FALSE(o.registered);
  EXPECT_EQ(surveyMax_, 1);
  EXPECT_TRUE(popups_.empty());
  EXPECT_EQ(AccountManager::GetPendingPoints().SurveyPoints, 1'000'000);
}

TEST_F(UserControllerTest, ThePointsHeightSentIsOneAboveTheStoredOneAndOneForNone) {
  EXPECT_EQ(controller_->GetPointsHeight(), 1);  // a guest
  for (auto [stored, sent] : {std::pair{0, 1}, {-3, 1}, {7, 8}}) {
    NewInstall();
    Make();
    wire::GameUserData data = AccountManager::GuestDefault();
    data.PointsHeight = stored;
    SignIn(0, data);
    EXPECT_EQ(controller_->GetPointsHeight(), sent) << stored;
  }
}

TEST_F(UserControllerTest, ARegistrationWithoutAnAnswerWaitsInTheOutboxAndTheCallerHearsOnce) {
  SignIn(500);
  const Outcome& o = Register(40);
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  const OutboxEntry sent = PointsOutbox::Current().Entries()[0];
  EXPECT_TRUE(sent.Sent);
  EXPECT_EQ(sent.Batch.Points, 40);
  EXPECT_EQ(sent.Email(), "player@vorlakin.test");
  // Points earned while it is in flight join the pending bucket: they are not sent.
  EXPECT_TRUE(Register(5).registered);
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 5);
  AwaitCallback(o);
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.registered);
  // The points wait in the outbox under their own identifier, not in the pending bucket.
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0], sent);
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 5);
  EXPECT_EQ(AccountManager::GetEnergy(), 18);  // one for each, as for points kept on the device
  EXPECT_EQ(shown_, 545);
  EXPECT_TRUE(popups_.empty());
  Engine().StepFrames(5);
  EXPECT_EQ(o.calls, 1);
}

TEST_F(UserControllerTest, ARegistrationThatCannotBeWrittenIsNeverSentAndJoinsThePendingBucket) {
  SignIn();
  FailOutboxWrites();
  const Outcome& o = Register(40);
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.registered);
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 40);
  EXPECT_EQ(AccountManager::GetEnergy(), 19);
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Warning, "could not be written to the outbox"));
}

TEST_F(UserControllerTest, TheRefillTimerRunsAgainOneSecondAfterTheRefillTime) {
  wire::GameUserData data = AccountManager::GuestDefault();
  data.EnergyCount = 19;
  data.RechargeTimestamp = TimeUtils::GetCurrentTime().PlusSeconds(100);
  AccountManager::saveLocalGameUserData(data);
  controller_->setRechargeEnergyIfNecessary();
  Engine().clock().Advance(std::chrono::seconds(101));
  Engine().StepFrames(100 * 60);
  EXPECT_EQ(AccountManager::GetEnergy(), 19);  // the delayed call runs after 101 s of game time
  Engine().StepFrames(2 * 60);
  EXPECT_EQ(AccountManager::GetEnergy(), 20);
}

TEST_F(UserControllerTest, RemovingAnAccountMovesItsPendingPointsToTheOutboxUnderItsEmail) {
  SignIn();
  ASSERT_EQ(AccountManager::UpdatePendingPoints(300, false), PointsUpdateStatus::COMPLETED);
  ASSERT_EQ(AccountManager::UpdatePendingPoints(20, true), PointsUpdateStatus::COMPLETED);
  controller_->MoveAccountPointsToOutbox();
  AccountManager::RemoveAccount();
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  const auto& entry = PointsOutbox::Current().Entries()[0];
  EXPECT_EQ(entry.KindValue(), OutboxKind::PendingSync);
  EXPECT_FALSE(entry.Sent);
  EXPECT_EQ(entry.Email(), "player@vorlakin.test");
  EXPECT_EQ(entry.Batch.Points, 300);
  EXPECT_EQ(entry.Batch.SurveyPoints, 20);
  // Back on that account, the outbox's points count as its pending points.
  SignIn(1000);
  controller_->updatePointsDisplays();
  EXPECT_EQ(shown_, 1320);
}

TEST_F(UserControllerTest, APendingBucketOfAnotherAccountGoesToTheOutboxUnderItsOwnEmailAtStart) {
  SignIn();
  ASSERT_EQ(AccountManager::UpdatePendingPoints(300, false), PointsUpdateStatus::COMPLETED);
  AccountManager::deleteLocalAccount();  // the saved account went, its bucket stayed
  wire::User other;
  other.Email = "other@vorlakin.test";
  AccountManager::SetAccount(other, "email", std::nullopt);
  NewRun();
  Make();
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Email(), "player@vorlakin.test");
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints));
  // The saved account's own earnings are not capped by another account's outbox points.
  EXPECT_EQ(PointsOutbox::Current().PointsOf("other@vorlakin.test").Total(), 0);
}

TEST_F(UserControllerTest, ThePendingBucketIsCappedLessTheAccountsOutboxPoints) {
  SignIn();
  wire::PointsSyncDTO kept;
  kept.SyncGUID = std::string("00000000-0000-4000-8000-000000000009");
  kept.UserEmail = std::string("player@vorlakin.test");
  kept.Points = 99'000;
  ASSERT_TRUE(PointsOutbox::Current().Add(OutboxEntry::Make(OutboxKind::Registration, kept, true)));
  const Outcome& o = Register(1500);  // the cap is 100,000 less the 99,000 waiting
  EXPECT_FALSE(o.registered);
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 1000);
  ASSERT_EQ(popups_.size(), 1u);
  EXPECT_EQ(popups_[0].title, "Maximum points reached");
  EXPECT_EQ(AccountManager::GetEnergy(), 20);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Batch.Points, 99'000);  // never cut
}

TEST_F(UserControllerTest, AReplyThatLandsAfterAnotherSignInChangesNothingOfTheNewAccount) {
  SignIn();
  const Outcome& o = Register(40);
  AccountManager::RemoveAccount();
  wire::User other;
  other.Email = "other@vorlakin.test";
  AccountManager::SetAccount(other, "email", std::nullopt);
  AwaitCallback(o);
  EXPECT_EQ(o.calls, 1);
  EXPECT_EQ(AccountManager::GetEnergy(), 20);  // the new account spent nothing
  EXPECT_EQ(AccountManager::GetPendingPoints().GetTotalPoints(), 0);
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);  // settled under its own e-mail
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Email(), "player@vorlakin.test");
}

TEST_F(UserControllerTest, AtAHundredKeptEntriesRegistrationsJoinThePendingBucketAndNothingIsRefused) {
  SignIn();
  for (int i = 0; i < 100; ++i) {
    wire::PointsSyncDTO kept;
    char guid[37];
    std::snprintf(guid, sizeof guid, "00000000-0000-4000-8000-%012d", i + 1);
    kept.SyncGUID = std::string(guid);
    kept.UserEmail = std::string("someone.else@vorlakin.test");
    kept.Points = 1;
    ASSERT_TRUE(PointsOutbox::Current().Add(OutboxEntry::Make(OutboxKind::Registration, kept, true)));
  }
  const Outcome& o = Register(40);
  EXPECT_TRUE(o.registered);
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 40);
  EXPECT_EQ(PointsOutbox::Current().Entries().size(), 100u);
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Warning, "outbox is full"));
}

namespace {

struct ProfileAnswer {
  int calls = 0;
  bool succeeded = true;
};

}  // namespace

// What the device checks before any request, and the popups of a request that found no server.
TEST_F(UserControllerTest, TheUserNameAndReferralChecksOnTheDevice) {
  struct Row {
    bool signedIn;
    bool referral;
    const char* text;
    const char* ownName;  // the saved account's user name
    int calls;            // 0: the callback is not called
    const char* title;
    const char* bodyStart;
  } rows[] = {
      {false, false, "player_one", nullptr, 0, "Oops..", "You must be signed in to perform this request!"},
      {false, true, "player_one", nullptr, 0, "Oops..", "You must be signed in to perform this request!"},
      {true, false, "abcde", nullptr, 1, "Username is invalid", "Usernames are between 6 and 12 characters."},
      {true, false, "thirteen_char", nullptr, 1, "Username is invalid", "Usernames are between 6 and 12 characters."},
      {true, false, "bad name", nullptr, 1, "Username is invalid", "Usernames are between 6 and 12 characters."},
      {true, true, "abcde", nullptr, 1, "Invalid referral username", "Usernames are between 6 and 12 characters."},
      {true, true, "Player_One", "player_one", 1, "Oops..", "You cannot use your own username as your referral."},
      // Past the device's checks (a point passes, though the message names only '-' and '_'):
      // the request finds no server.
      {true, false, "abc.de", nullptr, 1, "Oops..", "We could not connect to the servers."},
      {true, true, "abc.de", "player_one", 1, "Oops..", "We could not connect to the servers."},
  };
  for (const auto& row : rows) {
    NewInstall();
    Make();
    popups_.clear();
    if (row.signedIn) {
      wire::User u;
      u.Email = "player@vorlakin.test";
      if (row.ownName) u.Username = std::string(row.ownName);
      AccountManager::SetAccount(u, "email", std::nullopt);
    }
    auto a = std::make_shared<ProfileAnswer>();
    auto done = [a](bool ok, const std::optional<wire::User>& user) {
      ++a->calls;
      a->succeeded = ok || user.has_value();
    };
    if (row.referral) controller_->setReferral(row.text, done);
    else controller_->setUsername(row.text, done);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (popups_.empty() && std::chrono::steady_clock::now() < until) {
      Engine().Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    Engine().StepFrames(3);
    EXPECT_EQ(a->calls, row.calls) << row.text;
    if (row.calls) {
      EXPECT_FALSE(a->succeeded) << row.text;
    }
    ASSERT_EQ(popups_.size(), 1u) << row.text;
    EXPECT_EQ(popups_[0].title, row.title) << row.text;
    EXPECT_EQ(popups_[0].body.rfind(row.bodyStart, 0), 0u) << row.text << ": " << popups_[0].body;
    EXPECT_EQ(popups_[0].icon, "NONE");
  }
}

TEST_F(UserControllerTest, ADeletionAsAGuestOrWithoutAServerKeepsEverything) {
  std::vector<std::string> order;
  controller_->showInfo = [&](const UserController::InfoMessage& m) { order.push_back(m.title); };
  controller_->deleteAccount([&](bool ok) { order.push_back(ok ? "true" : "false"); });
  EXPECT_EQ(order, (std::vector<std::string>{"Oops..", "false"}));

  order.clear();
  SignIn(300);
  ASSERT_EQ(AccountManager::UpdatePendingPoints(40, false), PointsUpdateStatus::COMPLETED);
  int signedOut = 0;
  controller_->accountSignedOut = [&] { ++signedOut; };
  controller_->deleteAccount([&](bool ok) { order.push_back(ok ? "true" : "false"); });
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (order.size() < 2 && std::chrono::steady_clock::now() < until) {
    Engine().Step(1.0 / 60);
    engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"false", "Unavailable services"}));
  EXPECT_EQ(signedOut, 0);
  EXPECT_TRUE(AccountManager::hasLocalAccountData());
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 40);
}

TEST_F(UserControllerTest, EveryPointsDisplayHidesTheFullScreenLoaderShownAtCreation) {
  std::vector<bool> loader;
  auto* made = engine::GameObject::Create("Inactive");
  made->SetActive(false);
  auto* user = made->AddComponent<UserController>();
  user->fullScreenLoader = [&](bool shown) { loader.push_back(shown); };
  made->SetActive(true);
  EXPECT_TRUE(user->shouldDisableFullLoader);
  user->updatePointsDisplays();
  EXPECT_EQ(loader, (std::vector<bool>{true, false}));
}

// The refill step: a notice only while energy is missing, and the step always runs again one
// second after the refill time.
TEST_F(UserControllerTest, TheRefillStepSchedulesTheNoticeOnlyBelowTheMaximumAndAlwaysRearms) {
  struct Row {
    int energy;
    size_t notices;
  } rows[] = {{20, 0}, {19, 1}};
  for (const auto& row : rows) {
    NewInstall();
    auto notices = std::make_shared<sdk::StandInLocalNotifications>();
    sdk::ScopedLocalNotifications scoped(notices);
    Make();
    wire::GameUserData data = AccountManager::GuestDefault();
    data.EnergyCount = row.energy;
    data.RechargeTimestamp = TimeUtils::GetCurrentTime().PlusSeconds(100);
    AccountManager::saveLocalGameUserData(data);
    controller_->setRechargeEnergyIfNecessary();
    auto pending = notices->Pending();
    ASSERT_EQ(pending.size(), row.notices) << row.energy;
    if (row.notices) {
      EXPECT_EQ(pending[0].title, "Energy refilled!");
      EXPECT_EQ(pending[0].text, "You can start playing again!");
      EXPECT_EQ(pending[0].due - Engine().clock().UtcNow(), std::chrono::seconds(101));
      EXPECT_FALSE(pending[0].repeat);
    }
    // The step runs again after 101 s of game time, refilling and moving the refill time on.
    Engine().clock().Advance(std::chrono::seconds(101));
    Engine().StepFrames(102 * 60);
    auto after = AccountManager::fetchLocalGameUserData();
    EXPECT_EQ(after.EnergyCount, 20) << row.energy;
    EXPECT_GT(TimeUtils::secondsUntil(after.RechargeTimestamp), 6 * 3600 - 10) << row.energy;
  }
}

// A guest sync that could not even be written to the outbox leaves the guest points waiting
// for the account: they count as its pending points, so a registration meanwhile is not sent
// ahead of them (the server would then refuse the guest sync for good), and at the next start
// they go first; at sign-out they follow the account into the outbox.
TEST_F(UserControllerTest, AGuestBucketWhoseMoveFailedCountsAsPendingAndGoesFirstAtTheNextStart) {
  GuestSyncThatCannotBeWritten();
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());
  ASSERT_EQ(AccountManager::GetLocalPoints().Points, 300);
  EXPECT_EQ(AccountManager::GetLocalPoints().UserEmail.value_or(""), "player@vorlakin.test");
  engine::SetAtomicWriteHookForTests({});

  const Outcome& o = Register(40);
  EXPECT_EQ(o.calls, 1);
  EXPECT_TRUE(o.registered);
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());  // not sent
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 40);
  EXPECT_EQ(shown_, 340);

  // The next start: the guest points go into the outbox first, and their sync (unanswered
  // here) ends the round, so the pending points wait.
  NewRun();
  Make();
  wire::User again;
  again.Email = "player@vorlakin.test";
  AccountManager::UpdateAccount(again, std::nullopt);
  controller_->InitializePoints();
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  const OutboxEntry guest = PointsOutbox::Current().Entries()[0];
  EXPECT_EQ(guest.KindValue(), OutboxKind::GuestSync);
  EXPECT_TRUE(guest.Sent);
  EXPECT_EQ(guest.Batch.Points, 300);
  EXPECT_EQ(guest.Email(), "player@vorlakin.test");
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::LocalPoints));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Engine().log().Contains(engine::LogLevel::Warning, "stays in the outbox") && std::chrono::steady_clock::now() < until) {
    Engine().Step(1.0 / 60);
    engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
  }
  Engine().StepFrames(3);
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 40);
  EXPECT_EQ(PointsOutbox::Current().Entries().size(), 1u);
}

// The outbox cannot be written at sign-out (a disk failure): the buckets keep their points (none
// are deleted that the outbox does not hold), and they reach the outbox once it can be written.
TEST_F(UserControllerTest, AtSignOutBucketsWhoseMoveCouldNotBeWrittenAreKept) {
  GuestSyncThatCannotBeWritten();
  ASSERT_EQ(AccountManager::UpdatePendingPoints(25, false), PointsUpdateStatus::COMPLETED);
  controller_->MoveAccountPointsToOutbox();
  AccountManager::RemoveAccount();
  engine::SetAtomicWriteHookForTests({});
  EXPECT_FALSE(AccountManager::fetchLocalAccountData());
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());
  auto guest = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(EncryptedSaveKeys::LocalPoints);
  ASSERT_TRUE(guest);
  EXPECT_EQ(guest->GetTotalPoints(), 300);
  EXPECT_EQ(guest->UserEmail, "player@vorlakin.test");
  auto pending = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(EncryptedSaveKeys::PendingPoints);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->GetTotalPoints(), 25);
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Error, "they are not in the outbox"));

  // Signed in again with the disk mended, both reach the outbox under the account's e-mail.
  SignIn(0);
  controller_->MoveAccountPointsToOutbox();
  EXPECT_EQ(PointsOutbox::Current().PointsOf("player@vorlakin.test").Total(), 325);
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::LocalPoints));
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints));
  AccountManager::RemoveAccount();
  EXPECT_EQ(PointsOutbox::Current().PointsOf("player@vorlakin.test").Total(), 325);
}

// A guest sync kept on the device for one account (its move at the sign-out could not be
// written) meets the next account signed in: it goes to the outbox under its own account.
TEST_F(UserControllerTest, AGuestBucketKeptForOneAccountNeverGoesToTheNextAccountSignedIn) {
  GuestSyncThatCannotBeWritten();
  controller_->MoveAccountPointsToOutbox();
  AccountManager::RemoveAccount();
  engine::SetAtomicWriteHookForTests({});
  ASSERT_EQ(AccountManager::GetLocalPoints().GetTotalPoints(), 300);

  // The next account has game points of its own, so its sign-in leaves a guest's own points on
  // the device; these are not the guest's.
  wire::User other;
  other.Email = "other@vorlakin.test";
  other.GamePoints = 500;
  AccountManager::SetAccount(other, "email", std::nullopt);
  controller_->handleNewlyConnectedAccountPoints();
  EXPECT_EQ(PointsOutbox::Current().PointsOf("player@vorlakin.test").Total(), 300);
  EXPECT_EQ(PointsOutbox::Current().PointsOf("other@vorlakin.test").Total(), 0);
  EXPECT_EQ(AccountManager::GetLocalPoints().GetTotalPoints(), 0);
  AccountManager::RemoveAccount();
  EXPECT_EQ(PointsOutbox::Current().PointsOf("player@vorlakin.test").Total(), 300);
}

TEST_F(UserControllerTest, AtSignOutAGuestBucketWaitingForTheAccountFollowsItIntoTheOutbox) {
  GuestSyncThatCannotBeWritten();
  engine::SetAtomicWriteHookForTests({});
  ASSERT_EQ(AccountManager::UpdatePendingPoints(25, false), PointsUpdateStatus::COMPLETED);
  controller_->MoveAccountPointsToOutbox();
  AccountManager::RemoveAccount();
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 2u);
  EXPECT_EQ(PointsOutbox::Current().PointsOf("player@vorlakin.test").Total(), 325);
  int guestKind = 0;
  for (const auto& e : PointsOutbox::Current().Entries()) guestKind += e.KindValue() == OutboxKind::GuestSync;
  EXPECT_EQ(guestKind, 1);
  EXPECT_EQ(AccountManager::GetLocalPoints().GetTotalPoints(), 0);
}
