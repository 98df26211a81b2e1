// The local-notification stand-in: due times from the engine's clock, identifiers that are
// never given twice, cancelling, scripted failure, and the file that a restart reads.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Clock.h"
#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/Engine.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "sdk/notifications/StandInLocalNotifications.h"

using namespace std::chrono_literals;
using sdk::StandInLocalNotifications;

namespace {
// Declaration order matters: file is built from dir, and the log sink and clock are in place
// before a test creates its service.
struct LocalNotificationsTest : ::testing::Test {
  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scopedLog{log};
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::ScopedClock scopedClock{clock};
  vktest::TempDir dir;
  std::filesystem::path file = dir / "local-notifications.json";
  engine::UtcTime Now() const { return clock->UtcNow(); }
};
}  // namespace

TEST_F(LocalNotificationsTest, SchedulesSingleAndRepeatingWithDueTimesFromTheClock) {
  StandInLocalNotifications service(file);
  const auto start = Now();
  EXPECT_EQ(service.SendNotification("T1", "B1", 90s, "", "", ""), 1);
  EXPECT_EQ(service.SendRepeatingNotification("T2", "B2", 25h, 24h, "", "", ""), 2);
  auto pending = service.Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].due, start + 90s);
  // An empty repeat marks a notification that fires once; a repeating one holds its interval
  // there.
  EXPECT_FALSE(pending[0].repeat);
  EXPECT_EQ(pending[1].due, start + 25h);
  EXPECT_EQ(pending[1].repeat, std::chrono::milliseconds(24h));
  EXPECT_EQ(pending[1].title, "T2");
  EXPECT_EQ(pending[1].text, "B2");

  clock->Advance(91s);  // the single one has fired
  ASSERT_EQ(service.Pending().size(), 1u);
  clock->Advance(25h + 24h);  // a repeating one stays, its next firing moving on
  ASSERT_TRUE(service.Find(2));
  // The clock now stands at start + 49h + 91s. Firings fall at start + 25h, 49h and 73h, so the
  // next is the third, 25h + 48h.
  EXPECT_EQ(service.Find(2)->NextDue(Now()), start + 25h + 48h);
}

TEST_F(LocalNotificationsTest, CancelsByIdentifierAndNeverGivesAnIdentifierTwice) {
  StandInLocalNotifications service(file);
  int a = service.SendNotification("A", "", 1h, "", "", "");
  int b = service.SendNotification("B", "", 1h, "", "", "");
  service.CancelNotification(a);
  service.CancelNotification(999);  // names nothing: ignored
  // The new one gets 3 although 1 was freed by the cancel.
  int c = service.SendNotification("C", "", 1h, "", "", "");
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({1, 2, 3}));
  std::vector<int> ids;
  for (auto& n : service.Pending()) ids.push_back(n.id);
  EXPECT_EQ(ids, std::vector<int>({2, 3}));
  // Every cancel request is recorded, even the one for 999 that matched nothing.
  EXPECT_EQ(service.CancelCalls(), std::vector<int>({1, 999}));
}

TEST_F(LocalNotificationsTest, ARestartSeesWhatIsPendingAndGoesOnCounting) {
  {
    StandInLocalNotifications service(file);
    service.Initialize();
    service.SendNotification("Soon", "", 10s, "", "", "");
    service.SendRepeatingNotification("Daily", "Text", 25h, 24h, "", "", "");
    service.SendNotification("Gone", "", 1h, "", "", "");
    service.CancelNotification(3);
  }
  // One minute is past the 10 seconds of "Soon". With "Gone" cancelled, only the repeating
  // notification with identifier 2 is left.
  clock->Advance(1min);
  StandInLocalNotifications restarted(file);
  restarted.Initialize();  // initialising keeps what is pending
  auto pending = restarted.Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].id, 2);
  EXPECT_EQ(pending[0].title, "Daily");
  EXPECT_EQ(pending[0].text, "Text");
  // The counter is stored in the file. Working it out from the pending entries would give 3 again,
  // because the highest one left is 2.
  EXPECT_EQ(restarted.SendNotification("Next", "", 1h, "", "", ""), 4) << "identifier 3 was given before";
}

TEST_F(LocalNotificationsTest, ScriptedFailureAnswersMinusOneAndChangesNothing) {
  StandInLocalNotifications service(file);
  service.SendNotification("Kept", "", 1h, "", "", "");
  // The file's bytes are kept to show that a scripted failure writes nothing at all, not even a
  // moved counter.
  auto before = engine::ReadWholeFile(file).data;
  service.FailScheduling(true);
  EXPECT_EQ(service.SendNotification("X", "", 1h, "", "", ""), -1);
  EXPECT_EQ(service.SendRepeatingNotification("Y", "", 1h, 1h, "", "", ""), -1);
  EXPECT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(engine::ReadWholeFile(file).data, before);
  service.FailScheduling(false);
  // The two failed calls used up no identifiers, so this one follows directly after 1.
  EXPECT_EQ(service.SendNotification("Z", "", 1h, "", "", ""), 2);
}

TEST_F(LocalNotificationsTest, AChangeThatCannotBeWrittenIsNotMade) {
  StandInLocalNotifications service(file);
  int kept = service.SendNotification("Kept", "", 1h, "", "", "");
  // While this hook returns false, every atomic write fails. Scheduling then answers -1, and the
  // cancel leaves its notification pending, so memory never runs ahead of the file.
  engine::SetAtomicWriteHookForTests([](const std::filesystem::path&) { return false; });
  int refused = service.SendNotification("Lost", "", 1h, "", "", "");
  service.CancelNotification(kept);
  // The hook is global and must be cleared before the write at the end, and before an ASSERT could
  // leave the test with it still set.
  engine::SetAtomicWriteHookForTests({});
  EXPECT_EQ(refused, -1);
  ASSERT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(service.Pending()[0].id, kept);
  StandInLocalNotifications restarted(file);
  EXPECT_EQ(restarted.Pending().size(), 1u);
  // The restarted service gives out 2, so the refused notification took no identifier in the file
  // either.
  EXPECT_EQ(restarted.SendNotification("Next", "", 1h, "", "", ""), 2);
}

TEST_F(LocalNotificationsTest, AnUnreadableFileIsMovedAsideAndReported) {
  // Three ways to be unreadable: not JSON, JSON that is not an object, and an object whose entry
  // has an identifier of the wrong type.
  for (const char* text : {"not json", "[]", R"({"nextId":2,"notifications":[{"id":"x"}]})"}) {
    SCOPED_TRACE(text);
    // The copy from the previous turn is removed, so finding one later proves that this turn moved
    // the file.
    std::filesystem::remove(std::filesystem::path(file.string() + ".corrupt"));
    { std::ofstream(file) << text; }
    // Without clearing the log, an error from an earlier turn would satisfy the check below.
    log->Clear();
    StandInLocalNotifications service(file);
    EXPECT_TRUE(service.Pending().empty());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Could not read the local notifications"));
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(LocalNotificationsTest, ARepeatWithoutAPositiveIntervalIsRefused) {
  StandInLocalNotifications service(file);
  // Zero is the boundary case: the call answers -1 like any other failure and nothing is
  // scheduled.
  EXPECT_EQ(service.SendRepeatingNotification("T", "", 1h, 0ms, "", "", ""), -1);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "interval is not positive"));
  EXPECT_TRUE(service.Pending().empty());
}

TEST_F(LocalNotificationsTest, TheDefaultServiceKeepsItsFileInTheDataDirectory) {
  engine::Engine run;  // the data directory is the run's
  engine::Stores::Open(dir.Path());
  {
    // A null service makes Current build a new default inside this scope. The stores must be open
    // by then, because the default takes its path from their directory.
    sdk::ScopedLocalNotifications fresh(nullptr);
    auto* standIn = dynamic_cast<StandInLocalNotifications*>(sdk::LocalNotifications::Current().get());
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->File(), dir / sdk::LocalNotifications::kFileName);
    standIn->SendNotification("T", "", 1h, "", "", "");
    // The file is checked while the service is still alive, so it has to be written by the call
    // itself and not on destruction.
    EXPECT_TRUE(std::filesystem::exists(dir / sdk::LocalNotifications::kFileName));
  }
}
