/*
 * Drives the notification manager through its static functions: a versioned set of notes is
 * stored, then read back in display order, as the important ones, or as a count of those not yet
 * seen. An update replaces the stored set but takes over the seen flag of each note whose Id was
 * already there. Listeners hear separately of finished updates and of changes to the unseen count.
 * The set outlives a run; the listeners do not, so they are added afresh in each test.
 */
#include <gtest/gtest.h>

#include "network/client/GameNotificationManager.h"
#include "PackageTestFixture.h"

using namespace network;
using namespace wire;
using GNM = GameNotificationManager;

namespace {

Notification Note(int id, int type, bool seen = false) {
  Notification n;
  n.Id = id;
  n.Type = type;
  n.Seen = seen;
  n.Title = "T" + std::to_string(id);
  n.Message = "M";
  return n;
}

NotificationsDataDTO Set(int version, std::vector<Notification> list) {
  NotificationsDataDTO d;
  d.Version = version;
  d.List = std::move(list);
  return d;
}

std::vector<int> Ids(const std::vector<Notification>& list) {
  std::vector<int> ids;
  for (const auto& n : list) ids.push_back(n.Id);
  return ids;
}

class GameNotificationManagerTest : public testsupport::PackageTest {};

}  // namespace

TEST_F(GameNotificationManagerTest, NothingStored) {
  EXPECT_EQ(GNM::GetNotificationsVersion(), 0);
  EXPECT_TRUE(GNM::GetDisplayNotifications().empty());
  EXPECT_TRUE(GNM::GetImportantNotifications().empty());
  EXPECT_EQ(GNM::GetNewNotificationCount(), 0);
  int updates = 0;
  // Added before the init call because the notice comes during it, even with nothing stored.
  GNM::OnNotificationUpdateCompleted().Add([&] { ++updates; });
  GNM::InitWithoutUpdate();
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(GNM::FetchNotifications());
}

TEST_F(GameNotificationManagerTest, DisplayOrder) {
  struct Case {
    std::vector<Notification> list;
    std::vector<int> display;
    std::vector<int> important;
  };
  // Types 1 and 2 come first, seen or not, then type 0, each group by falling Id. The first row
  // thus gives 7 and 5, then 9 and 3. The important list keeps only the unseen notes of types 1
  // and 2, so note 6 in the second row is displayed but not important.
  const Case cases[] = {
      {{Note(5, 1), Note(9, 0), Note(7, 2), Note(3, 0)}, {7, 5, 9, 3}, {7, 5}},
      {{Note(1, 0), Note(2, 0), Note(4, 3), Note(6, 1, true)}, {6, 2, 1}, {}},  // type 3 is not shown
      {{Note(8, 2), Note(8, 1, true), Note(8, 2)}, {8, 8, 8}, {8, 8}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(GNM::SaveNotifications(Set(1, c.list)));
    EXPECT_EQ(Ids(GNM::GetDisplayNotifications()), c.display);
    EXPECT_EQ(Ids(GNM::GetImportantNotifications()), c.important);
  }
  // Equal Ids keep their stored order.
  ASSERT_TRUE(GNM::SaveNotifications(Set(1, {Note(8, 2), Note(8, 1, true), Note(8, 2)})));
  // The Ids are all 8, so the types are what reveals the order: the seen type 1 note stays between
  // the two unseen ones.
  auto display = GNM::GetDisplayNotifications();
  EXPECT_EQ(display[0].Type, 2);
  EXPECT_EQ(display[1].Type, 1);
}

TEST_F(GameNotificationManagerTest, SeenFlagsCarryOverByIdAndDroppedOnesGo) {
  int updates = 0;
  GNM::OnNotificationUpdateCompleted().Add([&] { ++updates; });
  GNM::UpdateNotifications(Set(1, {Note(12, 1), Note(13, 0), Note(14, 2)}));
  GNM::MarkNotificationAsSeen(12);
  // Note 12 arrives unseen but keeps its stored flag, 13 and 14 vanish, and 15 is new, which
  // leaves one unseen.
  GNM::UpdateNotifications(Set(2, {Note(12, 1), Note(15, 2)}));
  // One notice for each update; marking a note as seen in between adds none.
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(GNM::GetNotificationsVersion(), 2);
  auto display = GNM::GetDisplayNotifications();
  ASSERT_EQ(Ids(display), (std::vector<int>{15, 12}));
  EXPECT_FALSE(display[0].Seen);
  EXPECT_TRUE(display[1].Seen);
  EXPECT_EQ(GNM::GetNewNotificationCount(), 1);
  // A new set without a list carries nothing and leaves nothing.
  NotificationsDataDTO empty;
  empty.Version = 3;
  GNM::UpdateNotifications(empty);
  EXPECT_EQ(GNM::GetNotificationsVersion(), 3);
  EXPECT_TRUE(GNM::GetDisplayNotifications().empty());
}

TEST_F(GameNotificationManagerTest, MarkingSeenStoresAndTellsTheNewCount) {
  std::vector<int> counts;
  GNM::OnNewNotificationCountChanged().Add([&](int n) { counts.push_back(n); });
  GNM::UpdateNotifications(Set(1, {Note(1, 0), Note(2, 1), Note(3, 2)}));
  EXPECT_EQ(GNM::GetNewNotificationCount(), 3);
  GNM::MarkNotificationAsSeen(99);  // no such Id: nothing happens
  GNM::MarkNotificationAsSeen(-1);
  // The update that brought three unseen notes raised no count notice either.
  EXPECT_TRUE(counts.empty());
  GNM::MarkNotificationAsSeen(2);
  // The listener is given the count that remains, 3 - 1 = 2, not the Id, which happens to be 2 as
  // well.
  EXPECT_EQ(counts, (std::vector<int>{2}));
  EXPECT_EQ(Ids(GNM::GetImportantNotifications()), (std::vector<int>{3}));
  GNM::MarkAllNotificationsAsSeen();
  // Two notes were still unseen, yet marking them all gives a single notice with the final count.
  EXPECT_EQ(counts, (std::vector<int>{2, 0}));
  GNM::MarkAllNotificationsAsSeen();  // nothing changed: no notice
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_EQ(GNM::GetNewNotificationCount(), 0);
  // The flags survive a new run.
  NewRun();
  EXPECT_EQ(GNM::GetNewNotificationCount(), 0);
  EXPECT_EQ(GNM::OnNewNotificationCountChanged().Count(), 0u);  // the run's listeners went with it
}
