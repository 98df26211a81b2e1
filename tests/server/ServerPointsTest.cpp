// Points through the package's request layer: caps, energy, the ledger by SyncGUID, the
// pending and the guest sync, the double bonus and the connected games.
#include <gtest/gtest.h>

#include "tests/support/ServerTestSupport.h"
#include "wire/UserRecords.h"

namespace {

using wire::UserResponse;
using servertest::Batch;
using servertest::SignUp;
using servertest::Code;
using servertest::TestClient;
using servertest::TestWorld;

// GoogleTest builds a fresh fixture for each test, so no ledger entry, energy count or bonus
// carries over, and each test begins with one newly signed-up account.
class ServerPointsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so a broken sign-up shows up as
  // itself and not as a run of failed registrations.
  void SetUp() override { ASSERT_TRUE(SignUp(client, kEmail).Succeeded); }
  // The number stands for the batch's SyncGUID: the same number gives the same GUID. Pass a number
  // not used before in the test unless a duplicate is wanted.
  UserResponse Register(int points, bool isSurvey, int guid) {
    return client.PostRecord<UserResponse>("api/user/RegisterPoints", Batch(kEmail, points, isSurvey, guid));
  }
  // Takes a whole batch, because callers set fields that Register has no parameter for, such as
  // SurveyPoints, EnergyToSync and IsSyncingGuestPoints.
  UserResponse Sync(const wire::PointsSyncDTO& batch) {
    return client.PostRecord<UserResponse>("api/user/SyncOfflinePoints", batch);
  }
  // Reads through the control API, not the player's session, so a test sees what the server kept
  // and not what a reply claimed.
  nlohmann::json Ledger() { return world.ControlGet("state")["ledger"]; }

  static constexpr const char* kEmail = "points@example.com";
  // Declared before the client, so the world is built first and destroyed last.
  TestWorld world;
  TestClient client;
};

TEST_F(ServerPointsTest, RegistrationCreditsWithinTheCapsAndSpendsEnergy) {
  struct Case {
    int points;
    bool survey;
    int credited;
  };
  // The built-in cap is 20000 per update, 20 times that for surveys.
  const Case cases[] = {{250, false, 250}, {50'000, false, 20'000}, {500'000, true, 400'000}, {300, true, 300}};
  // A new account starts with 20 energy and each registration costs one, whatever its size, so the
  // four cases leave 16. The running total goes 250, 20250, 420250, 420550.
  int total = 0, energy = 20, guid = 1;
  for (const Case& c : cases) {
    auto reply = Register(c.points, c.survey, guid++);
    ASSERT_TRUE(reply.Succeeded) << Code(reply.ErrorMessage);
    // A batch over its cap still succeeds with a reduced credit: 50000 claimed adds 20000.
    total += c.credited;
    --energy;
    EXPECT_EQ(reply.User->GamePoints, total) << c.points;
    ASSERT_TRUE(reply.GameUserData);
    EXPECT_EQ(reply.GameUserData->EnergyCount, energy);
    // guid was already advanced by the call above, so guid - 1 is the number of registrations so
    // far, 1 to 4.
    EXPECT_EQ(reply.GameUserData->PointsHeight, guid - 1);
    EXPECT_FALSE(reply.GameUserData->Bonus2XCollected);
  }
  auto ledger = Ledger();
  ASSERT_EQ(ledger.size(), 4u);
  // The ledger keeps the claimed amount beside the credited one, in the order of registration, so
  // entry 1 is the capped case.
  EXPECT_EQ(ledger[1]["points"], 50'000);
  EXPECT_EQ(ledger[1]["credited"], 20'000);
  // The eCPM is kept as text, so its exact decimal form is compared and not a floating-point
  // value.
  EXPECT_EQ(ledger[0]["eCPM"], "1.25");
  EXPECT_EQ(ledger[0]["adsProvider"], "AppLovin");
}

TEST_F(ServerPointsTest, NoEnergyUntilTheRefillOrTheControlApi) {
  // Uses up the 20 starting energy with GUIDs 1 to 20.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Register(10, false, i + 1).Succeeded) << i;
  auto empty = Register(10, false, 100);
  EXPECT_EQ(Code(empty.ErrorMessage), "NO_ENERGY");
  EXPECT_EQ(Ledger().size(), 20u) << "a refused batch is not kept";

  ASSERT_EQ(world.Control("refillEnergy", {{"email", kEmail}})["status"], 200);
  // The GUID refused above is sent again. It must now be credited, since a refusal that recorded
  // the GUID would answer ALREADY_SYNCED here.
  auto refilled = Register(10, false, 100);
  ASSERT_TRUE(refilled.Succeeded) << Code(refilled.ErrorMessage);
  // The refill goes back to 20 and this registration takes one.
  EXPECT_EQ(refilled.GameUserData->EnergyCount, 19);

  // Spends the remaining 19 with GUIDs 200 to 218, so the account is empty again before the clock
  // is moved.
  for (int i = 0; i < 19; ++i) ASSERT_TRUE(Register(10, false, 200 + i).Succeeded);
  EXPECT_EQ(Code(Register(10, false, 300).ErrorMessage), "NO_ENERGY");
  // Six hours after the refill time stamp the energy is full again.
  world.Clock().Advance(std::chrono::hours(6));
  // GUID 300 was refused for lack of energy just before, and passes now without any control call.
  auto later = Register(10, false, 300);
  ASSERT_TRUE(later.Succeeded) << Code(later.ErrorMessage);
  EXPECT_EQ(later.GameUserData->EnergyCount, 19);
}

TEST_F(ServerPointsTest, ARepeatedSyncGuidIsCreditedOnce) {
  ASSERT_TRUE(Register(400, false, 7).Succeeded);
  auto again = Register(400, false, 7);
  EXPECT_FALSE(again.Succeeded);
  EXPECT_EQ(Code(again.ErrorMessage), "ALREADY_SYNCED");
  // The same GUID in upper case is the same batch, and a sync cannot reuse it either.
  auto upper = Batch(kEmail, 400, false, 7);
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  // Digits and hyphens come back unchanged.
  for (char& c : *upper.SyncGUID) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Code(Sync(upper).ErrorMessage), "ALREADY_SYNCED");
  auto state = world.ControlGet("state");
  // Three attempts leave one entry and 400 points, so neither refusal added anything.
  EXPECT_EQ(state["ledger"].size(), 1u);
  EXPECT_EQ(state["users"][0]["gamePoints"], 400);
}

// A batch sent again is known by its identifier before anything else is judged, so a resend
// of a credited batch is never refused for energy spent since, a cap, or the guest-sync rule.
TEST_F(ServerPointsTest, ARepeatedSyncGuidIsKnownBeforeEnergyCapsAndTheGuestSyncRule) {
  // The guest sync comes first because it needs an account without points. It adds 300.
  auto guest = Batch(kEmail, 300, false, 50);
  guest.IsSyncingGuestPoints = true;
  ASSERT_TRUE(Sync(guest).Succeeded);
  EXPECT_EQ(Code(Sync(guest).ErrorMessage), "ALREADY_SYNCED");  // not "NOT_NEW_ACCOUNT"
  // All 20 must pass, which also shows that the guest sync before them cost no energy.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Register(10, false, i + 1).Succeeded) << i;
  // Proves with an unused GUID that the energy really is gone. Without this, the ALREADY_SYNCED on
  // the next line would say nothing about the order of the checks.
  ASSERT_EQ(Code(Register(10, false, 100).ErrorMessage), "NO_ENERGY");
  EXPECT_EQ(Code(Register(10, false, 1).ErrorMessage), "ALREADY_SYNCED");  // not "NO_ENERGY"
  // GUID 2 was credited by the loop above, so the absurd amount set next must not matter.
  auto pending = Batch(kEmail, 10, false, 2);
  pending.Points = 999'999'999;  // past every cap
  EXPECT_EQ(Code(Sync(pending).ErrorMessage), "ALREADY_SYNCED");
  auto state = world.ControlGet("state");
  // One guest sync and 20 registrations make 21 entries, and 300 + 20 * 10 makes 500 points.
  EXPECT_EQ(state["ledger"].size(), 21u);
  EXPECT_EQ(state["users"][0]["gamePoints"], 500);
}

TEST_F(ServerPointsTest, BatchRefusals) {
  struct Case {
    const char* name;
    wire::PointsSyncDTO batch;
    const char* code;
  };
  // Both helpers take the batch by value and return the changed copy, so a table row can spoil one
  // field in place.
  auto withGuid = [](wire::PointsSyncDTO b, const char* guid) {
    b.SyncGUID = guid;
    return b;
  };
  auto withGame = [](wire::PointsSyncDTO b, const char* game) {
    b.GameId = game;
    return b;
  };
  auto negative = Batch(kEmail, 10, false, 3);
  negative.Points = -10;
  auto negativeEcpm = Batch(kEmail, 10, false, 4);
  // Parse must succeed here, as its result is dereferenced. The refusal therefore comes from the
  // server judging a readable negative number.
  negativeEcpm.eCPM = *wire::Decimal::Parse("-0.5");
  std::vector<Case> cases = {
      {"another account", Batch("someone@example.com", 10, false, 1), "INCORRECT_ACCOUNT"},
      {"no guid", withGuid(Batch(kEmail, 10, false, 2), ""), "INVALID_SYNC_GUID"},
      {"bad guid", withGuid(Batch(kEmail, 10, false, 2), "00000000-0000-4000-8000-00000000000g"), "INVALID_SYNC_GUID"},
      {"negative points", negative, "INVALID_POINTS"},
      {"zero points", Batch(kEmail, 0, false, 5), "INVALID_POINTS"},
      {"negative eCPM", negativeEcpm, "INVALID_POINTS"},
      {"unknown game", withGame(Batch(kEmail, 10, false, 6), "nosuchgame"), "UNKNOWN_GAME"},
  };
  // Each row has one fault, so its code can be tied to that fault. When adding a row, keep the
  // rest of the batch valid.
  for (const auto& c : cases)
    EXPECT_EQ(Code(client.PostRecord<UserResponse>("api/user/RegisterPoints", c.batch).ErrorMessage), c.code) << c.name;
  // Goes through the plain Post, since PostRecord would turn a record into valid JSON.
  EXPECT_EQ(Code(network::ToCodedResponse<UserResponse>(client.Post("api/user/RegisterPoints", "{not json")).ErrorMessage),
            "INVALID_REQUEST");
  // This setting stays on for the rest of the test. The signed-out call below still gets
  // USER_NOT_SIGNED_IN, so the session is judged before the disabled game.
  world.Control("settings", {{"settings", {{"isDisabled", true}}}});
  EXPECT_EQ(Code(Register(10, false, 50).ErrorMessage), "GAME_DISABLED");
  EXPECT_EQ(Ledger().size(), 0u);

  // The batch names an existing account, but this client never signed in to it.
  TestClient signedOut;
  EXPECT_EQ(Code(signedOut.PostRecord<UserResponse>("api/user/RegisterPoints", Batch(kEmail, 10, false, 60)).ErrorMessage),
            "USER_NOT_SIGNED_IN");
}

TEST_F(ServerPointsTest, PendingSyncCreditsWithinItsCapAndTakesTheDevicesEnergy) {
  auto pending = Batch(kEmail, 150'000, false, 11);
  // One batch carries both kinds of points and each is capped by itself: 150000 becomes 100000 and
  // 2000000 becomes 1000000.
  pending.SurveyPoints = 2'000'000;
  pending.EnergyToSync = 7;
  pending.energyRechargeTimestamp = wire::UtcDateTime::FromSystemClock(world.Clock().UtcNow() + std::chrono::hours(2));
  auto reply = Sync(pending);
  ASSERT_TRUE(reply.Succeeded) << Code(reply.ErrorMessage);
  // 100000 ad points and 10 times that in survey points at most.
  EXPECT_EQ(reply.User->GamePoints, 100'000 + 1'000'000);
  // The device's lower count is taken; its earlier refill time is not: the account's own stays.
  const auto accountRefill = wire::UtcDateTime::FromSystemClock(world.Clock().UtcNow() + std::chrono::hours(6));
  EXPECT_EQ(reply.GameUserData->EnergyCount, 7);
  EXPECT_EQ(reply.GameUserData->RechargeTimestamp, accountRefill);

  // A device's refill time beyond one recharge period is not believed, and a claim never raises
  // the energy.
  auto odd = Batch(kEmail, 10, false, 12);
  // Above the 7 the account now has, so the count must stay at 7. That it does not fall to 6 shows
  // that a sync itself costs no energy.
  odd.EnergyToSync = 99;
  odd.energyRechargeTimestamp = wire::UtcDateTime::FromSystemClock(world.Clock().UtcNow() + std::chrono::hours(100));
  auto clamped = Sync(odd);
  ASSERT_TRUE(clamped.Succeeded);
  EXPECT_EQ(clamped.GameUserData->EnergyCount, 7);
  EXPECT_EQ(clamped.GameUserData->RechargeTimestamp, accountRefill);
}

TEST_F(ServerPointsTest, GuestSyncOnlyForANewAccountAndOnlyOnce) {
  auto guest = Batch(kEmail, 20'000, false, 21);
  guest.IsSyncingGuestPoints = true;
  // Both amounts are over the guest caps: 20000 is cut to 15000 and 400000 to 300000.
  guest.SurveyPoints = 400'000;
  auto reply = Sync(guest);
  ASSERT_TRUE(reply.Succeeded) << Code(reply.ErrorMessage);
  EXPECT_EQ(reply.User->GamePoints, 15'000 + 300'000) << "the guest caps: 15000, 20 times that for surveys";

  // A new GUID, so that the refusal comes from the guest rule and not from the duplicate check.
  auto second = Batch(kEmail, 10, false, 22);
  second.IsSyncingGuestPoints = true;
  EXPECT_EQ(Code(Sync(second).ErrorMessage), "NOT_NEW_ACCOUNT");

  // An account that already has points never takes guest points.
  TestClient other;
  ASSERT_TRUE(SignUp(other, "other@example.com").Succeeded);
  // Five points are enough to end the right to a guest sync, though this account never made one.
  ASSERT_TRUE(other.PostRecord<UserResponse>("api/user/RegisterPoints", Batch("other@example.com", 5, false, 23)).Succeeded);
  auto late = Batch("other@example.com", 100, false, 24);
  late.IsSyncingGuestPoints = true;
  EXPECT_EQ(Code(other.PostRecord<UserResponse>("api/user/SyncOfflinePoints", late).ErrorMessage), "NOT_NEW_ACCOUNT");
}

TEST_F(ServerPointsTest, DoubleBonusDoublesTheNextRegistrationOnly) {
  ASSERT_EQ(world.Control("grantDoubleBonus", {{"email", kEmail}})["status"], 200);
  auto doubled = Register(100, false, 31);
  ASSERT_TRUE(doubled.Succeeded);
  EXPECT_TRUE(doubled.GameUserData->Bonus2XCollected);
  // The 100 points are credited as 200. The next registration adds a plain 100, which gives 300.
  EXPECT_EQ(doubled.User->GamePoints, 200);
  auto plain = Register(100, false, 32);
  EXPECT_FALSE(plain.GameUserData->Bonus2XCollected);
  EXPECT_EQ(plain.User->GamePoints, 300);
  EXPECT_TRUE(Ledger()[0]["doubled"]);
}

TEST_F(ServerPointsTest, ConnectingAGameAddsTheBonusAndTheFlagGoesOutOnce) {
  ASSERT_EQ(world.Control("connectGame", {{"email", kEmail}, {"gameId", "skyforge"}})["status"], 200);
  // Connecting the same game twice is a conflict, and the 1000 points checked below show that the
  // bonus was not paid again.
  EXPECT_EQ(world.Control("connectGame", {{"email", kEmail}, {"gameId", "skyforge"}})["status"], 409);
  auto games = network::ToOptionalRecord<wire::UserRefreshGamesResponse>(client.Get("api/user/refreshConnectedGames"));
  ASSERT_TRUE(games && games->Succeeded);
  EXPECT_EQ(games->GamePoints, 1000);
  EXPECT_EQ(games->ConnectedGames, std::vector<std::string>{"skyforge"});

  // The flag is still set at this sign-in, so the refreshConnectedGames call above did not use it
  // up. The first sign-in clears it for the second.
  TestClient again;
  auto first = servertest::SignIn(again, kEmail);
  ASSERT_TRUE(first.Succeeded);
  EXPECT_TRUE(first.User->HasConnectedNewGame);
  EXPECT_EQ(first.User->ConnectedGameIDs, std::vector<std::string>{"skyforge"});
  EXPECT_FALSE(servertest::SignIn(again, kEmail).User->HasConnectedNewGame);
}

}  // namespace
