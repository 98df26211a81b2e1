// Rows of the points outbox across starts of one device against the stand-in server: each
// plays its runs, then the ledger must hold each batch once and the account the sum.
#include <gtest/gtest.h>

#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "tests/support/PackageHarness.h"
#include "tests/support/TempDir.h"

using namespace network;

namespace {

constexpr const char* kPassword = "correct horse battery";

// The row functions capture nothing and get all they need through this. It holds references, so
// the world and the device must outlive it.
struct Play {
  servertest::TestWorld& world;
  servertest::PackageHarness& device;
  std::string email;
};

// A signed-up account with 50 pending points, then a new start.
void PendingAtNextStart(Play& p) {
  // The points go straight into the pending bucket. The new start is left not yet signed in, so a
  // row can force a reply before its silent sign-in sends the bucket.
  ASSERT_TRUE(p.device.SignUp(p.email, kPassword).Succeeded);
  ASSERT_EQ(AccountManager::UpdatePendingPoints(50, false), PointsUpdateStatus::COMPLETED);
  p.device.NewRun();
}

void SyncedAtNextStart(Play& p) {
  p.device.NewRun();
  ASSERT_TRUE(p.device.SilentSignIn());
  // Both conditions are needed: a sync moves the bucket's points to the outbox first, so an empty
  // bucket alone may mean a batch still on its way.
  ASSERT_TRUE(p.device.Await([&] {
    return PointsOutbox::Current().Entries().empty() && !EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints);
  }));
}

}  // namespace

TEST(PointsOutboxRowsServerTest, EachBatchIsCreditedOnceAcrossStarts) {
  struct Row {
    const char* name;
    std::function<void(Play&)> play;
    std::vector<int> ledger;  // the points of each batch, in the order credited
    int energyOnServer;       // -1: not checked
  } rows[] = {
      {"points earned while the pending sync is in flight reach the server once",
       [](Play& p) {
         PendingAtNextStart(p);
         // The 800 ms delay holds the sync open while the 5 points are earned. The 50 have already
         // left the bucket for the outbox, so the 5 cannot change the batch being sent.
         p.world.Control("forceReply", {{"mode", "delay"}, {"delayMs", 800}, {"path", "api/user/SyncOfflinePoints"}});
         ASSERT_TRUE(p.device.SilentSignIn());
         ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);  // on its way
         auto earned = p.device.Earn(5);
         EXPECT_TRUE(earned->registered);
         EXPECT_EQ(AccountManager::GetPendingPoints().Points, 5);  // a fresh bucket
         ASSERT_TRUE(p.device.Await([&] { return p.device.allowSurvey > 0; }));
         EXPECT_EQ(AccountManager::GetPendingPoints().Points, 5);  // sent once per start
         SyncedAtNextStart(p);
       },
       {50, 5},
       -1},
      {"a sync without a readable answer after the server committed it, then new points: both credited once",
       [](Play& p) {
         PendingAtNextStart(p);
         // The server has credited the 50, but the device cannot read that, so it keeps the batch
         // and sends it again at the next start. The ledger must still show 50 once.
         p.world.Control("forceReply", {{"mode", "commitThenGarbage"}, {"path", "api/user/SyncOfflinePoints"}});
         ASSERT_TRUE(p.device.SilentSignIn());
         ASSERT_TRUE(p.device.Await([&] { return p.device.allowSurvey > 0; }));
         ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);  // kept
         auto earned = p.device.Earn(5);
         EXPECT_TRUE(earned->registered);
         EXPECT_EQ(AccountManager::GetPendingPoints().Points, 5);
         EXPECT_EQ(p.device.shown, 55);  // 50 credited by the server, not yet known here; 5 pending
         SyncedAtNextStart(p);
         EXPECT_TRUE(p.device.Engine().log().Contains(engine::LogLevel::Info, "credited before (ALREADY_SYNCED)"));
       },
       {50, 5},
       -1},
      {"a resent sync carries the account's current energy",
       [](Play& p) {
         PendingAtNextStart(p);
         wire::GameUserData data = *AccountManager::GetAccount()->gameData;
         data.EnergyCount = 12;
         // Set before the sign-in, so the batch is first sent with an energy of 12.
         AccountManager::UpdateEnergy(data);
         p.world.Control("forceReply", {{"mode", "garbage"}, {"path", "api/user/SyncOfflinePoints"}});
         ASSERT_TRUE(p.device.SilentSignIn());
         ASSERT_TRUE(p.device.Await([&] { return p.device.allowSurvey > 0; }));
         ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
         EXPECT_EQ(PointsOutbox::Current().Entries()[0].Batch.EnergyToSync, 12);  // frozen as first sent
         // 12 - 5 leaves 7, which the server must hold after the resend instead of the 12 stored
         // in the batch.
         for (int i = 0; i < 5; ++i) AccountManager::UseEnergy();  // spent on the device meanwhile
         SyncedAtNextStart(p);
       },
       {50},
       7},
  };
  // One server serves all rows; each row has its own directory, device and e-mail, so their
  // ledgers stay apart.
  servertest::TestWorld world;
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    vktest::TempDir dir;
    servertest::PackageHarness device(world, dir.Path());
    // row is a reference into rows, so the subtraction gives its index: rows-0, rows-1, rows-2.
    Play play{world, device, "rows-" + std::to_string(&row - rows) + "@vorlakin.test"};
    row.play(play);
    std::vector<int> credited;
    for (const auto& l : device.Ledger(play.email)) credited.push_back(l["points"].get<int>());
    // Compares count and order, so a batch credited twice would show as an extra entry, such as
    // 50, 50, 5.
    EXPECT_EQ(credited, row.ledger);
    int sum = 0;
    for (int c : row.ledger) sum += c;
    auto user = device.ServerUser(play.email);
    EXPECT_EQ(user["gamePoints"], sum);
    if (row.energyOnServer >= 0) {
      EXPECT_EQ(user["games"][0]["energy"], row.energyOnServer);
    }
    // The world is shared, so a forced reply left over from this row would otherwise reach the
    // next one.
    world.Control("clearForcedReplies");
  }
}
