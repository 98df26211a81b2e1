/*
 * Plays the push SDK inside the process: scripted checks, tokens and messages go to handlers kept
 * in two lists. A check copies the scripted status, runs on the engine's pool and ends in
 * FinishCheck, which creates the app object if the status is Available, calls the continuation and
 * then counts the check as done. One mutex guards all the state but is released before any handler
 * or continuation runs, so those may call back into the object. Exceptions they throw are logged
 * and go no further.
 */
#include "sdk/push/StandInPushMessaging.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/crypto/SecureRandom.h"
#include "sdk/CurrentSlot.h"

namespace sdk {

namespace {
constinit CurrentSlot<IPushMessaging> gCurrent{[]() -> std::shared_ptr<IPushMessaging> {
  return std::make_shared<StandInPushMessaging>();
}};

// 32 random bytes as hex, like a device registration; a fixed text only when no secure random
// source answers (the stand-in must still work).
std::string NewRegistrationToken() {
  // The prefix plus two hex digits per byte gives 8 + 64 = 72 characters; a byte 0xA7 becomes
  // "a7".
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "standin:";
  if (auto bytes = engine::SecureRandomBytes(32)) {
    for (auto b : *bytes) {
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  } else {
    out += "no-random-source";
  }
  return out;
}

// Copies the shared handler pointers under the lock and calls them after releasing it, so a
// handler can add or remove handlers without deadlock. The copies keep a handler alive if it is
// removed meanwhile; a raise already under way may still call it. Handlers added during the raise
// wait for the next one.
template <typename Slots, typename Arg>
void RaiseSnapshot(std::mutex& mutex, const Slots& slots, const Arg& arg) {
  std::vector<decltype(slots.front().handler)> snapshot;
  {
    std::lock_guard lock(mutex);
    for (const auto& s : slots) snapshot.push_back(s.handler);
  }
  for (const auto& handler : snapshot) {
    // An empty function may be registered; calling it would throw.
    if (!*handler) continue;
    try {
      (*handler)(arg);
    } catch (...) {
      engine::Log::CurrentException("push-messaging handler");
    }
  }
}

// The caller must hold the mutex. An identifier that is not in the list changes nothing.
template <typename Slots>
void EraseId(Slots& slots, IPushMessaging::HandlerId id) {
  slots.erase(std::remove_if(slots.begin(), slots.end(), [id](const auto& s) { return s.id == id; }), slots.end());
}
}  // namespace

const char* PushDependencyStatusName(PushDependencyStatus status) {
  // With no default case, a compiler can warn when an enumerator is added without a name. Values
  // outside the enum fall through to "Unknown".
  switch (status) {
    case PushDependencyStatus::Available: return "Available";
    case PushDependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case PushDependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case PushDependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case PushDependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case PushDependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case PushDependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case PushDependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

std::shared_ptr<IPushMessaging> PushMessaging::Current() { return gCurrent.Get(); }

std::shared_ptr<IPushMessaging> PushMessaging::SetCurrent(std::shared_ptr<IPushMessaging> sdk) {
  return gCurrent.Swap(std::move(sdk));
}

StandInPushMessaging::StandInPushMessaging() : registrationToken_(NewRegistrationToken()) {}

// Pool tasks hold a plain pointer to this object, so it must outlive them.
StandInPushMessaging::~StandInPushMessaging() { WaitForChecks(); }

void StandInPushMessaging::SetDependencyStatus(PushDependencyStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void StandInPushMessaging::SetRegistrationToken(std::optional<std::string> token) {
  std::lock_guard lock(mutex_);
  registrationToken_ = std::move(token);
}

std::optional<std::string> StandInPushMessaging::RegistrationToken() const {
  std::lock_guard lock(mutex_);
  return registrationToken_;
}

// The token is stored first, so a handler that asks for RegistrationToken sees the new one. The
// inner scope ends the lock before RaiseSnapshot takes the same mutex.
void StandInPushMessaging::DeliverToken(const std::string& token) {
  {
    std::lock_guard lock(mutex_);
    registrationToken_ = token;
  }
  RaiseSnapshot(mutex_, tokenHandlers_, token);
}

void StandInPushMessaging::DeliverMessage(const PushMessage& message) { RaiseSnapshot(mutex_, messageHandlers_, message); }

// Must not be called from a check's continuation: that check is still counted as running, so the
// wait would never end.
void StandInPushMessaging::WaitForChecks() {
  std::unique_lock lock(mutex_);
  checksDone_.wait(lock, [this] { return checksRunning_ == 0; });
}

int StandInPushMessaging::ChecksStarted() const {
  std::lock_guard lock(mutex_);
  return checksStarted_;
}

size_t StandInPushMessaging::TokenHandlerCount() const {
  std::lock_guard lock(mutex_);
  return tokenHandlers_.size();
}

size_t StandInPushMessaging::MessageHandlerCount() const {
  std::lock_guard lock(mutex_);
  return messageHandlers_.size();
}

void StandInPushMessaging::CheckDependenciesAsync(CheckContinuation continuation) {
  PushDependencyStatus status;
  {
    std::lock_guard lock(mutex_);
    ++checksStarted_;
    ++checksRunning_;
    // The status is fixed when the check starts; a later SetDependencyStatus affects only later
    // checks.
    status = status_;
  }
  engine::Engine* engine = engine::Engine::CurrentOrNull();
  if (!engine) {
    // No engine (a tool): the check completes on the calling thread.
    FinishCheck(status, continuation);
    return;
  }
  engine->PostToPool([this, status, continuation = std::move(continuation)] { FinishCheck(status, continuation); });
}

// Called without the lock, from the pool or directly from CheckDependenciesAsync.
void StandInPushMessaging::FinishCheck(PushDependencyStatus status, const CheckContinuation& continuation) {
  if (status == PushDependencyStatus::Available) {
    std::lock_guard lock(mutex_);
    // Created before the continuation runs, so the continuation already finds DefaultApp set.
    // Later checks keep the same object, and one that reports another status does not clear it.
    if (!app_) app_ = std::make_shared<PushMessagingApp>(PushMessagingApp{"[DEFAULT]"});
  }
  try {
    if (continuation) continuation(status);
  } catch (...) {
    engine::Log::CurrentException("push-messaging dependency check continuation");
  }
  // Counted down only after the continuation has returned or thrown, so WaitForChecks covers it
  // too. Notifying under the lock keeps a waiting destructor from going on until notify_all has
  // been called.
  std::lock_guard lock(mutex_);
  --checksRunning_;
  checksDone_.notify_all();
}

std::shared_ptr<const PushMessagingApp> StandInPushMessaging::DefaultApp() const {
  std::lock_guard lock(mutex_);
  return app_;
}

IPushMessaging::HandlerId StandInPushMessaging::AddTokenReceived(TokenHandler handler) {
  auto shared = std::make_shared<TokenHandler>(std::move(handler));
  std::optional<std::string> token;
  HandlerId id;
  {
    std::lock_guard lock(mutex_);
    id = ++nextId_;
    tokenHandlers_.push_back({id, shared});
    // Before a check has passed, the handler is only stored; passing the check later does not call
    // it, and it waits for the next DeliverToken.
    if (app_) token = registrationToken_;
  }
  // Registered devices report their token to a new listener straight away.
  if (token && *shared) {
    try {
      (*shared)(*token);
    } catch (...) {
      engine::Log::CurrentException("push-messaging token handler");
    }
  }
  return id;
}

void StandInPushMessaging::RemoveTokenReceived(HandlerId id) {
  std::lock_guard lock(mutex_);
  EraseId(tokenHandlers_, id);
}

IPushMessaging::HandlerId StandInPushMessaging::AddMessageReceived(MessageHandler handler) {
  std::lock_guard lock(mutex_);
  // Both handler lists draw from one counter, so an identifier is unique across them, and 0 is
  // never given out.
  HandlerId id = ++nextId_;
  messageHandlers_.push_back({id, std::make_shared<MessageHandler>(std::move(handler))});
  return id;
}

void StandInPushMessaging::RemoveMessageReceived(HandlerId id) {
  std::lock_guard lock(mutex_);
  EraseId(messageHandlers_, id);
}

}  // namespace sdk
