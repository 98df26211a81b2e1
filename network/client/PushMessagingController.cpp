/*
 * Connects the push SDK's threads to the engine's main thread through one shared link object.
 * Creation builds the link and starts the dependency check; the check's continuation fetches the
 * default app and installs two handlers, and these post their work through the link. Destruction
 * clears the link's engine pointer, after which late tokens and messages are dropped. The static
 * token functions need no controller: they work on the run's state and on the encrypted store.
 */
#include "network/client/PushMessagingController.h"

#include <mutex>

#include "engine/RunState.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "sdk/push/IPushMessaging.h"

namespace network {

namespace {
// The run's push state, one per engine.
struct PushRunState {
  std::string pushToken;
  engine::Event<const std::string&> onPushTokenReceived;
};
PushRunState& RunState() { return engine::RunState<PushRunState>(); }
}  // namespace

// What the SDK's threads share with the main thread: the engine to post to (gone once the
// controller is destroyed), the SDK, its app and the installed handlers.
struct PushMessagingController::Link {
  // Guards engine, app and the two handler ids. sdk is set before the check starts and only read
  // afterwards, so it is used without the lock.
  std::mutex mutex;
  engine::Engine* engine = nullptr;
  std::shared_ptr<sdk::IPushMessaging> sdk;
  std::shared_ptr<const sdk::PushMessagingApp> app;
  sdk::IPushMessaging::HandlerId tokenHandler = 0;
  sdk::IPushMessaging::HandlerId messageHandler = 0;

  // Posts while holding the lock, so OnDestroy cannot clear the engine between the test and the
  // call. Without an engine the work is dropped.
  void PostToMain(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    if (engine) engine->Post(std::move(fn));
  }
};

std::string PushMessagingController::PushToken() { return RunState().pushToken; }

engine::Event<const std::string&>& PushMessagingController::OnPushTokenReceived() {
  return RunState().onPushTokenReceived;
}

std::optional<std::string> PushMessagingController::GetPushToken() {
  if (!EncryptedSave::hasKey(EncryptedSaveKeys::FcmToken)) return std::nullopt;
  return EncryptedSave::secureFetch<std::optional<std::string>>(EncryptedSaveKeys::FcmToken, std::nullopt);
}

bool PushMessagingController::HasPushToken() { return EncryptedSave::hasKey(EncryptedSaveKeys::FcmToken); }

bool PushMessagingController::SetPushToken(const std::string& token) {
  return EncryptedSave::secureSave(EncryptedSaveKeys::FcmToken, token);
}

void PushMessagingController::DeletePushToken() { EncryptedSave::deleteKey(EncryptedSaveKeys::FcmToken); }

std::shared_ptr<const sdk::PushMessagingApp> PushMessagingController::messagingApp() const {
  if (!link_) return nullptr;
  std::lock_guard lock(link_->mutex);
  return link_->app;
}

void PushMessagingController::OnCreate() { InitPushMessaging(); }

void PushMessagingController::InitPushMessaging() {
  link_ = std::make_shared<Link>();
  link_->engine = &engine::Engine::Current();
  link_->sdk = sdk::PushMessaging::Current();
  // The callbacks capture a weak reference, so an SDK that holds on to them does not keep the link
  // alive.
  std::weak_ptr<Link> weak = link_;
  link_->sdk->CheckDependenciesAsync([weak](sdk::PushDependencyStatus status) {
    // On the SDK's worker thread.
    std::shared_ptr<Link> link = weak.lock();
    if (!link) return;
    if (status != sdk::PushDependencyStatus::Available) {
      engine::Log::Error(std::string("Could not resolve all push-messaging dependencies: ") +
                         sdk::PushDependencyStatusName(status));
      return;
    }
    {
      std::lock_guard lock(link->mutex);
      if (!link->engine) return;  // the controller went meanwhile
      link->app = link->sdk->DefaultApp();
    }
    // Added outside the lock: the SDK may report a token from inside the call.
    auto token = link->sdk->AddTokenReceived([weak](const std::string& t) {
      if (auto l = weak.lock()) l->PostToMain([t] { ReceiveToken(t); });
    });
    auto message = link->sdk->AddMessageReceived([weak](const sdk::PushMessage& m) {
      if (auto l = weak.lock())
        l->PostToMain([from = m.from] { engine::Log::Info("Received a new message from: " + from); });
    });
    // OnDestroy may have run while the handlers were being added, when both ids were still 0 and
    // it had nothing to remove. Reading engine in the same locked step that stores the ids settles
    // who removes them: OnDestroy if it comes later, this thread if it came first.
    bool closed;
    {
      std::lock_guard lock(link->mutex);
      closed = link->engine == nullptr;
      link->tokenHandler = token;
      link->messageHandler = message;
    }
    if (closed) {
      link->sdk->RemoveTokenReceived(token);
      link->sdk->RemoveMessageReceived(message);
    }
  });
}

// Listeners run before the token is stored: during the event PushToken() already gives the new
// token, while GetPushToken() still reads the earlier one.
void PushMessagingController::ReceiveToken(const std::string& token) {
  PushRunState& state = RunState();
  state.pushToken = token;
  state.onPushTokenReceived.Raise(token);
  SetPushToken(token);
}

void PushMessagingController::OnDestroy() {
  if (!link_) return;
  sdk::IPushMessaging::HandlerId token, message;
  {
    std::lock_guard lock(link_->mutex);
    link_->engine = nullptr;
    // Id 0 stands for "not installed", so a repeated call removes nothing. The removal itself
    // happens outside the lock, since a running handler may be waiting for that lock in
    // PostToMain.
    token = std::exchange(link_->tokenHandler, 0);
    message = std::exchange(link_->messageHandler, 0);
  }
  if (token) link_->sdk->RemoveTokenReceived(token);
  if (message) link_->sdk->RemoveMessageReceived(message);
}

}  // namespace network
