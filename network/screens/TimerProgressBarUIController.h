// A card's draining bar: from full to empty over the given seconds of game time, stepped with
// the physics steps, and then one call of the callback. Starting it again restarts it with the
// new seconds and callback; the earlier callback is dropped uncalled.
#pragma once
#include <functional>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class Image;
}

namespace network {

class TimerProgressBarUIController : public engine::Component {
 public:
  float totalTime = 10;
  float remainingTime = 0;
  engine::Ref<engine::Image> progressBar;  // scene data: its fill shows the remaining part
  std::function<void()> callback;           // single use

  void StartTimer(float seconds, std::function<void()> onTimeUp);
  bool IsRunning() const { return routine_.IsRunning(); }

 private:
  engine::Routine Run();
  void SetFill(float amount);
  engine::RoutineHandle routine_;
};

}  // namespace network
