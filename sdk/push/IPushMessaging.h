// The push-messaging SDK as the package uses it: a dependency check that completes with a
// status, the default app object once the check has passed, and two events, a new
// registration token and an incoming message. The check's continuation and both events may
// run on any thread; a handler must hand over to the main thread itself.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "sdk/ScopedCurrent.h"

namespace sdk {

// Only Available lets the SDK be used.
enum class PushDependencyStatus : std::int32_t {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdateRequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};

// "Available", "UnavailableDisabled", ...; "Unknown" for any other value.
const char* PushDependencyStatusName(PushDependencyStatus status);

struct PushMessage {
  std::string from;  // the sender
  std::string messageId;
  std::map<std::string, std::string> data;
};

// The SDK's default app object.
struct PushMessagingApp {
  std::string name;
};

class IPushMessaging {
 public:
  using HandlerId = std::uint64_t;
  using CheckContinuation = std::function<void(PushDependencyStatus)>;
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage& message)>;

  virtual ~IPushMessaging() = default;
  // Checks what the SDK needs; continuation runs once, on a worker thread.
  virtual void CheckDependenciesAsync(CheckContinuation continuation) = 0;
  // Null until a check has reported Available.
  virtual std::shared_ptr<const PushMessagingApp> DefaultApp() const = 0;
  // Thread-safe; a raise that starts after a removal returns no longer calls that handler.
  virtual HandlerId AddTokenReceived(TokenHandler handler) = 0;
  virtual void RemoveTokenReceived(HandlerId id) = 0;
  virtual HandlerId AddMessageReceived(MessageHandler handler) = 0;
  virtual void RemoveMessageReceived(HandlerId id) = 0;
};

// The process's SDK: a stand-in until another is installed.
class PushMessaging {
 public:
  static std::shared_ptr<IPushMessaging> Current();
  // Installs sdk (null: a fresh stand-in) and returns the previous one.
  static std::shared_ptr<IPushMessaging> SetCurrent(std::shared_ptr<IPushMessaging> sdk);
};

// Installs an SDK for a scope and restores the previous one.
using ScopedPushMessaging = ScopedCurrent<PushMessaging>;

}  // namespace sdk
