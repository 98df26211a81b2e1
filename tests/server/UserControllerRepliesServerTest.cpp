// What each server reply does to a points registration, a pending sync and a guest sync of
// the user controller, against the stand-in server with scripted replies: what the caller
// hears (once), what the device keeps, the energy, the popups and the survey allowance.
#include <gtest/gtest.h>

#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "tests/support/PackageHarness.h"
#include "tests/support/TempDir.h"

using namespace network;

namespace {

constexpr const char* kPassword = "correct horse battery";

// A scripted reply: "" answers normally; "garbage" is an unreadable reply; else a code.
nlohmann::json Forced(const std::string& path, const std::string& reply) {
  if (reply == "garbage") return {{"mode", "garbage"}, {"path", path}};
  return {{"mode", "error"}, {"path", path}, {"errorCode", reply}};
}

std::string Email(const std::string& row) {
  std::string e = "row-";
  for (char c : row) e += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c == '_' ? '-' : c;
  return e + "@vorlakin.test";
}

}  // namespace

TEST(UserControllerRepliesServerTest, ARegistrationsReplyRows) {
  struct Row {
    const char* reply;
    bool doubleBonus;
    bool registered, doubled;
    int energy;         // on the device afterwards
    size_t kept;        // outbox entries
    bool oops;          // the "Oops.." popup
    int serverPoints;
  } rows[] = {
      {"", false, true, false, 19, 0, false, 40},
      {"", true, true, true, 19, 0, false, 80},
      {"garbage", false, false, false, 19, 1, false, 0},  // no readable answer: the network-error step
      {"USER_NOT_SIGNED_IN", false, false, false, 19, 1, false, 0},
      {"INTERNAL_ERROR", false, false, false, 19, 1, false, 0},
      {"GAME_DISABLED", false, false, false, 20, 0, true, 0},
      {"NO_ENERGY", false, false, false, 20, 0, true, 0},
  };
  servertest::TestWorld world;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.reply) + (row.doubleBonus ? " doubled" : ""));
    vktest::TempDir dir;
    servertest::PackageHarness device(world, dir.Path());
    const std::string email = Email(std::string("reg") + row.reply + (row.doubleBonus ? "2x" : ""));
    ASSERT_TRUE(device.SignUp(email, kPassword).Succeeded);
    if (row.doubleBonus) world.Control("grantDoubleBonus", {{"email", email}});
    if (*row.reply) world.Control("forceReply", Forced("api/user/RegisterPoints", row.reply));
    auto o = device.Earn(40);
    ASSERT_TRUE(device.Await([&] { return o->calls > 0; }));
    device.Engine().StepFrames(5);
    EXPECT_EQ(o->calls, 1);
    EXPECT_EQ(o->registered, row.registered);
    EXPECT_EQ(o->doubled, row.doubled);
    EXPECT_EQ(AccountManager::GetEnergy(), row.energy);
    EXPECT_EQ(PointsOutbox::Current().Entries().size(), row.kept);
    EXPECT_EQ(AccountManager::GetPendingPoints().GetTotalPoints(), 0);  // kept points wait in the outbox
    ASSERT_EQ(device.popups.size(), row.oops ? 1u : 0u);
    if (row.oops) {
      EXPECT_EQ(device.popups[0].body, "An unknown error occurred while submitting your points. Please try again later.");
    }
    EXPECT_EQ(device.ServerUser(email)["gamePoints"], row.serverPoints);
    EXPECT_EQ(device.shown, row.serverPoints + (row.kept ? 40 : 0));
    world.Control("clearForcedReplies");
  }
}

// The pending sync at a start: success and "ALREADY_SYNCED" end the batch, "INVALID_" codes
// drop it (logged), every other answer keeps it for the next start.
TEST(UserControllerRepliesServerTest, APendingSyncsOutcomes) {
  struct Row {
    const char* reply;
    bool kept;
    int serverPoints;
  } rows[] = {
      {"", false, 50},
      {"ALREADY_SYNCED", false, 0},
      {"INVALID_POINTS", false, 0},
      {"garbage", true, 0},
      {"NETWORK_ERROR", true, 0},
      {"INCORRECT_ACCOUNT", true, 0},
      {"INTERNAL_ERROR", true, 0},
      {"USER_NOT_SIGNED_IN", true, 0},
      {"NO_ENERGY", true, 0},
  };
  servertest::TestWorld world;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reply);
    vktest::TempDir dir;
    servertest::PackageHarness device(world, dir.Path());
    const std::string email = Email(std::string("pending") + row.reply);
    ASSERT_TRUE(device.SignUp(email, kPassword).Succeeded);
    ASSERT_EQ(AccountManager::UpdatePendingPoints(50, false), PointsUpdateStatus::COMPLETED);
    device.NewRun();
    if (*row.reply) world.Control("forceReply", Forced("api/user/SyncOfflinePoints", row.reply));
    ASSERT_TRUE(device.SilentSignIn());
    ASSERT_TRUE(device.Await([&] { return device.allowSurvey > 0; }));
    device.Engine().StepFrames(5);
    EXPECT_EQ(device.allowSurvey, 1);
    EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints));  // in the outbox, if anywhere
    EXPECT_EQ(PointsOutbox::Current().Entries().size(), row.kept ? 1u : 0u);
    EXPECT_EQ(device.ServerUser(email)["gamePoints"], row.serverPoints);
    EXPECT_EQ(device.shown, row.serverPoints + (row.kept ? 50 : 0));
    if (std::string(row.reply).rfind("INVALID_", 0) == 0) {
      EXPECT_TRUE(device.Engine().log().Contains(engine::LogLevel::Error, "refused the pendingSync"));
    }
    world.Control("clearForcedReplies");
  }
}

// The guest sync at a sign-up: success and "ALREADY_SYNCED" end it, "NOT_NEW_ACCOUNT" and the
// "INVALID_" codes drop it (logged), every other answer keeps it for that account.
TEST(UserControllerRepliesServerTest, AGuestSyncsOutcomes) {
  struct Row {
    const char* reply;
    bool kept;
    int serverPoints;
  } rows[] = {
      {"", false, 30},
      {"ALREADY_SYNCED", false, 0},
      {"NOT_NEW_ACCOUNT", false, 0},
      {"INVALID_POINTS", false, 0},
      {"garbage", true, 0},
      {"NETWORK_ERROR", true, 0},
      {"USER_NOT_SIGNED_IN", true, 0},
      {"NO_ENERGY", true, 0},
      {"INCORRECT_ACCOUNT", true, 0},
      {"INTERNAL_ERROR", true, 0},
  };
  servertest::TestWorld world;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reply);
    vktest::TempDir dir;
    servertest::PackageHarness device(world, dir.Path());
    auto earned = device.Earn(30);
    ASSERT_TRUE(earned->registered);
    const std::string email = Email(std::string("guest") + row.reply);
    if (*row.reply) world.Control("forceReply", Forced("api/user/SyncOfflinePoints", row.reply));
    ASSERT_TRUE(device.SignUp(email, kPassword).Succeeded);
    ASSERT_TRUE(device.Await([&] { return device.allowSurvey > 0; }));
    device.Engine().StepFrames(5);
    EXPECT_EQ(device.allowSurvey, 1);
    EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::LocalPoints));
    EXPECT_EQ(PointsOutbox::Current().Entries().size(), row.kept ? 1u : 0u);
    if (row.kept) {
      EXPECT_EQ(PointsOutbox::Current().Entries()[0].KindValue(), OutboxKind::GuestSync);
    }
    EXPECT_EQ(device.ServerUser(email)["gamePoints"], row.serverPoints);
    EXPECT_EQ(device.shown, row.serverPoints + (row.kept ? 30 : 0));
    world.Control("clearForcedReplies");
  }
}
