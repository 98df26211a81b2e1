// The server's notifications for this game, kept enciphered under "saved_notifications" with a
// seen flag each, and the queries and notices the notification page, its cards and the unread
// badge follow. The events belong to the engine in force and keep their listeners for the run.
// Main thread only.
#pragma once
#include <optional>
#include <vector>

#include "engine/Event.h"
#include "wire/NotificationRecords.h"

namespace network {

class GameNotificationManager {
 public:
  // A new set from a configuration or sign-in reply: seen flags carry over by Id, the set
  // replaces the stored one whole, then OnNotificationUpdateCompleted.
  static void UpdateNotifications(const wire::NotificationsDataDTO& data);
  // A reply without a new set: only OnNotificationUpdateCompleted.
  static void InitWithoutUpdate();
  static int GetNotificationsVersion();  // 0 when nothing is stored

  // Urgent and event notifications by Id from highest, then normal ones the same way; other
  // types are not shown.
  static std::vector<wire::Notification> GetDisplayNotifications();
  // The unseen urgent and event notifications by Id from highest.
  static std::vector<wire::Notification> GetImportantNotifications();
  static int GetNewNotificationCount();
  static void MarkNotificationAsSeen(int id);
  static void MarkAllNotificationsAsSeen();

  static std::optional<wire::NotificationsDataDTO> FetchNotifications();
  static bool SaveNotifications(const wire::NotificationsDataDTO& data);

  static engine::Event<>& OnNotificationUpdateCompleted();
  static engine::Event<int>& OnNewNotificationCountChanged();  // the new unseen count
};

}  // namespace network
