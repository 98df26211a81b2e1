/*
 * Walks the packets in order, forwarding each one's progress texts to the global progress event,
 * then raises allPacketLoaded. An empty list takes a shorter path with its own text but ends in
 * the same signal.
 */
#include "core/QelvPacketLoader.h"

#include "core/QelvLog.h"
#include "core/ThreadPoolHop.h"
#include "engine/Log.h"

namespace core {

void QelvPacketLoader::LoadPacket() {
  engine::Log::Info("Start Loaded Pack");
  Loader();
}

void QelvPacketLoader::Loader() {
  UpdateState(kCheckingUpdates);
  // The loader must be owned by a shared_ptr, or shared_from_this throws; the routine's copy keeps
  // it alive across the waits.
  LoadingRoutine(shared_from_this()).Forget();
}

void QelvPacketLoader::UpdateState(const std::string& state) { handleGlobalProgressState.Raise(state); }

void QelvPacketLoader::UserFeedback() {
  if (!enabledFeedback) return;
  try {
    engine::Haptics::Play(hapticTypes);
  } catch (const std::exception& e) {
    QelvLog::Log("Qelv Haptic Problem", e.what());
  }
}

engine::Task<> QelvPacketLoader::LoadingRoutine(std::shared_ptr<QelvPacketLoader> self) {
  co_await ThreadPoolHop();
  // Dividing by 1000.0 keeps the fraction: 100 ms gives 0.1 s, where integer division would give
  // 0.
  co_await engine::Tasks::Delay(self->timeDelayMs / 1000.0);
  if (!self->packets.empty()) {
    // The walk spans the packets' waits, so the vector must not change until it ends.
    for (const std::shared_ptr<QelvPacket>& packet : self->packets) {
      if (!packet) continue;
      // A packet without a progress receiver loads silently. Only this loader's own listener
      // comes off again; other receivers of the packet stay.
      std::shared_ptr<QelvEventHandleString> progress = packet->handleProgress;
      engine::ListenerToken token = 0;
      if (progress) {
        // Weak, since the loader owns the packet and a strong capture in the packet's event would
        // form a cycle.
        std::weak_ptr<QelvPacketLoader> weak = self;
        token = progress->Add([weak](const std::string& text) {
          if (auto loader = weak.lock()) loader->UpdateState(text);
        });
      }
      std::exception_ptr failure;
      try {
        co_await packet->Load();
      } catch (...) {
        failure = std::current_exception();
      }
      if (progress) progress->Remove(token);
      // Rethrown only after the listener is off; it ends the routine, so later packets stay
      // unloaded and allPacketLoaded is not raised.
      if (failure) std::rethrow_exception(failure);
    }
    self->UserFeedback();
    self->UpdateState(kLoadingComplete);
    co_await engine::Tasks::Delay(self->timeDelayMs / 1000.0);
    self->allPacketLoaded.Raise();
  } else {
    self->UpdateState(kClientUpToDate);
    self->UserFeedback();
    co_await engine::Tasks::Delay(self->timeDelayMs / 1000.0);
    self->allPacketLoaded.Raise();
  }
}

}  // namespace core
