/*
 * Exercises AccountManager's static calls against the encrypted save, a clock the tests move by
 * hand and the game settings: energy, sign-in and removal, points and bonus screens. Energy is
 * read from the saved account's game data when there is an account, otherwise from the guest's
 * local data. Points go into two separately capped buckets, and the pending one accepts points
 * only while a saved account owns it. Tests build their state step by step, so the order of calls
 * matters. They often read EncryptedSave directly, to tell a stored value from a default made up
 * on reading.
 */
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/GameSettings.h"
#include "network/client/TimeUtils.h"
#include "PackageTestFixture.h"

using namespace network;
using namespace wire;
namespace Keys = network::EncryptedSaveKeys;
using Status = PointsUpdateStatus;

namespace {

// The tests for exact time limits rely on the clock standing still between Advance calls.
class AccountManagerTest : public testsupport::PackageTest {
 protected:
  // The login provider is left unset, so a provider found later in the saved account came from
  // SetAccount or from the test itself.
  User Account(const std::string& email, std::optional<GameUserData> data = std::nullopt) {
    User u;
    u.Email = email;
    u.Username = "player_one";
    u.gameData = data;
    return u;
  }
  // Reads past AccountManager, so it also shows a bucket that GetPendingPoints would not hand out,
  // such as one owned by another e-mail.
  PointsSyncDTO StoredBucket(const char* key) { return EncryptedSave::secureFetch<PointsSyncDTO>(key); }
  void Advance(std::chrono::system_clock::duration by) { Engine().clock().Advance(by); }
  UtcDateTime Now() { return TimeUtils::GetCurrentTime(); }
};

}  // namespace

TEST_F(AccountManagerTest, AFreshInstallIsAGuestWithFullEnergyAndStoresNothing) {
  EXPECT_TRUE(AccountManager::isGuest());
  EXPECT_FALSE(AccountManager::GetAccount());
  EXPECT_EQ(AccountManager::GetEnergy(), 20);
  EXPECT_TRUE(AccountManager::HasEnergy());
  EXPECT_EQ(AccountManager::GetEnergySecondsToRecharge(), 21600);
  Advance(std::chrono::hours(2));
  EXPECT_EQ(AccountManager::GetEnergySecondsToRecharge(), 21600);  // six hours from each reading
  EXPECT_FALSE(AccountManager::hasLocalGameUserData());
  EXPECT_EQ(AccountManager::GetLocalPoints().Points, 0);
  // For a guest this is a plain default record, without the owner and new identifier that an
  // account's fresh bucket gets.
  EXPECT_EQ(AccountManager::GetPendingPoints(), PointsSyncDTO{});
  EXPECT_FALSE(AccountManager::HasSeenIntroMenu());
  EXPECT_TRUE(AccountManager::CanShowBonusPopIn());
  EXPECT_FALSE(AccountManager::HasSeenBonusPopInToday());
  // None of the readings above may write. A key present here would mean that a getter had stored
  // its default.
  for (const auto& k : Keys::kAll) EXPECT_FALSE(EncryptedSave::hasKey(k.key)) << k.key;

  // The first use turns the default into stored data with a fixed recharge moment. From here the
  // time counts down: 21600 - 90 = 21510.
  AccountManager::UseEnergy();
  EXPECT_TRUE(AccountManager::hasLocalGameUserData());
  EXPECT_EQ(AccountManager::GetEnergy(), 19);
  EXPECT_EQ(AccountManager::GetEnergySecondsToRecharge(), 21600);
  Advance(std::chrono::seconds(90));
  EXPECT_EQ(AccountManager::GetEnergySecondsToRecharge(), 21510);
}

TEST_F(AccountManagerTest, EnergyNeverGoesBelowZeroAndAFullRefillIsSixHoursOn) {
  // The values are energy count, points height, recharge moment and a flag. This guest has no
  // energy left and a refill ten seconds away.
  AccountManager::UpdateEnergy(GameUserData{0, 0, Now().PlusSeconds(10), false});
  AccountManager::UseEnergy();
  EXPECT_EQ(AccountManager::GetEnergy(), 0);
  EXPECT_FALSE(AccountManager::HasEnergy());
  EXPECT_EQ(AccountManager::fetchLocalGameUserData().EnergyCount, 0);  // stored with 0
  // One second past the recharge moment the reading is 10 - 11 = -1; it is not held at zero. The
  // update without data that follows sets 20 energy and a new moment six hours on.
  Advance(std::chrono::seconds(11));
  EXPECT_EQ(AccountManager::GetEnergySecondsToRecharge(), -1);
  AccountManager::UpdateEnergy(std::nullopt);
  EXPECT_EQ(AccountManager::GetEnergy(), 20);
  EXPECT_EQ(AccountManager::GetEnergySecondsToRecharge(), 21600);
}

TEST_F(AccountManagerTest, AnAccountKeepsItsEnergyInItsGameDataAndWithoutOneHasTheGuestDefault) {
  // Neither the user nor the last argument carries game data, so the account answers with the same
  // 20 energy and 21600 seconds as a new guest.
  AccountManager::SetAccount(Account("a@b.c"), "email", std::nullopt);
  ASSERT_FALSE(AccountManager::isGuest());
  EXPECT_TRUE(AccountManager::hasActiveSignIn());
  EXPECT_EQ(AccountManager::GetAccount()->currentLoginProvider, "email");
  EXPECT_EQ(AccountManager::GetEnergy(), 20);
  EXPECT_EQ(AccountManager::GetEnergySecondsToRecharge(), 21600);

  AccountManager::UpdateAccount(Account("a@b.c"), GameUserData{7, 12, Now().PlusSeconds(100), true});
  EXPECT_EQ(AccountManager::GetEnergy(), 7);
  // The energy update never changes the points height.
  AccountManager::UpdateEnergy(GameUserData{3, 99, Now().PlusSeconds(50), false});
  auto saved = AccountManager::GetAccount();
  // The update passed energy 3 and height 99. Only the energy was taken over; the height is still
  // the 12 set through UpdateAccount.
  EXPECT_EQ(saved->gameData->EnergyCount, 3);
  EXPECT_EQ(saved->gameData->PointsHeight, 12);
  EXPECT_FALSE(AccountManager::hasLocalGameUserData());  // the guest's data is not touched
  // With an account present the use is charged to its own game data: 3 becomes 2.
  AccountManager::UseEnergy();
  EXPECT_EQ(AccountManager::GetEnergy(), 2);
}

TEST_F(AccountManagerTest, AccountsAreSetOnceAndUpdatedOnlyForTheSameEmail) {
  // The game data travels inside the user here. Passing none separately leaves it in place, as the
  // count of 5 read at the end shows.
  AccountManager::SetAccount(Account("a@b.c", GameUserData{5, 1, Now(), false}), "google", std::nullopt);
  AccountManager::SetAccount(Account("x@y.z"), "email", std::nullopt);  // never replaces
  EXPECT_EQ(AccountManager::GetAccount()->Email, "a@b.c");

  // UpdateAccount compares e-mails exactly, so the capital A makes this a different account. The
  // owner check of the pending bucket, by contrast, ignores case.
  User other = Account("A@b.c");
  other.Username = "changed";
  AccountManager::UpdateAccount(other, std::nullopt);  // differs only in letter case
  EXPECT_EQ(AccountManager::GetAccount()->Username, "player_one");

  User same = Account("a@b.c");
  same.Username = "renamed";
  // Set to a provider other than the saved one, to show that an update cannot change how the
  // account was signed in.
  same.currentLoginProvider = "facebook";
  AccountManager::UpdateAccount(same, std::nullopt);
  auto saved = AccountManager::GetAccount();
  EXPECT_EQ(saved->Username, "renamed");
  EXPECT_EQ(saved->currentLoginProvider, "google");  // the saved provider stays
  EXPECT_EQ(saved->gameData->EnergyCount, 5);       // and the saved game data without new data
}

TEST_F(AccountManagerTest, TheActiveSignInBelongsToTheRun) {
  EXPECT_FALSE(AccountManager::hasActiveSignIn());
  AccountManager::SetAccount(Account("a@b.c"), "email", std::nullopt);
  EXPECT_TRUE(AccountManager::HasActiveSessionSignIn());
  // The save outlives the run but the sign-in mark does not, so the player is no guest and yet not
  // actively signed in. An update for the saved e-mail sets the mark again.
  NewRun();
  EXPECT_FALSE(AccountManager::hasActiveSignIn());  // a saved account from an earlier run does not set it
  EXPECT_FALSE(AccountManager::isGuest());
  AccountManager::UpdateAccount(Account("a@b.c"), std::nullopt);
  EXPECT_TRUE(AccountManager::hasActiveSignIn());
}

TEST_F(AccountManagerTest, RemoveAccountLeavesAGuestWithTheAccountsEnergy) {
  // The order of this setup matters. The double bonus mark is only written for a guest, so it
  // comes before SetAccount; pending points are only kept for an account, so they come after it.
  AccountManager::UpdateLocalPoints(40, false);
  AccountManager::SetSeenIntroMenu();
  AccountManager::MarkDoubleBonusScreenAsGuestSeen();
  // An odd offset, so that the moment found after the removal cannot be mistaken for a default of
  // six hours.
  UtcDateTime refill = Now().PlusSeconds(1234);
  AccountManager::SetAccount(Account("a@b.c", GameUserData{4, 9, refill, false}), "email", std::nullopt);
  AccountManager::UpdatePendingPoints(300, false);
  AccountManager::SetDontShowBonusPopInAgain();
  AccountManager::SetBonusPopInShownDate();

  AccountManager::RemoveAccount();
  EXPECT_TRUE(AccountManager::isGuest());
  EXPECT_FALSE(AccountManager::hasActiveSignIn());
  // The account's count and recharge moment move to the guest's local data, so signing out does
  // not give a full refill.
  EXPECT_EQ(AccountManager::GetEnergy(), 4);
  EXPECT_EQ(AccountManager::fetchLocalGameUserData().RechargeTimestamp, refill);
  for (const char* gone : {Keys::SavedAccount, Keys::CanShowBonusPopin, Keys::LastPopinBonusShown})
    EXPECT_FALSE(EncryptedSave::hasKey(gone)) << gone;
  // The account's points that never reached the outbox are not deleted with it (the sign-out
  // moves them there first; when it could not, they stay in their bucket); the guest's own
  // bucket, which the sign-in left on the device, goes with the account.
  EXPECT_EQ(AccountManager::GetLocalPoints().Points, 0);
  // Read from the save because GetPendingPoints gives a guest an empty bucket. The optional type
  // tells a missing bucket from one with zero points.
  auto pending = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(Keys::PendingPoints);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->Points, 300);
  // Marks about the guest and the intro menu survive the removal. The pop-in permission is true
  // again because its key was deleted and the default applies.
  EXPECT_TRUE(EncryptedSave::hasKey(Keys::DoubleBonusGuest));
  EXPECT_TRUE(AccountManager::HasSeenIntroMenu());
  EXPECT_TRUE(AccountManager::CanShowBonusPopIn());
}

// Each row puts an amount into one bucket, changes it and checks the stored result and status.
// Reaching the cap already counts as MAX_REACHED: 14980 + 20 = 15000 reports it, 14979 + 20 =
// 14999 does not.
TEST_F(AccountManagerTest, BucketCaps) {
  struct Case {
    const char* what;
    bool pending;
    // Picks the field and with it the cap: survey points have their own, higher limit in both
    // buckets.
    bool isSurvey;
    int held;
    int add;
    int stored;
    Status status;
  };
  // Used for a row whose plain int sum would overflow. The amount held there is already above the
  // cap, so it must stay at intMax - 5.
  const int intMax = std::numeric_limits<int>::max();
  // A sum is held between zero and the cap: 14990 + 20 is stored as 15000, and 100 - 20000 as 0.
  // An amount already above the cap is not cut down, so 20000 + 20 stays 20000. Taking away still
  // works there, but 20000 - 100 = 19900 is above the cap and so still reports MAX_REACHED.
  const Case cases[] = {
      {"guest: past the cap", false, false, 14990, 20, 15000, Status::MAX_REACHED},
      {"guest: exactly the cap", false, false, 14980, 20, 15000, Status::MAX_REACHED},
      {"guest: below the cap", false, false, 14979, 20, 14999, Status::COMPLETED},
      {"guest: below zero", false, false, 100, -20000, 0, Status::COMPLETED},
      {"guest: survey cap", false, true, 299990, 20, 300000, Status::MAX_REACHED},
      {"guest: a lowered cap takes nothing", false, false, 20000, 20, 20000, Status::MAX_REACHED},
      {"guest: taken away above the cap", false, false, 20000, -100, 19900, Status::MAX_REACHED},
      {"guest: no overflow", false, false, intMax - 5, intMax, 15000 > intMax - 5 ? 15000 : intMax - 5,
       Status::MAX_REACHED},
      {"pending: past the cap", true, false, 99999, 5, 100000, Status::MAX_REACHED},
      {"pending: exactly the cap", true, false, 99995, 5, 100000, Status::MAX_REACHED},
      {"pending: survey cap", true, true, 999000, 999, 999999, Status::COMPLETED},
      {"pending: survey cap reached", true, true, 999000, 1000, 1000000, Status::MAX_REACHED},
      {"pending: a lowered cap takes nothing", true, false, 150000, 1, 150000, Status::MAX_REACHED},
  };
  // The pending rows need an account, or they would end as NOT_KEPT. The local bucket can still be
  // used while one is saved.
  AccountManager::SetAccount(Account("a@b.c"), "email", std::nullopt);
  for (const Case& c : cases) {
    const char* key = c.pending ? Keys::PendingPoints : Keys::LocalPoints;
    // Starting from the getter keeps the owner and identifier valid. The rows share one save, so
    // the field not under test keeps what earlier rows left in it.
    PointsSyncDTO bucket = c.pending ? AccountManager::GetPendingPoints() : AccountManager::GetLocalPoints();
    (c.isSurvey ? bucket.SurveyPoints : bucket.Points) = c.held;
    ASSERT_TRUE(EncryptedSave::secureSave(key, bucket));
    Status status = c.pending ? AccountManager::UpdatePendingPoints(c.add, c.isSurvey)
                              : AccountManager::UpdateLocalPoints(c.add, c.isSurvey);
    PointsSyncDTO after = StoredBucket(key);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(c.isSurvey ? after.SurveyPoints : after.Points, c.stored) << c.what;
    // A change of points must keep the bucket's sync identifier; a new one would make it look like
    // a different bucket.
    EXPECT_EQ(after.SyncGUID, bucket.SyncGUID) << c.what;
  }
}

TEST_F(AccountManagerTest, CapsComeFromTheSettingsInForceOrTheStoredCopy) {
  GameSettings stored;
  stored.Version = 2;
  stored.MAX_OFFLINE_POINTS = 500;
  stored.MAX_PENDING_POINTS = 700;
  ASSERT_TRUE(EncryptedSave::secureSave(Keys::GameSettings, stored));
  // Without settings in force the caps must come from the copy saved above: 0 + 600 stops at 500,
  // while 9000 survey points fit under 500 x 20 = 10000.
  ASSERT_FALSE(GameSettings::HasInstance());
  EXPECT_EQ(AccountManager::UpdateLocalPoints(600, false), Status::MAX_REACHED);
  EXPECT_EQ(AccountManager::GetLocalPoints().Points, 500);
  EXPECT_EQ(AccountManager::UpdateLocalPoints(9000, true), Status::COMPLETED);  // survey cap 500 x 20

  GameSettings sent = stored;
  sent.Version = 3;
  sent.MAX_OFFLINE_POINTS = 2000;
  // From here the cap of 2000 applies, so the 500 points held grow by the full 600 to 1100.
  GameSettings::Initialize(sent);
  EXPECT_EQ(AccountManager::UpdateLocalPoints(600, false), Status::COMPLETED);
  EXPECT_EQ(AccountManager::GetLocalPoints().Points, 1100);

  // A cap as large as the int range is worked out without overflow.
  sent.Version = 4;
  sent.MAX_OFFLINE_POINTS = std::numeric_limits<int>::max();
  GameSettings::Initialize(sent);
  // Both int max times 20 and the 9000 points held plus int max are beyond an int, so the stored
  // amount must stop at int max.
  EXPECT_EQ(AccountManager::UpdateLocalPoints(std::numeric_limits<int>::max(), true), Status::MAX_REACHED);
  EXPECT_EQ(AccountManager::GetLocalPoints().SurveyPoints, std::numeric_limits<int>::max());
}

TEST_F(AccountManagerTest, ThePendingBucketIsTheSavedAccountsOnly) {
  // A guest has no pending bucket: nothing is stored and the caller is told the points were not kept.
  EXPECT_EQ(AccountManager::UpdatePendingPoints(50, false), Status::NOT_KEPT);
  EXPECT_FALSE(EncryptedSave::hasKey(Keys::PendingPoints));

  AccountManager::SetAccount(Account("a@b.c"), "email", std::nullopt);
  // Zero or a negative amount would leave a new bucket empty, so the call succeeds without
  // creating one.
  EXPECT_EQ(AccountManager::UpdatePendingPoints(0, false), Status::COMPLETED);
  EXPECT_EQ(AccountManager::UpdatePendingPoints(-3, false), Status::COMPLETED);
  EXPECT_FALSE(EncryptedSave::hasKey(Keys::PendingPoints));
  PointsSyncDTO fresh = AccountManager::GetPendingPoints();
  EXPECT_EQ(fresh.UserEmail, "a@b.c");
  EXPECT_TRUE(fresh.SyncGUID);
  EXPECT_FALSE(EncryptedSave::hasKey(Keys::PendingPoints));  // reading stores nothing

  // Planted straight in the save, since UpdatePendingPoints would not create a bucket for an
  // e-mail other than the account's.
  PointsSyncDTO foreign;
  foreign.UserEmail = "other@x.y";
  foreign.Points = 800;
  foreign.SyncGUID = "00000000-0000-4000-8000-000000000001";
  ASSERT_TRUE(EncryptedSave::secureSave(Keys::PendingPoints, foreign));
  // The account gets a fresh empty bucket with its own identifier instead of the other owner's 800
  // points.
  PointsSyncDTO read = AccountManager::GetPendingPoints();
  EXPECT_EQ(read.Points, 0);
  EXPECT_EQ(read.UserEmail, "a@b.c");
  EXPECT_NE(read.SyncGUID, foreign.SyncGUID);
  EXPECT_EQ(AccountManager::UpdatePendingPoints(25, false), Status::NOT_KEPT);
  AccountManager::DeletePendingPoints();
  EXPECT_EQ(StoredBucket(Keys::PendingPoints), foreign);  // not added to, overwritten or deleted
  // The refusal is logged as an error, but the other owner's e-mail must not appear in that log.
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Error, "another account"));
  EXPECT_FALSE(Engine().log().Contains(engine::LogLevel::Error, "other@x.y"));

  // The account's own bucket, whatever the case of its e-mail.
  foreign.UserEmail = "A@B.C";
  ASSERT_TRUE(EncryptedSave::secureSave(Keys::PendingPoints, foreign));
  // Differing only in case, the owner now matches: 800 + 25 = 825, and the delete takes effect
  // too.
  EXPECT_EQ(AccountManager::UpdatePendingPoints(25, false), Status::COMPLETED);
  EXPECT_EQ(StoredBucket(Keys::PendingPoints).Points, 825);
  AccountManager::DeletePendingPoints();
  EXPECT_FALSE(EncryptedSave::hasKey(Keys::PendingPoints));
}

TEST_F(AccountManagerTest, NewBucketsGetSecureRandomSyncIdentifiers) {
  // Reading stores nothing, so two readings make two separate buckets, each with its own
  // identifier.
  PointsSyncDTO a = AccountManager::GetLocalPoints(), b = AccountManager::GetLocalPoints();
  ASSERT_TRUE(a.SyncGUID && b.SyncGUID);
  EXPECT_NE(*a.SyncGUID, *b.SyncGUID);
  // The form of a random version 4 UUID in lower case: the third group starts with 4, the fourth
  // with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(*a.SyncGUID, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << *a.SyncGUID;
  EXPECT_EQ(a.GameId, "vorlakin");
  EXPECT_TRUE(a.IsSyncingGuestPoints);
  EXPECT_EQ(Engine().random().Draws(), 0);  // the game's random is not used
}

TEST_F(AccountManagerTest, DoubleBonusScreenTiming) {
  // The first check answers no and makes the next one answer yes, although no time passes between
  // them. The check therefore changes state, and an extra call here would alter the test.
  EXPECT_FALSE(AccountManager::CanGetDoubleBonusScreenAsGuest());  // a new guest's first check
  EXPECT_TRUE(AccountManager::CanGetDoubleBonusScreenAsGuest());
  AccountManager::MarkDoubleBonusScreenAsGuestSeen();
  EXPECT_FALSE(AccountManager::CanGetDoubleBonusScreenAsGuest());
  // The wait must be longer than 24 hours. At exactly 1440 minutes the answer is still no, and one
  // more microsecond turns it.
  Advance(std::chrono::minutes(1440));
  EXPECT_FALSE(AccountManager::CanGetDoubleBonusScreenAsGuest());  // exactly a day is not more
  Advance(std::chrono::microseconds(1));
  EXPECT_TRUE(AccountManager::CanGetDoubleBonusScreenAsGuest());

  AccountManager::SetAccount(Account("a@b.c"), "email", std::nullopt);
  EXPECT_FALSE(AccountManager::CanGetDoubleBonusScreenAsGuest());
  // The clock has moved more than a day since the mark was stored, so a write by the next call
  // would show as a different moment.
  UtcDateTime before = EncryptedSave::secureFetch<UtcDateTime>(Keys::DoubleBonusGuest);
  AccountManager::MarkDoubleBonusScreenAsGuestSeen();  // nothing for a signed-in player
  EXPECT_EQ(EncryptedSave::secureFetch<UtcDateTime>(Keys::DoubleBonusGuest), before);
}

TEST_F(AccountManagerTest, BonusPopInFlags) {
  AccountManager::SetBonusPopInShownDate();
  EXPECT_TRUE(AccountManager::HasSeenBonusPopInToday());
  // Today means the 24 hours after the pop-in was shown, not the calendar day. The last moment of
  // that span still counts as seen.
  Advance(std::chrono::minutes(1440));
  EXPECT_TRUE(AccountManager::HasSeenBonusPopInToday());
  Advance(std::chrono::seconds(1));
  EXPECT_FALSE(AccountManager::HasSeenBonusPopInToday());
  AccountManager::SetDontShowBonusPopInAgain();
  EXPECT_FALSE(AccountManager::CanShowBonusPopIn());
  EXPECT_EQ(engine::Stores::Prefs().GetString(Keys::CanShowBonusPopin), "false");  // a plain value
  // Clearing deletes the refusal as well as the date, so the permission falls back to its default
  // of true.
  AccountManager::ClearBonusPopInState();
  EXPECT_TRUE(AccountManager::CanShowBonusPopIn());
  EXPECT_FALSE(EncryptedSave::hasKey(Keys::LastPopinBonusShown));
}

TEST_F(AccountManagerTest, ADamagedSavedAccountMakesAGuest) {
  // Written through the plain store, so deciphering fails. An account that cannot be read counts
  // as none, and the calls fall back to guest defaults.
  engine::Stores::Prefs().SetString(Keys::SavedAccount, "not a cipher text");
  EXPECT_TRUE(AccountManager::isGuest());
  EXPECT_EQ(AccountManager::GetEnergy(), 20);
  EXPECT_EQ(AccountManager::GetPendingPoints(), PointsSyncDTO{});
}
