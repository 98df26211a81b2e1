// Starts the push-messaging SDK, takes the device's push token and keeps it enciphered under
// "fcm_token", so the sign-in calls can send it to the server; incoming messages are only
// logged (by sender). The SDK reports on its own threads: its check's continuation installs
// the handlers there, and the handlers hand every token and message over to the main thread,
// where the token is set for the run, announced and stored, in that order. The token itself is
// never written to the log. The run's token and its event belong to the engine in force, so a
// new run starts without them.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace sdk {
struct PushMessagingApp;
}

namespace network {

class PushMessagingController : public engine::Component {
 public:
  // The token received in this run; empty until one arrives.
  static std::string PushToken();
  // Raised on the main thread with each new token; nothing in the package listens to it.
  static engine::Event<const std::string&>& OnPushTokenReceived();

  // The stored token; nothing when none is stored or it cannot be read.
  static std::optional<std::string> GetPushToken();
  static bool HasPushToken();
  static bool SetPushToken(const std::string& token);
  static void DeletePushToken();

  // The SDK's default app, kept after a passed dependency check; null until then.
  std::shared_ptr<const sdk::PushMessagingApp> messagingApp() const;

  void OnCreate() override;
  void OnDestroy() override;

  struct Link;

 private:
  void InitPushMessaging();
  static void ReceiveToken(const std::string& token);
  std::shared_ptr<Link> link_;
};

}  // namespace network
