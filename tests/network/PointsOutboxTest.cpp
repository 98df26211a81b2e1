// The points outbox on real files: what each reply does to an entry, the enciphered file that
// survives the run, an unreadable file moved aside, a failed write that changes nothing, the
// merge of unsent entries and the remnants of an interrupted bucket move.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/FileIo.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/OutboxSettlement.h"
#include "network/client/PointsOutbox.h"
#include "network/client/PointsOutboxSender.h"
#include "PackageTestFixture.h"

using namespace network;
namespace fs = std::filesystem;

namespace {

wire::UserResponse Reply(bool succeeded, std::optional<std::string> code) {
  wire::UserResponse r;
  r.Succeeded = succeeded;
  r.ErrorMessage = std::move(code);
  return r;
}

// The number n becomes the last twelve digits of the identifier, so equal n gives equal
// identifiers. Tests use this to name an entry: Batch("", 0, 0, 1).SyncGUID is the identifier of
// whatever was made with n = 1.
wire::PointsSyncDTO Batch(const std::string& email, int points, int survey, int n) {
  // The fixed part has 24 characters and the number 12, which with the closing zero makes 37.
  char guid[37];
  std::snprintf(guid, sizeof guid, "00000000-0000-4000-8000-%012d", n);
  wire::PointsSyncDTO b;
  b.GameId = std::string("vorlakin");
  b.Points = points;
  b.SurveyPoints = survey;
  b.SyncGUID = std::string(guid);
  b.UserEmail = email;
  return b;
}

class PointsOutboxTest : public testsupport::PackageTest {
 protected:
  // The hook is global and would otherwise stay set when an assertion ends a test early. It is
  // cleared before the base class shuts the engine down.
  ~PointsOutboxTest() override { engine::SetAtomicWriteHookForTests({}); }
  fs::path File() { return dataDir_.Path() / PointsOutbox::kFileName; }
  void FailWrites() {
    // The path is ignored, so atomic writes of the preferences fail as well as those of the
    // outbox.
    engine::SetAtomicWriteHookForTests([](const fs::path&) { return false; });
  }
};

}  // namespace

TEST(OutboxSettlementTest, EachReplyClassSettlesAsTheRulesSay) {
  using K = OutboxKind;
  using S = OutboxSettlement;
  // `first` is true for the reply to the first sending and false for an entry already kept. It can
  // change the outcome of a registration: GAME_DISABLED is Refused on the first reply and Kept on
  // a later one.
  struct Row {
    K kind;
    bool first;
    bool succeeded;
    // A missing code and an empty one are separate inputs, and both leave the entry Kept.
    std::optional<std::string> code;
    S expected;
  };
  const Row rows[] = {
      // Credited once.
      {K::Registration, true, true, std::nullopt, S::Credited},
      {K::PendingSync, false, true, std::nullopt, S::Credited},
      {K::Registration, false, false, "ALREADY_SYNCED", S::Credited},
      {K::GuestSync, false, false, "ALREADY_SYNCED", S::Credited},
      // Refused for good.
      {K::GuestSync, false, false, "NOT_NEW_ACCOUNT", S::Refused},
      {K::PendingSync, false, false, "INVALID_POINTS", S::Refused},
      {K::Registration, false, false, "INVALID_SYNC_GUID", S::Refused},
      {K::Registration, true, false, "INVALID_ECPM", S::Refused},
      // A registration's first reply naming another code: the caller's "Oops.." path.
      {K::Registration, true, false, "GAME_DISABLED", S::Refused},
      {K::Registration, true, false, "NO_ENERGY", S::Refused},
      {K::Registration, true, false, "INCORRECT_ACCOUNT", S::Refused},
      // ... but never for a sign-in that lapsed or a server fault, and never once kept.
      {K::Registration, true, false, "USER_NOT_SIGNED_IN", S::Kept},
      {K::Registration, true, false, "INTERNAL_ERROR", S::Kept},
      {K::Registration, false, false, "GAME_DISABLED", S::Kept},
      {K::Registration, false, false, "USER_NOT_SIGNED_IN", S::Kept},
      // Syncs keep every other code.
      {K::PendingSync, false, false, "INCORRECT_ACCOUNT", S::Kept},
      {K::PendingSync, false, false, "INTERNAL_ERROR", S::Kept},
      {K::GuestSync, false, false, "NO_ENERGY", S::Kept},
      {K::GuestSync, false, false, "USER_NOT_SIGNED_IN", S::Kept},
      {K::PendingSync, false, false, "GAME_DISABLED", S::Kept},
      // No readable answer: not sent, timed out, connection lost, unreadable, or no code.
      {K::Registration, true, false, "NETWORK_ERROR", S::Kept},
      {K::Registration, true, false, "UNKNOWN_ERROR", S::Kept},
      {K::Registration, true, false, std::nullopt, S::Kept},
      {K::Registration, true, false, "", S::Kept},
      {K::PendingSync, false, false, "NETWORK_ERROR", S::Kept},
      {K::GuestSync, false, false, std::nullopt, S::Kept},
  };
  for (const auto& row : rows)
    EXPECT_EQ(SettleOutboxReply(row.kind, row.first, Reply(row.succeeded, row.code)), row.expected)
        << OutboxKindName(row.kind) << (row.first ? " first " : " kept ") << row.code.value_or("<none>");
}

TEST_F(PointsOutboxTest, EntriesAreWrittenEncipheredBeforeTheCallReturnsAndOutliveTheRun) {
  auto& outbox = PointsOutbox::Current();
  // The tests read and plant the file by its path, so this first makes sure that the outbox uses
  // the same one.
  ASSERT_EQ(outbox.File(), File());
  ASSERT_TRUE(outbox.Add(OutboxEntry::Make(OutboxKind::Registration, Batch("a@vorlakin.test", 40, 0, 1), true)));
  ASSERT_TRUE(outbox.Add(OutboxEntry::Make(OutboxKind::PendingSync, Batch("A@Vorlakin.test", 0, 70, 2), false)));
  // Read while the outbox is still in use, with no flush or new run in between, so the bytes must
  // have been written by Add itself.
  auto text = engine::ReadWholeFile(File());
  ASSERT_TRUE(text.Ok());
  // A member name and an address are both searched for, so neither the structure nor the contents
  // may be legible.
  EXPECT_EQ(text.data.find("SyncGUID"), std::string::npos);
  EXPECT_EQ(text.data.find("vorlakin.test"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // The mask keeps the permission bits, and 0600 lets only the owner read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  NewRun();
  // `outbox` belongs to the run that has ended, so the object has to be fetched again after each
  // NewRun().
  auto& again = PointsOutbox::Current();
  ASSERT_EQ(again.Entries().size(), 2u);
  EXPECT_EQ(again.Entries()[0].KindValue(), OutboxKind::Registration);
  EXPECT_TRUE(again.Entries()[0].Sent);
  // No endpoint was passed to Make: it follows from the kind of the entry.
  EXPECT_EQ(again.Entries()[0].Endpoint, std::string("api/user/RegisterPoints"));
  EXPECT_EQ(again.Entries()[1].Endpoint, std::string("api/user/SyncOfflinePoints"));
  EXPECT_EQ(again.Entries()[1].Batch, Batch("A@Vorlakin.test", 0, 70, 2));
  // One account, whatever the letter case.
  auto sum = again.PointsOf("a@VORLAKIN.test");
  // The sum spans both entries: 40 points from the registration and 70 survey points from the
  // sync, whose addresses differ only in letter case.
  EXPECT_EQ(sum.points, 40);
  EXPECT_EQ(sum.surveyPoints, 70);
  EXPECT_EQ(again.PointsOf("b@vorlakin.test").Total(), 0);

  // Entries are removed by identifier alone, so the empty address and zero points of this batch do
  // not matter.
  ASSERT_TRUE(again.Remove(Batch("", 0, 0, 1).SyncGUID.value()));
  NewRun();
  EXPECT_EQ(PointsOutbox::Current().Entries().size(), 1u);
}

TEST_F(PointsOutboxTest, AFailedWriteChangesNothingOnDiskOrInMemory) {
  auto& outbox = PointsOutbox::Current();
  ASSERT_TRUE(outbox.Add(OutboxEntry::Make(OutboxKind::Registration, Batch("a@vorlakin.test", 40, 0, 1), false)));
  // From here on, each of the four changing calls must return false and leave the one unsent entry
  // as it was. A flag set or an entry dropped before its write succeeded would show in the checks
  // that follow.
  FailWrites();
  EXPECT_FALSE(outbox.Add(OutboxEntry::Make(OutboxKind::Registration, Batch("a@vorlakin.test", 5, 0, 2), true)));
  EXPECT_FALSE(outbox.MarkSent(Batch("", 0, 0, 1).SyncGUID.value()));
  EXPECT_FALSE(outbox.Remove(Batch("", 0, 0, 1).SyncGUID.value()));
  EXPECT_FALSE(outbox.DropAccount("a@vorlakin.test"));
  ASSERT_EQ(outbox.Entries().size(), 1u);
  EXPECT_FALSE(outbox.Entries()[0].Sent);
  engine::SetAtomicWriteHookForTests({});
  // The checks above cover memory; reading the file again in a new run covers the disk.
  NewRun();
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_FALSE(PointsOutbox::Current().Entries()[0].Sent);
}

TEST_F(PointsOutboxTest, AnUnreadableOutboxIsMovedAsideNumberedAndNeverOverwritten) {
  for (int n = 0; n < 2; ++n) {
    // In the second round this replaces the valid outbox that Add wrote in the first. The name
    // ending in .corrupt is taken by then, so the second file has to go to .corrupt.1.
    ASSERT_TRUE(engine::WriteFileAtomic(File(), "not an outbox " + std::to_string(n)));
    // The planted text is met only by an outbox that loads its file anew, hence the new run.
    NewRun();
    auto& outbox = PointsOutbox::Current();
    EXPECT_TRUE(outbox.Entries().empty());
    EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Error, "cannot be read"));
    // After the move the outbox starts empty and stays usable, writing a new file under the usual
    // name.
    EXPECT_TRUE(outbox.Add(OutboxEntry::Make(OutboxKind::Registration, Batch("a@vorlakin.test", 1, 0, 1), true)));
  }
  EXPECT_EQ(engine::ReadWholeFile(dataDir_.Path() / "points-outbox.dat.corrupt").data, "not an outbox 0");
  EXPECT_EQ(engine::ReadWholeFile(dataDir_.Path() / "points-outbox.dat.corrupt.1").data, "not an outbox 1");
  NewRun();
  // This is the entry added in the second round; the first round's was overwritten by the second
  // planted text.
  EXPECT_EQ(PointsOutbox::Current().Entries().size(), 1u);
}

// The second batch joins the first although its address differs in letter case: 10 + 5 gives 15
// points, 1 + 2 gives 3 survey points, and the identifier of n = 1 stays.
TEST_F(PointsOutboxTest, UnsentEntriesOfOneAccountAndKindMergeUnderTheOldestIdentifier) {
  auto& outbox = PointsOutbox::Current();
  ASSERT_TRUE(outbox.AddOrMerge(OutboxEntry::Make(OutboxKind::PendingSync, Batch("a@vorlakin.test", 10, 1, 1), false)));
  ASSERT_TRUE(outbox.AddOrMerge(OutboxEntry::Make(OutboxKind::PendingSync, Batch("A@vorlakin.test", 5, 2, 2), false)));
  ASSERT_EQ(outbox.Entries().size(), 1u);
  EXPECT_EQ(outbox.Entries()[0].Guid(), Batch("", 0, 0, 1).SyncGUID.value());
  EXPECT_EQ(outbox.Entries()[0].Batch.Points, 15);
  EXPECT_EQ(outbox.Entries()[0].Batch.SurveyPoints, 3);
  // Another kind, another account, or an entry once sent: no merge.
  ASSERT_TRUE(outbox.AddOrMerge(OutboxEntry::Make(OutboxKind::GuestSync, Batch("a@vorlakin.test", 7, 0, 3), false)));
  ASSERT_TRUE(outbox.AddOrMerge(OutboxEntry::Make(OutboxKind::PendingSync, Batch("b@vorlakin.test", 7, 0, 4), false)));
  // Points must not join a batch that was sent. The server may already have credited that
  // identifier, and its ALREADY_SYNCED reply settles the entry as Credited, so points added later
  // would go with it uncredited.
  ASSERT_TRUE(outbox.MarkSent(Batch("", 0, 0, 1).SyncGUID.value()));
  ASSERT_TRUE(outbox.AddOrMerge(OutboxEntry::Make(OutboxKind::PendingSync, Batch("a@vorlakin.test", 9, 0, 5), false)));
  EXPECT_EQ(outbox.Entries().size(), 4u);
  EXPECT_EQ(outbox.Entries()[0].Batch.Points, 15);
  // 15 from the sent entry, 7 from the guest sync and 9 from the new one make 31; the 7 of the
  // other account are left out.
  EXPECT_EQ(outbox.PointsOf("a@vorlakin.test").points, 31);
  // The deletion of one account drops its entries only.
  ASSERT_TRUE(outbox.DropAccount("A@VORLAKIN.TEST"));
  ASSERT_EQ(outbox.Entries().size(), 1u);
  EXPECT_EQ(outbox.Entries()[0].Email(), "b@vorlakin.test");
}

// The order protects the points: the key is cleared only once the outbox holds them, so a failure
// in between can leave two copies but never none.
TEST_F(PointsOutboxTest, AMoveWritesTheOutboxFirstThenClearsTheKeyAndAFailedWriteKeepsTheBucket) {
  wire::User u;
  u.Email = "a@vorlakin.test";
  AccountManager::SetAccount(u, "email", std::nullopt);
  ASSERT_EQ(AccountManager::UpdatePendingPoints(300, false), PointsUpdateStatus::COMPLETED);
  // Noted before the move, because the key that holds it is gone afterwards.
  const std::string bucketGuid = AccountManager::GetPendingPoints().SyncGUID.value();

  FailWrites();
  EXPECT_FALSE(PointsOutboxSender::MoveBucket(OutboxKind::PendingSync, {}));
  EXPECT_EQ(AccountManager::GetPendingPoints().Points, 300);
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());
  engine::SetAtomicWriteHookForTests({});

  // The callback edits the batch on its way into the outbox, so the height of 8 is in the stored
  // entry, while the identifier stays the bucket's own.
  auto guid = PointsOutboxSender::MoveBucket(OutboxKind::PendingSync, [](wire::PointsSyncDTO& b) { b.PointsHeight = 8; });
  ASSERT_TRUE(guid);
  EXPECT_EQ(*guid, bucketGuid);
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints));
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_FALSE(PointsOutbox::Current().Entries()[0].Sent);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Batch.PointsHeight, 8);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Batch.Points, 300);
  // An empty bucket moves nothing.
  EXPECT_FALSE(PointsOutboxSender::MoveBucket(OutboxKind::PendingSync, {}));
}

TEST_F(PointsOutboxTest, ABucketWhoseIdentifierIsInTheOutboxIsARemnantAndIsClearedAtStart) {
  wire::User u;
  u.Email = "a@vorlakin.test";
  AccountManager::SetAccount(u, "email", std::nullopt);
  ASSERT_EQ(AccountManager::UpdatePendingPoints(300, false), PointsUpdateStatus::COMPLETED);
  ASSERT_EQ(AccountManager::UpdateLocalPoints(50, false), PointsUpdateStatus::COMPLETED);
  // The copy includes the identifier, and finding that in the outbox is what marks the bucket as a
  // remnant.
  auto pending = AccountManager::GetPendingPoints();
  // The move was cut after the outbox was written, before the key was cleared.
  ASSERT_TRUE(PointsOutbox::Current().Add(OutboxEntry::Make(OutboxKind::PendingSync, pending, false)));
  NewRun();
  auto& outbox = PointsOutbox::Current();
  EXPECT_TRUE(outbox.IsRemnant(AccountManager::GetPendingPoints()));
  outbox.ClearBucketRemnants();
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints));
  EXPECT_TRUE(EncryptedSave::hasKey(EncryptedSaveKeys::LocalPoints));  // not in the outbox: kept
  // Only the leftover key went; the 300 points are still counted once, in the outbox.
  EXPECT_EQ(outbox.PointsOf("a@vorlakin.test").points, 300);
}

// A move cut after the outbox was written and before the key was cleared, as a crash there
// would cut it: the bucket left in the key must read as the moved batch's copy, whether its
// points joined an older unsent entry or it had no identifier of its own until the move.
TEST_F(PointsOutboxTest, AMoveCutBeforeTheKeyIsClearedLeavesARemnantEvenAfterAMergeOrANewIdentifier) {
  const std::string email = "a@vorlakin.test";
  // Atomic writes go to a temporary file first, and the hook is given that path. Its prefix tells
  // writes of prefs.json from writes of the outbox.
  const std::string prefsTemp = engine::AtomicTempPrefix(dataDir_.Path() / "prefs.json");
  struct Case {
    const char* name;
    bool olderEntry;  // an unsent entry of the account that the bucket's points join
    bool withGuid;    // the bucket had its identifier before the move
  };
  const Case cases[] = {{"merged into an older entry", true, true}, {"a bucket without an identifier", false, false}};
  int n = 100;
  for (const Case& c : cases) {
    NewInstall();
    if (c.olderEntry) {
      ASSERT_TRUE(PointsOutbox::Current().Add(OutboxEntry::Make(OutboxKind::PendingSync, Batch(email, 40, 0, n++), false)));
    }
    auto bucket = Batch(email, 300, 0, n++);
    // Such a bucket gets its identifier during the move. The key must record it before the outbox
    // is written, or the copy left behind could not be matched later.
    if (!c.withGuid) bucket.SyncGUID.reset();
    // Saved straight to the key and not through AccountManager, so the test decides whether the
    // bucket has an identifier.
    ASSERT_TRUE(EncryptedSave::secureSave(EncryptedSaveKeys::PendingPoints, bucket));
    // Only the clearing of the key fails: the one preference write that comes after the outbox's.
    bool outboxWritten = false;
    // Writes other than those of the preferences pass and set the flag. Preference writes pass
    // until then and fail afterwards, which stops the move just before the key is cleared.
    engine::SetAtomicWriteHookForTests([&](const fs::path& temp) {
      if (temp.filename().string().rfind(prefsTemp, 0) != 0) {
        outboxWritten = true;
        return true;
      }
      return !outboxWritten;
    });
    PointsOutboxSender::MoveBucket(OutboxKind::PendingSync, {}, true);
    // The hook refers to locals of this round, so it has to go before they do; the new run below
    // also needs working writes.
    engine::SetAtomicWriteHookForTests({});
    // Confirms that the cut happened. If the key were gone, the checks below would only see an
    // ordinary completed move.
    ASSERT_TRUE(EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints)) << c.name;

    NewRun();
    auto& outbox = PointsOutbox::Current();
    auto left = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(EncryptedSaveKeys::PendingPoints);
    ASSERT_TRUE(left) << c.name;
    // In the merged case the entry keeps the older identifier, n = 100, while the bucket has n =
    // 101, so comparing with the entry's own identifier alone would miss the remnant.
    EXPECT_TRUE(outbox.IsRemnant(*left)) << c.name;
    outbox.ClearBucketRemnants();
    EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::PendingPoints)) << c.name;
    // 40 + 300 gives 340 for the merged case, and the other has its 300 alone. Moving the remnant
    // a second time would add another 300.
    EXPECT_EQ(outbox.PointsOf(email).points, c.olderEntry ? 340 : 300) << c.name;
  }
}
