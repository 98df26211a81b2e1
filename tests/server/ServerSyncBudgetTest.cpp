// The pending sync's energy budget: what a pending sync is credited is paid for out of the
// server's own count, refilled on its own schedule, so a client's energy claim never earns it
// more; and a claim never raises the account's energy or brings its refill forward.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "server/Database.h"
#include "server/Schema.h"
#include "server/SyncBudget.h"
#include "tests/support/ServerTestSupport.h"
#include "wire/UserRecords.h"

namespace {

using servertest::Batch;
using servertest::Code;
using wire::UserResponse;

TEST(SyncChargeTest, EachPerUpdateCapCostsOneUnitAndAFieldAtItsCapOneLess) {
  struct Case {
    const char* name;
    std::int64_t points, surveyPoints;
    int units;
    std::int64_t coveredPoints, coveredSurvey;
    int spent;
    bool cut;
  };
  // A per-update cap of 20000, a pending cap of 100000 and 1000000 for survey points.
  const Case cases[] = {
      {"one cap of ad points", 20'000, 0, 20, 20'000, 0, 1, false},
      {"a point more", 20'001, 0, 20, 20'001, 0, 2, false},
      {"a bucket at its cap", 100'000, 0, 20, 100'000, 0, 4, false},
      {"a survey of 100000", 0, 100'000, 1, 0, 100'000, 1, false},
      {"survey points at their cap", 0, 1'000'000, 20, 0, 1'000'000, 2, false},
      {"both kinds", 30'000, 500'000, 20, 30'000, 500'000, 4, false},
      {"more than the budget", 60'000, 0, 2, 40'000, 0, 2, true},
      {"ad points first", 20'000, 400'000, 1, 20'000, 0, 1, true},
      {"an empty budget", 10, 10, 0, 0, 0, 0, true},
      {"nothing", 0, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    auto charge = server::ChargePendingSync(c.points, c.surveyPoints, 20'000, 100'000, 1'000'000, c.units);
    EXPECT_EQ(charge.points, c.coveredPoints) << c.name;
    EXPECT_EQ(charge.surveyPoints, c.coveredSurvey) << c.name;
    EXPECT_EQ(charge.units, c.spent) << c.name;
    EXPECT_EQ(charge.cut, c.cut) << c.name;
  }
}

TEST(SyncBudgetTest, ADatabaseOfTheFirstSchemaGainsTheBudgetAndKeepsItsData) {
  vktest::TempDir dir;
  {
    server::Database db(dir / "s.db");
    server::MigrateSchema(db);
    db.Exec("DROP TABLE sync_budget; PRAGMA user_version = 1");
    db.Exec(
        "INSERT INTO users (email, email_key, provider, referral_code, created_at, game_points) "
        "VALUES ('a@b.c', 'a@b.c', 'email', 'R1', 0, 42)");
  }
  server::Database db(dir / "s.db");
  server::MigrateSchema(db);
  db.Transact([&] {
    auto version = db.Prepare("PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.Int(0), server::kSchemaVersion);
    auto points = db.Prepare("SELECT game_points FROM users");
    ASSERT_TRUE(points.Step());
    EXPECT_EQ(points.Int(0), 42);
    EXPECT_NO_THROW(db.Prepare("SELECT units, refill_at FROM sync_budget").Step());
  });
}

class ServerSyncBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(servertest::SignUp(client, kEmail).Succeeded); }
  // Registrations of a full per-update cap each: the points the account earns online.
  void RegisterCaps(int count) {
    for (int i = 0; i < count; ++i) {
      auto reply = client.PostRecord<UserResponse>("api/user/RegisterPoints", Batch(kEmail, 20'000, false, guid_++));
      ASSERT_TRUE(reply.Succeeded) << Code(reply.ErrorMessage);
      online_ += 20'000;
    }
  }
  // A pending sync claiming no energy left and a refill a recharge period on, as a device that
  // spent it offline does.
  UserResponse Pending(int points, int surveyPoints, int guid, int energyClaim = 0,
                       std::chrono::system_clock::duration refillIn = std::chrono::hours(6)) {
    auto batch = Batch(kEmail, points, false, guid);
    batch.SurveyPoints = surveyPoints;
    batch.EnergyToSync = energyClaim;
    batch.energyRechargeTimestamp = wire::UtcDateTime::FromSystemClock(world.Clock().UtcNow() + refillIn);
    return client.PostRecord<UserResponse>("api/user/SyncOfflinePoints", batch);
  }
  int Balance() { return client.GetRecord<UserResponse>("api/user/currentUser").User->GamePoints; }

  static constexpr const char* kEmail = "budget@example.com";
  servertest::TestWorld world;
  servertest::TestClient client;
  int guid_ = 1;
  int online_ = 0;
};

TEST_F(ServerSyncBudgetTest, ABucketEarnedBeforeARefillIsCreditedWhenSyncedAfterIt) {
  RegisterCaps(16);  // four units left, spent offline into the pending bucket
  world.Clock().Advance(std::chrono::hours(6) + std::chrono::minutes(1));
  RegisterCaps(16);  // the refill's energy, used online before the bucket is synced
  auto reply = Pending(80'000, 0, 900);
  ASSERT_TRUE(reply.Succeeded) << Code(reply.ErrorMessage);
  EXPECT_EQ(reply.User->GamePoints, online_ + 80'000);
}

TEST_F(ServerSyncBudgetTest, ASurveyOf100000PointsIsPaidWithOneUnit) {
  RegisterCaps(19);
  auto survey = Pending(0, 100'000, 900);
  ASSERT_TRUE(survey.Succeeded) << Code(survey.ErrorMessage);
  EXPECT_EQ(survey.User->GamePoints, online_ + 100'000);
  // That was the last unit: more pending points are cut to nothing.
  auto more = Pending(10, 0, 901);
  ASSERT_TRUE(more.Succeeded) << Code(more.ErrorMessage);
  EXPECT_EQ(more.User->GamePoints, online_ + 100'000);
}

TEST_F(ServerSyncBudgetTest, ABucketFilledToItsCapCostsOneUnitLess) {
  RegisterCaps(16);  // four units: the fifth fill, the one reaching the cap, spent none
  auto reply = Pending(100'000, 0, 900);
  ASSERT_TRUE(reply.Succeeded) << Code(reply.ErrorMessage);
  EXPECT_EQ(reply.User->GamePoints, online_ + 100'000);
  auto over = Pending(20'000, 0, 901);
  ASSERT_TRUE(over.Succeeded);
  EXPECT_EQ(over.User->GamePoints, online_ + 100'000);
}

TEST_F(ServerSyncBudgetTest, AKeptSyncResentBeforeTheLiveBucketsIsCreditedAndCountedOnce) {
  RegisterCaps(12);  // eight units
  auto kept = Pending(60'000, 0, 900);  // three units
  ASSERT_TRUE(kept.Succeeded) << Code(kept.ErrorMessage);
  // The reply was lost: the device resends the kept entry with its current energy, then the
  // live bucket's sync.
  EXPECT_EQ(Code(Pending(60'000, 0, 900, 0).ErrorMessage), "ALREADY_SYNCED");
  auto live = Pending(80'000, 0, 901);  // four units
  ASSERT_TRUE(live.Succeeded) << Code(live.ErrorMessage);
  EXPECT_EQ(live.User->GamePoints, online_ + 140'000);
  auto last = Pending(20'000, 0, 902);  // the one unit the resend did not spend
  ASSERT_TRUE(last.Succeeded);
  EXPECT_EQ(last.User->GamePoints, online_ + 160'000);
}

TEST_F(ServerSyncBudgetTest, AForgedEnergyClaimRefillsNothingAndEarnsNothing) {
  auto log = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scopedLog(log);
  RegisterCaps(20);
  auto before = client.GetRecord<UserResponse>("api/user/currentUser");
  ASSERT_TRUE(before.GameUserData);
  const auto refill = before.GameUserData->RechargeTimestamp;
  for (int i = 0; i < 5; ++i) {
    // Full energy, a refill long past, a full bucket, a new identifier each time.
    auto forged = Pending(100'000, 1'000'000, 900 + i, 20, -std::chrono::hours(1));
    ASSERT_TRUE(forged.Succeeded) << Code(forged.ErrorMessage);
    EXPECT_EQ(forged.User->GamePoints, online_) << i;
    EXPECT_EQ(forged.GameUserData->EnergyCount, 0) << i;
    EXPECT_EQ(forged.GameUserData->RechargeTimestamp, refill) << i;
  }
  EXPECT_EQ(log->Count(engine::LogLevel::Warning), 5u);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning,
                            "pending sync 00000000-0000-4000-8000-000000000900 cut to 0 of 100000 points and 0 of "
                            "1000000 survey points: the energy budget holds 0 units"));
  auto registration = client.PostRecord<UserResponse>("api/user/RegisterPoints", Batch(kEmail, 10, false, 990));
  EXPECT_EQ(Code(registration.ErrorMessage), "NO_ENERGY");
  // The budget's own refill comes at its time, whatever was claimed.
  world.Clock().Advance(std::chrono::hours(6));
  auto honest = Pending(20'000, 0, 991);
  ASSERT_TRUE(honest.Succeeded);
  EXPECT_EQ(honest.User->GamePoints, online_ + 20'000);
  EXPECT_EQ(Balance(), online_ + 20'000);
}

}  // namespace
