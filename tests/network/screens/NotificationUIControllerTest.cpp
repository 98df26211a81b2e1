// The notification page and its cards: rows in display order, cards lowest Id first with the
// badge dropping as each shows, one advance per card whether closed or timed out, a second
// update joining the running queue, the empty-page notice, the date label and the badge.
#include <gtest/gtest.h>

#include <vector>

#include "NotificationTestFixture.h"
#include "network/screens/ImportantNotificationCloseCallback.h"
#include "network/screens/NotificationItemUIController.h"
#include "network/screens/TimerProgressBarUIController.h"

using network::GameNotificationManager;
using network::NotificationUIController;
using testsupport::Note;

namespace {
// Puts note sets into the notification manager and reads back what the page shows. A set arrives
// through Store, or through SaveNotifications followed by InitWithoutUpdate; the page then builds
// its rows and brings up cards one at a time, each leaving by its close button or its timer. Two
// subscriptions made in the constructor watch this: cardsDone counts the event raised when no card
// is left to show, and shown collects the card Id at each count change. Tests move time in frames,
// 60 to the second, so every wait is a frame count.
class NotificationPageTest : public testsupport::NotificationTest {
 protected:
  NotificationPageTest() {
    NotificationUIController::OnImportantNotificationsShownAndClosed().Add([this] { ++cardsDone; });
    // The number passed in is ignored. ShownCardId already names the new card when the count
    // drops, so the list reads as the order of showing.
    GameNotificationManager::OnNewNotificationCountChanged().Add([this](int) { shown.push_back(page->ShownCardId()); });
  }
  int cardsDone = 0;
  std::vector<int> shown;  // the card on screen at each count change
};
}  // namespace

TEST_F(NotificationPageTest, UrgentAndEventCardsShowLowestIdFirstWhileTheBadgeDrops) {
  // Stored without a notice, then heard as a start without a new set.
  GameNotificationManager::SaveNotifications(testsupport::NoteSet(1, {Note(12, 1), Note(10, 2)}));
  // Raised by hand because saving alone tells the page nothing; this is what puts 2 on the badge.
  GameNotificationManager::OnNewNotificationCountChanged().Raise(GameNotificationManager::GetNewNotificationCount());
  EXPECT_EQ(Badge(), "2");
  // The hand-raised notice also reached the recording subscription, with no card up yet. Clearing
  // drops that entry, so only real cards are compared below.
  shown.clear();
  GameNotificationManager::InitWithoutUpdate();
  // Rows put the higher Id on top while cards start with the lowest, so the two orders are
  // opposite.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Title 12", "Title 10"}));
  EXPECT_EQ(page->ShownCardId(), 10);
  // Showing card 10 already counts it as seen, before it is closed: 2 becomes 1.
  EXPECT_EQ(Badge(), "1");
  EXPECT_EQ(ActiveCards(), 1);
  EXPECT_EQ(CurrentCard()->name, "EventNotificationCard");
  EXPECT_EQ(cardsDone, 0);
  Settle();
  PressCardClose();
  EXPECT_EQ(page->ShownCardId(), 12);
  EXPECT_EQ(CurrentCard()->name, "UrgentNotificationCard");
  // A count of zero gives an empty badge text, not "0".
  EXPECT_EQ(Badge(), "");
  EXPECT_EQ(cardsDone, 0);
  // Ten seconds at 60 frames is 600; the 5 extra frames make sure the end is passed.
  Engine().StepFrames(10 * 60 + 5);  // its timer runs out
  EXPECT_EQ(cardsDone, 1);
  EXPECT_EQ(page->ShownCardId(), -1);
  EXPECT_FALSE(page->CardsRunning());
  // The queue ends at once, but the panel turns inactive and the card objects go only after the
  // hide has run its course.
  Settle();
  EXPECT_FALSE(page->ImportantNotificationPanel->gameObject()->activeSelf());
  EXPECT_TRUE(page->ImportantNotificationsObjects.empty());
  EXPECT_EQ(shown, (std::vector<int>{10, 12}));
  EXPECT_EQ(cardsDone, 1);
}

TEST_F(NotificationPageTest, EachCardAdvancesTheQueueOnceWhetherClosedOrTimedOut) {
  Store({Note(3, 1), Note(4, 1), Note(5, 2)});
  ASSERT_EQ(page->ShownCardId(), 3);
  // Closed just before its time is up: its timer still ends while the card fades out.
  Engine().StepFrames(9 * 60 + 55);
  // Looked up once and kept, because CurrentCard() gives card 4 after the first press. Both
  // presses must hit card 3.
  engine::Button* close = CurrentCard()->GetComponentInChildren<engine::Button>();
  close->Press();
  close->Press();  // a second press does nothing
  ASSERT_EQ(page->ShownCardId(), 4);
  // Card 3 was closed at frame 595, so these ten frames reach 605, past its end at 600, while card
  // 4 has used only ten of its own.
  Engine().StepFrames(10);
  EXPECT_EQ(page->ShownCardId(), 4) << "the closed card's timer moved the queue";
  // Card 4 is now at 610 frames and has timed out by itself, leaving card 5 up for about ten.
  Engine().StepFrames(10 * 60);
  EXPECT_EQ(page->ShownCardId(), 5);
  PressCardClose();
  EXPECT_EQ(cardsDone, 1);
  // Longer than a whole timer, so a leftover timer of card 5 would show up as a second cardsDone.
  Engine().StepFrames(11 * 60);
  EXPECT_EQ(shown, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(cardsDone, 1);
}

TEST_F(NotificationPageTest, TheTimerBarDrainsOverTenSecondsOfPhysicsSteps) {
  Store({Note(7, 1)});
  auto* timer = CurrentCard()->GetComponentInChildren<network::TimerProgressBarUIController>();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Info, "Timer started"));
  Engine().StepFrames(5 * 60);
  // Half of the ten seconds has gone. The tolerances are there because physics steps need not end
  // exactly on a frame.
  EXPECT_NEAR(timer->progressBar->fillAmount(), 0.5f, 0.01f);
  EXPECT_NEAR(timer->remainingTime, 5.0f, 0.03f);
  // Brings the total to 602 frames, just past the end.
  Engine().StepFrames(5 * 60 + 2);
  EXPECT_EQ(cardsDone, 1);
}

TEST_F(NotificationPageTest, ASecondUpdateWhileCardsAreUpJoinsTheRunningQueue) {
  Store({Note(12, 1), Note(30, 2)}, 1);
  ASSERT_EQ(page->ShownCardId(), 12);
  // Twelve is seen now and stays so; 30 still waits; 5 and 20 are new.
  Store({Note(12, 1), Note(30, 2), Note(5, 1), Note(20, 2), Note(1, 0)}, 2);
  EXPECT_EQ(page->ShownCardId(), 12) << "the card on screen stays";
  EXPECT_EQ(ActiveCards(), 1);
  // The new cards wait as data: no object is made for them while 12 is on screen.
  EXPECT_EQ(page->ImportantNotificationsObjects.size(), 1u);
  EXPECT_EQ(cardsDone, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Title 30", "Title 20", "Title 12", "Title 5", "Title 1"}));
  // One press for each of 12, 5, 20 and 30. The waiting cards are sorted again by Id, so the late
  // 5 and 20 go ahead of 30, which had waited longer.
  for (int i = 0; i < 4; ++i) {
    Settle();
    PressCardClose();
  }
  EXPECT_EQ(shown, (std::vector<int>{12, 5, 20, 30}));
  EXPECT_EQ(cardsDone, 1);
  Engine().StepFrames(11 * 60);
  EXPECT_EQ(cardsDone, 1);
  // Four of the five notes were seen as cards. Note 1 has kind 0, gets no card and so stays new.
  EXPECT_EQ(GameNotificationManager::GetNewNotificationCount(), 1);  // the normal one
}

TEST_F(NotificationPageTest, TheEmptyNoticeFollowsTheStoredListAndAStartWithoutAnUpdateKeepsTheRows) {
  auto notice = [&] { return page->NoNotificationsMessage->activeSelf(); };
  GameNotificationManager::InitWithoutUpdate();
  EXPECT_TRUE(notice());
  EXPECT_EQ(cardsDone, 1) << "nothing to show: the event follows the notice";
  Store({Note(1, 0), Note(2, 0)});
  EXPECT_FALSE(notice());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Title 2", "Title 1"}));
  // Kind 0 notes bring up no card, so the event follows at once here too, raising the count from 1
  // to 2.
  EXPECT_EQ(cardsDone, 2);
  Store({}, 2);
  Engine().Step();
  EXPECT_TRUE(notice());
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(page->notificationsDisplayList.empty());
  Store({Note(3, 0)}, 3);
  EXPECT_FALSE(notice());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Title 3"}));

  // After the restart no set arrives, so the row for note 3 can only come from what was stored.
  Restart();
  GameNotificationManager::InitWithoutUpdate();
  EXPECT_FALSE(page->NoNotificationsMessage->activeSelf());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Title 3"}));
}

TEST_F(NotificationPageTest, RowsAndCardsShowTitleDayAndMessage) {
  struct Case {
    const char* createdAt;
    const char* label;
  };
  // Covers both ends of a day, a leap day and both ends of the year range. Days and years are not
  // padded, so year 0001 reads "1". The +02:00 case is 08:00 UTC on the same date.
  const Case cases[] = {{"2024-03-07T00:00:00Z", "7 Mar 2024"},
                        {"2024-03-07T23:59:59Z", "7 Mar 2024"},
                        {"2023-12-31T10:00:00+02:00", "31 Dec 2023"},
                        {"2024-02-29T12:00:00Z", "29 Feb 2024"},
                        {"0001-01-01T00:00:00Z", "1 Jan 1"},
                        {"9999-11-30T00:00:00Z", "30 Nov 9999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.createdAt);
    EXPECT_EQ(network::NotificationItemUIController::FormatDate(*wire::UtcDateTime::Parse(c.createdAt)), c.label);
  }
  Store({Note(8, 2, "2024-03-07T08:00:00Z"), Note(2, 0, "2024-01-15T08:00:00Z")});
  // Index 1 is the lower row: note 8 sorts above note 2.
  auto* row = page->notificationsDisplayList[1]->GetComponent<network::NotificationItemUIController>();
  EXPECT_EQ(row->title->text, "Title 2");
  EXPECT_EQ(row->date->text, "15 Jan 2024");
  EXPECT_EQ(row->description->text, "Message 2");
  EXPECT_EQ(page->notificationsDisplayList[1]->name, "NotificationRow");
  EXPECT_EQ(page->notificationsDisplayList[0]->name, "EventNotificationRow");
  auto* card = CurrentCard()->GetComponentInChildren<network::NotificationItemUIController>();
  EXPECT_EQ(card->title->text, "Title 8");
  EXPECT_EQ(card->date->text, "7 Mar 2024");
  EXPECT_EQ(card->description->text, "Message 8");
}

TEST_F(NotificationPageTest, TheMenuButtonOpensThePageAndDismissesTheBadge) {
  // Both notes are kind 0, so no card lowers the count and the badge stays at 2 until the page
  // opens.
  Store({Note(1, 0), Note(2, 0)});
  EXPECT_EQ(Badge(), "2");
  EXPECT_FALSE(page->notificationsPage->isShown());
  button->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(page->notificationsPage->isShown());
  EXPECT_EQ(Badge(), "");
  EXPECT_EQ(GameNotificationManager::GetNewNotificationCount(), 0);
  Settle();
  engine::UiTree::Find("NotificationsClose")->GetComponent<engine::Button>()->Press();
  Settle();
  EXPECT_FALSE(page->notificationsPage->gameObject()->activeSelf());
}

TEST_F(NotificationPageTest, ACardCloseGivesTheClickFeedbackOnce) {
  Store({Note(4, 1)});
  auto* close = CurrentCard()->GetComponentInChildren<network::ImportantNotificationCloseCallback>();
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->hapticAndSoundController.Get(), root->GetComponent<network::HapticAndSoundController>());
  int closes = 0;
  // Assigned, not added, so it takes the place of any handler set before and counts only this
  // callback's own calls.
  close->OnClose = [&] { ++closes; };
  close->ExecuteCallback();
  close->ExecuteCallback();
  EXPECT_EQ(closes, 1);
}
