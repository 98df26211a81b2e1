// Local notifications through the platform's service, at most one pending per topic: the
// come-back reminder, scheduled again on the first frame of every run (25 hours ahead, then
// every 24 hours, so it fires only after 25 hours without a start), and the energy-refilled
// notice. Scheduling a topic cancels the notification its stored identifier names, schedules
// the new one and stores the new identifier; a service answering -1 leaves the stored one. A
// stored identifier that cannot be read names nothing: it is not cancelled (never as 0) and
// the next scheduled identifier replaces it. Whether the service was initialised belongs to
// the engine in force. Main thread only.
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "network/client/NotificationTopic.h"
#include "wire/UtcDateTime.h"

namespace network {

class NotificationController : public engine::Component {
 public:
  using TimeSpan = std::chrono::milliseconds;

  static constexpr TimeSpan kComeBackDelay = std::chrono::hours(25);
  static constexpr TimeSpan kComeBackRepeat = std::chrono::hours(24);
  static constexpr TimeSpan kEnergyNoticeAfterRefill = std::chrono::seconds(1);

  // Whether the service was initialised in this run.
  static bool IsInitialized();
  static void CheckAndInitialize();

  // Replaces the topic's pending notification. With repeat set, repeatTime is required.
  static void SendNotification(const std::string& title, const std::string& text, TimeSpan fireAfterTime,
                               NotificationTopic topic, std::optional<TimeSpan> repeatTime = std::nullopt,
                               bool repeat = false);

  // "We miss you!" on the ReturnPlz topic.
  static void ScheduleComeBackReminder();
  // "Energy refilled!" on the Energy topic, one second after the refill moment.
  static void SendEnergyNotification(wire::UtcDateTime refillMoment);

  // The identifier stored under a topic's key; nothing when absent or unreadable.
  static std::optional<int> GetNotificationId(const std::string& key);
  static bool SaveNotificationId(const std::string& key, int id);
  static bool HasNotificationId(const std::string& key);

  void OnStart() override;
};

}  // namespace network
