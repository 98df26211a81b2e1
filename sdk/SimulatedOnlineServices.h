// A deterministic stand-in for the online services, scriptable from tests: each initialisation
// and sign-in takes the next queued outcome (succeed, throw, or stay initialising), after a delay
// in frames, and every call is logged.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "sdk/IOnlineServices.h"

namespace sdk {

enum class ServicesOutcome { Succeed, Throw, StayInitializing };

class SimulatedOnlineServices : public IOnlineServices {
 public:
  // Outcomes used once each, in order; with none queued a call succeeds.
  void QueueInitialize(ServicesOutcome outcome) { initOutcomes_.push_back(outcome); }
  void QueueSignIn(ServicesOutcome outcome) { signInOutcomes_.push_back(outcome); }
  void SetDelayFrames(int frames) { delayFrames_ = frames; }
  void SetSignedIn(bool signedIn) { signedIn_ = signedIn; }
  // Finishes an initialisation that was left running elsewhere.
  void SetState(ServicesInitializationState state) { state_ = state; }
  const std::vector<std::string>& Calls() const { return calls_; }

  ServicesInitializationState State() const override { return state_; }
  engine::Task<> InitializeAsync() override;
  bool IsSignedIn() const override { return signedIn_; }
  engine::Task<> SignInAnonymouslyAsync() override;

 private:
  static ServicesOutcome Next(std::deque<ServicesOutcome>& queue);
  ServicesInitializationState state_ = ServicesInitializationState::Uninitialized;
  std::deque<ServicesOutcome> initOutcomes_;
  std::deque<ServicesOutcome> signInOutcomes_;
  std::vector<std::string> calls_;
  int delayFrames_ = 0;
  bool signedIn_ = false;
};

}  // namespace sdk
