/*
 * Plays scripted outcomes over the engine's frames. A call logs itself and takes its outcome
 * before it waits, so the order of the calls, not of their completion, decides who gets which
 * outcome. The result then shows in the state or as an exception.
 */
#include "sdk/SimulatedOnlineServices.h"

#include <stdexcept>

#include "sdk/CurrentSlot.h"

namespace sdk {

namespace {
constinit CurrentSlot<IOnlineServices> gCurrent{[]() -> std::shared_ptr<IOnlineServices> {
  return std::make_shared<SimulatedOnlineServices>();
}};
}  // namespace

std::shared_ptr<IOnlineServices> OnlineServices::Current() { return gCurrent.Get(); }

std::shared_ptr<IOnlineServices> OnlineServices::SetCurrent(std::shared_ptr<IOnlineServices> services) {
  return gCurrent.Swap(std::move(services));
}

ServicesOutcome SimulatedOnlineServices::Next(std::deque<ServicesOutcome>& queue) {
  if (queue.empty()) return ServicesOutcome::Succeed;
  ServicesOutcome o = queue.front();
  queue.pop_front();
  return o;
}

engine::Task<> SimulatedOnlineServices::InitializeAsync() {
  calls_.push_back("Initialize");
  ServicesOutcome outcome = Next(initOutcomes_);
  // Set before the wait, so a caller polling State during the delay sees Initializing.
  state_ = ServicesInitializationState::Initializing;
  for (int i = 0; i < delayFrames_; ++i) co_await engine::NextFrame();
  switch (outcome) {
    case ServicesOutcome::Succeed: state_ = ServicesInitializationState::Initialized; break;
    case ServicesOutcome::Throw:
      state_ = ServicesInitializationState::Uninitialized;
      throw std::runtime_error("online services: initialisation failed");
    // The task completes while State still says Initializing; SetState can move it on later.
    case ServicesOutcome::StayInitializing: break;
  }
}

engine::Task<> SimulatedOnlineServices::SignInAnonymouslyAsync() {
  calls_.push_back("SignInAnonymously");
  ServicesOutcome outcome = Next(signInOutcomes_);
  for (int i = 0; i < delayFrames_; ++i) co_await engine::NextFrame();
  if (outcome == ServicesOutcome::Throw) throw std::runtime_error("online services: anonymous sign-in failed");
  // StayInitializing ends the task without an exception and leaves IsSignedIn as it was.
  if (outcome == ServicesOutcome::Succeed) signedIn_ = true;
}

}  // namespace sdk
