// A stand-in for the push-messaging SDK. The dependency check runs on the engine's thread
// pool and reports the scripted status (Available unless told otherwise). Once a check has
// passed, every token handler added gets the device's registration token at once, on the
// thread that adds it, as a real SDK reports the token after registering; tests deliver new
// tokens and messages from any thread they like. Thread-safe.
#pragma once
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "sdk/push/IPushMessaging.h"

namespace sdk {

class StandInPushMessaging : public IPushMessaging {
 public:
  // The registration token is a fresh random one unless one is set.
  StandInPushMessaging();
  // Waits for the checks still on the pool, which refer to it.
  ~StandInPushMessaging() override;

  // Scripting.
  void SetDependencyStatus(PushDependencyStatus status);
  // Nothing: no token is reported on registration (as on a device that never registers).
  void SetRegistrationToken(std::optional<std::string> token);
  std::optional<std::string> RegistrationToken() const;
  // Raise the events on the calling thread, as the SDK does from its own threads.
  void DeliverToken(const std::string& token);
  void DeliverMessage(const PushMessage& message);
  // Blocks until every check started so far has run its continuation.
  void WaitForChecks();
  int ChecksStarted() const;
  size_t TokenHandlerCount() const;
  size_t MessageHandlerCount() const;

  void CheckDependenciesAsync(CheckContinuation continuation) override;
  std::shared_ptr<const PushMessagingApp> DefaultApp() const override;
  HandlerId AddTokenReceived(TokenHandler handler) override;
  void RemoveTokenReceived(HandlerId id) override;
  HandlerId AddMessageReceived(MessageHandler handler) override;
  void RemoveMessageReceived(HandlerId id) override;

 private:
  template <typename Handler>
  struct Slot {
    HandlerId id;
    std::shared_ptr<Handler> handler;
  };
  void FinishCheck(PushDependencyStatus status, const CheckContinuation& continuation);

  mutable std::mutex mutex_;
  std::condition_variable checksDone_;
  PushDependencyStatus status_ = PushDependencyStatus::Available;
  std::optional<std::string> registrationToken_;
  std::shared_ptr<const PushMessagingApp> app_;
  std::vector<Slot<TokenHandler>> tokenHandlers_;
  std::vector<Slot<MessageHandler>> messageHandlers_;
  HandlerId nextId_ = 0;
  int checksStarted_ = 0;
  int checksRunning_ = 0;
};

}  // namespace sdk
