// A stand-in for the local-notification service. Due times come from the engine's UTC clock
// (so a shifted or manual clock moves them), identifiers count up and are never given twice,
// and, given a file, everything pending and the next identifier are kept in it (replaced
// atomically at every change), so a restart sees what was scheduled. A file that cannot be
// read is moved aside and reported, and the service starts empty. A change that cannot be
// written is not made: scheduling answers -1 and a cancel leaves the notification pending.
// Scripted failure makes every schedule answer -1. Thread-safe.
#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/Clock.h"
#include "sdk/notifications/ILocalNotifications.h"

namespace sdk {

struct ScheduledNotification {
  int id = 0;
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::string customData;
  engine::UtcTime due;                                 // the first firing
  std::optional<std::chrono::milliseconds> repeat;     // repeating notifications
  // The first firing at or after now (due itself while it is still ahead).
  engine::UtcTime NextDue(engine::UtcTime now) const;
  // A single notification whose time has come has fired and is no longer pending.
  bool PendingAt(engine::UtcTime now) const { return repeat || due > now; }
};

class StandInLocalNotifications : public ILocalNotifications {
 public:
  StandInLocalNotifications() = default;  // in memory only
  explicit StandInLocalNotifications(std::filesystem::path file);

  void Initialize() override;
  int SendNotification(const std::string& title, const std::string& text, std::chrono::milliseconds delay,
                       const std::string& smallIcon, const std::string& largeIcon,
                       const std::string& customData) override;
  int SendRepeatingNotification(const std::string& title, const std::string& text, std::chrono::milliseconds delay,
                                std::chrono::milliseconds repeatInterval, const std::string& smallIcon,
                                const std::string& largeIcon, const std::string& customData) override;
  void CancelNotification(int id) override;

  // Scripting and inspection.
  void FailScheduling(bool fail);
  // Pending at the clock's now, by identifier.
  std::vector<ScheduledNotification> Pending() const;
  std::optional<ScheduledNotification> Find(int id) const;  // pending at now
  std::vector<int> CancelCalls() const;  // every identifier asked to cancel, in order
  int InitializeCount() const;
  int NextId() const;
  const std::filesystem::path& File() const { return file_; }

 private:
  int Schedule(ScheduledNotification n, std::chrono::milliseconds delay);
  void Load();
  bool Store(const std::vector<ScheduledNotification>& items, int nextId) const;

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  std::vector<ScheduledNotification> items_;
  std::vector<int> cancelCalls_;
  int nextId_ = 1;
  int initializeCount_ = 0;
  bool failScheduling_ = false;
};

}  // namespace sdk
