// The server's notifications, stored whole on the device.
#pragma once
#include <vector>

#include "wire/JsonRecord.h"

namespace wire {

struct Notification {
  int Id = 0;
  int Type = 0;  // 0 normal, 1 urgent, 2 event
  bool Seen = false;  // set on the device when read
  Text Title;
  Text Message;
  UtcDateTime CreatedAt;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Id", self.Id);
    visit("Type", self.Type);
    visit("Seen", self.Seen);
    visit("Title", self.Title);
    visit("Message", self.Message);
    visit("CreatedAt", self.CreatedAt);
  }
};

struct NotificationsDataDTO {
  int Version = 0;
  std::optional<std::vector<Notification>> List;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Version", self.Version);
    visit("List", self.List);
  }
};

}  // namespace wire
