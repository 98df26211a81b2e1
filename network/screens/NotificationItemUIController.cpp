/*
 * Copies one notification record into the row's labels and turns its tick count into a calendar
 * day with plain UTC arithmetic, free of locale and time zone.
 */
#include "network/screens/NotificationItemUIController.h"

#include <chrono>

#include "engine/ui/Text.h"

namespace network {

std::string NotificationItemUIController::FormatDate(const wire::UtcDateTime& moment) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Whole days since 0001-01-01, so dates before the system clock's range read too.
  const std::chrono::sys_days epoch = std::chrono::year_month_day{std::chrono::year{1}, std::chrono::January, std::chrono::day{1}};
  // The integer division drops the time of day, so 23:59 stays on its own date and zero ticks
  // reads "1 Jan 1".
  const std::chrono::sys_days day = epoch + std::chrono::days{moment.Ticks() / wire::UtcDateTime::kTicksPerDay};
  const std::chrono::year_month_day civil{day};
  return std::to_string(static_cast<unsigned>(civil.day())) + " " + kMonths[static_cast<unsigned>(civil.month()) - 1] +
         " " + std::to_string(static_cast<int>(civil.year()));
}

void NotificationItemUIController::Fill(const wire::Notification& notification) {
  // A missing title or message clears its label instead of leaving old text.
  if (engine::Text* t = title.Get()) t->text = notification.Title.value_or("");
  if (engine::Text* t = date.Get()) t->text = FormatDate(notification.CreatedAt);
  if (engine::Text* t = description.Get()) t->text = notification.Message.value_or("");
}

}  // namespace network
