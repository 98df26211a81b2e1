// The platform's local-notification service as the package uses it: initialisation (which
// keeps what is pending), a single or a repeating notification after a delay, each answered
// with its identifier or -1 when it could not be scheduled, and cancelling by identifier.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "sdk/ScopedCurrent.h"

namespace sdk {

class ILocalNotifications {
 public:
  static constexpr int kFailed = -1;

  virtual ~ILocalNotifications() = default;
  virtual void Initialize() = 0;
  virtual int SendNotification(const std::string& title, const std::string& text, std::chrono::milliseconds delay,
                               const std::string& smallIcon, const std::string& largeIcon,
                               const std::string& customData) = 0;
  virtual int SendRepeatingNotification(const std::string& title, const std::string& text,
                                        std::chrono::milliseconds delay, std::chrono::milliseconds repeatInterval,
                                        const std::string& smallIcon, const std::string& largeIcon,
                                        const std::string& customData) = 0;
  // An identifier that names nothing pending is ignored.
  virtual void CancelNotification(int id) = 0;
};

// The process's service: by default a stand-in kept in "local-notifications.json" in the data
// directory the stores were opened in (in memory only when none was), made on first use.
class LocalNotifications {
 public:
  static std::shared_ptr<ILocalNotifications> Current();
  // Installs service (null: a fresh default) and returns the previous one.
  static std::shared_ptr<ILocalNotifications> SetCurrent(std::shared_ptr<ILocalNotifications> service);
  static constexpr const char* kFileName = "local-notifications.json";
};

using ScopedLocalNotifications = ScopedCurrent<LocalNotifications>;

}  // namespace sdk
