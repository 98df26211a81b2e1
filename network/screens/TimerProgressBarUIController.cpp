/*
 * Counts time down in a coroutine, shows the share left as an image's fill and then hands over to
 * a callback.
 */
#include "network/screens/TimerProgressBarUIController.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"

namespace network {

void TimerProgressBarUIController::StartTimer(float seconds, std::function<void()> onTimeUp) {
  totalTime = seconds;
  callback = std::move(onTimeUp);
  // Two routines at once would both subtract from remainingTime.
  if (routine_.IsRunning()) StopRoutine(routine_);
  routine_ = StartRoutine(Run());
}

void TimerProgressBarUIController::SetFill(float amount) {
  if (engine::Image* bar = progressBar.Get()) bar->SetFillAmount(amount);
}

engine::Routine TimerProgressBarUIController::Run() {
  engine::Log::Info("Timer started");
  remainingTime = totalTime;
  SetFill(1);
  while (remainingTime > 0) {
    co_await engine::NextFixedStep();
    remainingTime -= engine::Time::fixedDeltaTime();
    SetFill(totalTime > 0 ? remainingTime / totalTime : 0);
  }
  // The member is emptied before the call, so a new callback stored during it is kept. A time of
  // zero or less gets here without waiting.
  if (auto done = std::exchange(callback, nullptr)) done();
}

}  // namespace network
