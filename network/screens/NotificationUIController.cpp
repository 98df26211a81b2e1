/*
 * Turns a completed store update into a rebuilt row list and a queue of cards.
 * RefreshNotifications merges the important notifications into the queue, then leaves them to a
 * running sequence, holds them for OnUpdate or starts them through StartCards. From there
 * ShowNextNotification and CardEnded take turns until the queue is empty, which destroys the cards
 * and raises the event. The flags cardsRunning_ and cardsHeld_ keep it to one sequence, and card_
 * ties each end callback to its own card.
 */
#include "network/screens/NotificationUIController.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/ui/AnimatedPanel.h"
#include "network/client/GameNotificationManager.h"
#include "network/screens/GameVersionController.h"
#include "network/screens/ImportantNotificationCloseCallback.h"
#include "network/screens/NotificationItemUIController.h"
#include "network/screens/TimerProgressBarUIController.h"

namespace network {

namespace {
struct NotificationPageRun {
  engine::Event<> cardsDone;
};

// The true argument includes inactive objects, which a card needs because it is still hidden when
// it is filled.
void FillItem(engine::GameObject& item, const wire::Notification& notification) {
  if (auto* filler = item.GetComponentInChildren<NotificationItemUIController>(true)) filler->Fill(notification);
}
}  // namespace

engine::Event<>& NotificationUIController::OnImportantNotificationsShownAndClosed() {
  return engine::RunState<NotificationPageRun>().cardsDone;
}

void NotificationUIController::OnCreate() {
  engine::Ref<NotificationUIController> self(this);
  updated_ = GameNotificationManager::OnNotificationUpdateCompleted().Connect([self] {
    if (NotificationUIController* page = self.Get()) page->RefreshNotifications();
  });
}

void NotificationUIController::RemoveRows() {
  for (auto& row : notificationsDisplayList)
    if (engine::GameObject* go = row.Get()) {
      go->SetActive(false);  // out of the list's layout now; destroyed at the end of the frame
      engine::Destroy(go);
    }
  notificationsDisplayList.clear();
}

void NotificationUIController::RefreshNotifications() {
  const std::vector<wire::Notification> display = GameNotificationManager::GetDisplayNotifications();
  engine::GameObject* listRoot = notificationsPageScrollListRoot.Get();
  // Without a list root or a plain row template the update stops here: no rows, no cards and no
  // event.
  if (!listRoot || !notificationDisplayItemTemplate) return;

  if (display.empty()) {
    // An emptied set leaves no rows behind it, nor cards waiting for the version popup.
    RemoveRows();
    // Held cards never started, so dropping them lets the event be raised below. A running
    // sequence keeps its queue.
    if (cardsHeld_) {
      cardsHeld_ = false;
      importantNotifications.clear();
    }
    if (engine::GameObject* notice = NoNotificationsMessage.Get()) notice->SetActive(true);
  } else {
    if (engine::GameObject* notice = NoNotificationsMessage.Get()) notice->SetActive(false);
    RemoveRows();
    for (const wire::Notification& n : display) {
      const ItemTemplate* make = &notificationDisplayItemTemplate;
      // An urgent or event row falls back to the plain template when its own is not set.
      if (n.Type == 1 && urgentNotificationDisplayItemTemplate) make = &urgentNotificationDisplayItemTemplate;
      if (n.Type == 2 && eventNotificationDisplayItemTemplate) make = &eventNotificationDisplayItemTemplate;
      engine::GameObject* row = (*make)(listRoot->transform());
      if (!row) continue;
      FillItem(*row, n);
      notificationsDisplayList.emplace_back(row);
    }
    engine::Log::Info("Notification page: " + std::to_string(notificationsDisplayList.size()) + " listed");

    const std::vector<wire::Notification> important = GameNotificationManager::GetImportantNotifications();
    if (!important.empty()) {
      QueueMerged(important);
      if (cardsRunning_ || cardsHeld_) return;  // the waiting queue takes them; its end raises the event
      if (GameVersionController::VersionPopupUp()) {
        // Nothing shows under the version gate's popup: the cards come once it is gone.
        cardsHeld_ = true;
        engine::Log::Info("Notification cards wait for the version popup");
        return;
      }
      StartCards();
      return;
    }
  }
  // Cards still up raise the event themselves when the last one ends.
  if (!cardsRunning_) OnImportantNotificationsShownAndClosed().Raise();
}

void NotificationUIController::StartCards() {
  // Set before the first card, so an update arriving from here on joins this queue instead of
  // starting a second sequence.
  cardsRunning_ = true;
  if (engine::AnimatedPanel* panel = ImportantNotificationPanel.Get()) panel->Show();
  ShowNextNotification();
}

void NotificationUIController::OnUpdate() {
  if (!cardsHeld_ || GameVersionController::VersionPopupUp()) return;
  cardsHeld_ = false;
  StartCards();
}

void NotificationUIController::QueueMerged(const std::vector<wire::Notification>& important) {
  for (const wire::Notification& n : important) {
    // The card on screen has already left the queue, so the search below would miss it and queue
    // it twice.
    if (n.Id == shownId_) continue;
    const bool queued = std::any_of(importantNotifications.begin(), importantNotifications.end(),
                                    [&](const wire::Notification& q) { return q.Id == n.Id; });
    // With card 2 up and 9, 4 queued, an update of 2, 4, 7 adds only 7; sorting gives 9, 7, 4 and
    // 4 comes out next.
    if (!queued) importantNotifications.push_back(n);
  }
  // Highest Id first, so the lowest comes out next; equal Ids keep their order.
  std::stable_sort(importantNotifications.begin(), importantNotifications.end(),
                   [](const wire::Notification& a, const wire::Notification& b) { return a.Id > b.Id; });
}

void NotificationUIController::ShowNextNotification() {
  while (!importantNotifications.empty()) {
    // Copied, because pop_back destroys the element.
    const wire::Notification next = importantNotifications.back();
    importantNotifications.pop_back();
    shownId_ = next.Id;
    // Marked before the card is made, so a notification that gets no card counts as seen too and
    // the loop moves on.
    GameNotificationManager::MarkNotificationAsSeen(next.Id);

    const ItemTemplate& make = next.Type == 2 ? ImportantNotificationEventTemplate : ImportantNotificationUrgentTemplate;
    engine::AnimatedPanel* holder = ImportantNotificationPanel.Get();
    engine::GameObject* card = make && holder ? make(holder->transform()) : nullptr;
    if (!card) {
      shownId_ = -1;
      engine::Log::Error("Notification card " + std::to_string(next.Id) + " has no card to show in");
      continue;
    }
    FillItem(*card, next);
    engine::Log::Info("Notification card " + std::to_string(next.Id) + " shown");
    if (auto* panel = card->GetComponent<engine::AnimatedPanel>()) panel->Show();
    else card->SetActive(true);

    // Numbers start at 1, leaving 0 to mean that no card is waiting to end.
    const std::uint64_t id = ++cardsMade_;
    card_ = id;
    engine::Ref<NotificationUIController> self(this);
    engine::Ref<engine::GameObject> cardRef(card);
    // The close button and the timer share this callback. It holds Refs because the card or the
    // page may be gone by the time it runs.
    auto end = [self, id, cardRef] {
      if (engine::GameObject* go = cardRef.Get())
        if (auto* panel = go->GetComponent<engine::AnimatedPanel>()) panel->Hide();
      if (NotificationUIController* page = self.Get()) page->CardEnded(id);
    };
    if (auto* close = card->GetComponentInChildren<ImportantNotificationCloseCallback>(true)) close->OnClose = end;
    if (auto* timer = card->GetComponentInChildren<TimerProgressBarUIController>(true)) timer->StartTimer(kCardSeconds, end);
    ImportantNotificationsObjects.emplace_back(card);
    return;
  }

  for (auto& card : ImportantNotificationsObjects)
    if (engine::GameObject* go = card.Get()) engine::Destroy(go);
  ImportantNotificationsObjects.clear();
  if (engine::AnimatedPanel* panel = ImportantNotificationPanel.Get()) panel->Hide();
  // The state is reset before the event is raised, so a listener that refreshes the page can start
  // a new sequence.
  cardsRunning_ = false;
  card_ = 0;
  shownId_ = -1;
  OnImportantNotificationsShownAndClosed().Raise();
}

// If card 3 is closed by its button, card_ becomes 0 and then 4 for the next card; when the timer
// of card 3 fires later, 3 no longer matches and the call is ignored.
void NotificationUIController::CardEnded(std::uint64_t card) {
  // A card's close button and its timer may both end it: only the first advances the queue.
  if (card == 0 || card != card_) return;
  card_ = 0;
  ShowNextNotification();
}

void NotificationUIController::OpenPage() {
  if (engine::AnimatedPanel* page = notificationsPage.Get()) page->Show();
}

void NotificationUIController::ClosePage() {
  if (engine::AnimatedPanel* page = notificationsPage.Get()) page->Hide();
}

}  // namespace network
