// Fills a notification row of the page or a card: the title, the day it was made ("7 Mar
// 2024", UTC) and the message. Any label may be absent and is then skipped.
#pragma once
#include <string>

#include "engine/Component.h"
#include "wire/NotificationRecords.h"

namespace engine {
class Text;
}

namespace network {

class NotificationItemUIController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> date;
  engine::Ref<engine::Text> description;

  void Fill(const wire::Notification& notification);

  // The day as a number, the month's three-letter English name and the year: "7 Mar 2024".
  static std::string FormatDate(const wire::UtcDateTime& moment);
};

}  // namespace network
