// The notification page and the cards. At every update of the notification store it lists the
// stored notifications (urgent and event first) as rows under the page's list root, or shows
// the empty-page notice, and shows the unseen urgent and event notifications one after another
// as cards, lowest Id first, each for at most 10 seconds or until its close button. Each card
// advances the queue once, whichever of its close button and its timer comes first. An update
// that arrives while cards are up joins the running queue: its new unseen notifications line
// up by Id, and still one card and one timer run. When no card is left the after-cards event
// is raised, once for the whole queue. While the version gate's popup is up no card shows: the
// queue waits and its cards come once that popup is gone. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "wire/NotificationRecords.h"

namespace engine {
class AnimatedPanel;
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class NotificationUIController : public engine::Component {
 public:
  // Makes a row or a card under the parent, a NotificationItemUIController on it.
  using ItemTemplate = std::function<engine::GameObject*(engine::Transform& parent)>;

  // The card queue: the last one comes out next, so the lowest Id sits at the back.
  std::vector<wire::Notification> importantNotifications;
  // Scene data.
  engine::Ref<engine::GameObject> notificationsPageScrollListRoot;
  ItemTemplate notificationDisplayItemTemplate;       // type 0
  ItemTemplate urgentNotificationDisplayItemTemplate;  // type 1
  ItemTemplate eventNotificationDisplayItemTemplate;   // type 2
  engine::Ref<engine::GameObject> NoNotificationsMessage;
  engine::Ref<engine::AnimatedPanel> ImportantNotificationPanel;
  ItemTemplate ImportantNotificationUrgentTemplate;  // a card for type 1
  ItemTemplate ImportantNotificationEventTemplate;   // a card for type 2
  engine::Ref<engine::AnimatedPanel> notificationsPage;  // the page the menu's button opens
  // What is on screen.
  std::vector<engine::Ref<engine::GameObject>> notificationsDisplayList;
  std::vector<engine::Ref<engine::GameObject>> ImportantNotificationsObjects;

  static constexpr float kCardSeconds = 10;

  // Raised when no card is left to show; keeps its listeners for the run.
  static engine::Event<>& OnImportantNotificationsShownAndClosed();

  void OnCreate() override;
  // Starts the cards that waited for the version gate's popup once it is gone.
  void OnUpdate() override;

  // The whole page and card sequence of one store update.
  void RefreshNotifications();
  void ShowNextNotification();
  void OpenPage();
  void ClosePage();

  bool CardsRunning() const { return cardsRunning_; }
  // Cards are queued but wait for the version gate's popup to go.
  bool CardsHeld() const { return cardsHeld_; }
  // The Id of the card on screen, -1 when none.
  int ShownCardId() const { return shownId_; }

 private:
  void RemoveRows();
  void QueueMerged(const std::vector<wire::Notification>& important);
  void StartCards();
  void CardEnded(std::uint64_t card);
  engine::ScopedConnection updated_;
  bool cardsRunning_ = false;
  bool cardsHeld_ = false;
  std::uint64_t card_ = 0;  // the card on screen; 0 once it has advanced the queue
  std::uint64_t cardsMade_ = 0;
  int shownId_ = -1;
};

}  // namespace network
