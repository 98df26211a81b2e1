// The engine's per-frame systems (input, UI events, physics, drawing...), each registered at a
// phase of the frame and run there in the order it was added. Removal during a run is safe: the
// removed system is not called again and its slot is dropped after the run.
#pragma once
#include <functional>
#include <vector>

#include "engine/Event.h"

namespace engine {

enum class SystemPhase {
  FrameStart,     // before anything else in the frame
  Input,          // device events into the input system
  Ui,             // the UI event system (before the frame's updates)
  AfterFixedStep, // each fixed step, after OnFixedUpdate: the physics step and its trigger notices
  AfterUpdate,    // after OnUpdate, routines and delayed calls
  AfterLateUpdate,
  Render,
  EndOfFrame,
};
inline constexpr int kSystemPhaseCount = 8;

class SystemList {
 public:
  ListenerToken Add(SystemPhase phase, std::function<void()> fn);
  void Remove(SystemPhase phase, ListenerToken token);
  void Run(SystemPhase phase);

 private:
  struct Slot {
    ListenerToken token;
    std::function<void()> fn;
  };
  std::vector<Slot> phases_[kSystemPhaseCount];
  ListenerToken nextToken_ = 0;
};

}  // namespace engine
