/*
 * Schedules local notifications and remembers their identifiers in the encrypted store, so that a
 * later run can still cancel them. The reminder and the energy notice both go through
 * SendNotification, which initialises the service if needed, cancels the topic's pending
 * notification, schedules the new one and stores its identifier. The initialised flag lives in the
 * run state, while the identifiers outlast the run.
 */
#include "network/client/NotificationController.h"

#include "engine/RunState.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/TimeUtils.h"
#include "sdk/notifications/ILocalNotifications.h"

namespace network {

namespace {
struct NotificationRunState {
  bool initialized = false;
};
NotificationRunState& RunState() { return engine::RunState<NotificationRunState>(); }
}  // namespace

// These names are store keys: changing one would leave the identifier saved under the old key
// unfound, and its notification could no longer be cancelled.
const char* NotificationTopicName(NotificationTopic topic) {
  switch (topic) {
    case NotificationTopic::Energy: return EncryptedSaveKeys::EnergyNotification;
    case NotificationTopic::ReturnPlz: return EncryptedSaveKeys::ReturnPlzNotification;
  }
  return "Unknown";
}

bool NotificationController::IsInitialized() { return RunState().initialized; }

void NotificationController::CheckAndInitialize() {
  NotificationRunState& state = RunState();
  if (state.initialized) return;
  sdk::LocalNotifications::Current()->Initialize();
  state.initialized = true;
}

std::optional<int> NotificationController::GetNotificationId(const std::string& key) {
  // The check separates an absent identifier, which is normal and silent, from a stored one that
  // cannot be read, which is worth a warning.
  if (!EncryptedSave::hasKey(key)) return std::nullopt;
  auto id = EncryptedSave::secureFetch<std::optional<int>>(key, std::nullopt);
  if (!id)
    engine::Log::Warning("The stored identifier of the \"" + key +
                         "\" notification cannot be read; it names no notification");
  return id;
}

bool NotificationController::SaveNotificationId(const std::string& key, int id) {
  return EncryptedSave::secureSave(key, id);
}

bool NotificationController::HasNotificationId(const std::string& key) { return EncryptedSave::hasKey(key); }

void NotificationController::SendNotification(const std::string& title, const std::string& text,
                                              TimeSpan fireAfterTime, NotificationTopic topic,
                                              std::optional<TimeSpan> repeatTime, bool repeat) {
  const std::string key = NotificationTopicName(topic);
  // This comes before the cancel, so a wrong call leaves the pending notification alone; the use
  // of *repeatTime below depends on it.
  if (repeat && !repeatTime) {
    engine::Log::Error("A repeating \"" + key + "\" notification was asked for without an interval; nothing changed");
    return;
  }
  CheckAndInitialize();
  auto service = sdk::LocalNotifications::Current();
  if (std::optional<int> pending = GetNotificationId(key)) service->CancelNotification(*pending);
  const int id = repeat ? service->SendRepeatingNotification(title, text, fireAfterTime, *repeatTime, "", "", "")
                        : service->SendNotification(title, text, fireAfterTime, "", "", "");
  // A failure value must not be stored, or the next call would try to cancel a notification by it.
  if (id == sdk::ILocalNotifications::kFailed) return;
  SaveNotificationId(key, id);
}

void NotificationController::ScheduleComeBackReminder() {
  SendNotification(std::string(QuosaGamesConstants::ComeBackNotificationTitle),
                   std::string(QuosaGamesConstants::ComeBackNotificationBody), kComeBackDelay,
                   NotificationTopic::ReturnPlz, kComeBackRepeat, true);
}

void NotificationController::SendEnergyNotification(wire::UtcDateTime refillMoment) {
  // The difference in ticks becomes milliseconds, then the extra second is added: a refill 90
  // seconds ahead gives 90000 + 1000 = 91000 ms. The cast drops any part of a millisecond, which
  // the added second more than covers.
  const std::int64_t ticks = refillMoment.Ticks() - TimeUtils::GetCurrentTime().Ticks();
  const TimeSpan delay = std::chrono::duration_cast<TimeSpan>(
                             std::chrono::duration<std::int64_t, std::ratio<1, wire::UtcDateTime::kTicksPerSecond>>(ticks)) +
                         kEnergyNoticeAfterRefill;
  // The repeat arguments keep their defaults, so this notice fires once.
  SendNotification(std::string(QuosaGamesConstants::EnergyNotificationTitle),
                   std::string(QuosaGamesConstants::EnergyNotificationBody), delay, NotificationTopic::Energy);
}

void NotificationController::OnStart() {
  CheckAndInitialize();
  ScheduleComeBackReminder();
}

}  // namespace network
