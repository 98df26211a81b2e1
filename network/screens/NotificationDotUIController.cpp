/*
 * Drives the unread badge from the notification manager's static events and its stored count.
 * Creation clears the badge and subscribes, each enable reads the count again, and every path that
 * displays a number goes through ShowCount, so text and dot change together.
 */
#include "network/screens/NotificationDotUIController.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "network/client/GameNotificationManager.h"

namespace network {

void NotificationDotUIController::OnCreate() {
  Clear();
  // The handlers hold a Ref instead of a raw this, and do nothing once it no longer resolves to
  // the component.
  engine::Ref<NotificationDotUIController> self(this);
  countChanged_ = GameNotificationManager::OnNewNotificationCountChanged().Connect([self](int count) {
    if (NotificationDotUIController* dot = self.Get()) dot->ShowCount(count);
  });
  updated_ = GameNotificationManager::OnNotificationUpdateCompleted().Connect([self] {
    if (NotificationDotUIController* dot = self.Get()) dot->ShowCount(GameNotificationManager::GetNewNotificationCount());
  });
}

void NotificationDotUIController::OnEnable() { ShowCount(GameNotificationManager::GetNewNotificationCount()); }

void NotificationDotUIController::ShowCount(int count) {
  // Zero and negative counts both hide the badge; 3 writes "3" and then activates the dot.
  if (count <= 0) {
    Clear();
    return;
  }
  if (engine::Text* text = notificationText.Get()) text->text = std::to_string(count);
  if (engine::GameObject* dot = dotSign.Get()) dot->SetActive(true);
}

void NotificationDotUIController::Clear() {
  if (engine::GameObject* dot = dotSign.Get()) dot->SetActive(false);
  if (engine::Text* text = notificationText.Get()) text->text = "";
}

void NotificationDotUIController::DismissNotifications() {
  Clear();
  GameNotificationManager::MarkAllNotificationsAsSeen();
}

}  // namespace network
