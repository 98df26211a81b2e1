// The engine: owns the scenes and one run's frame loop. Its parts, each in its own file:
//   StartupPhases    the start-up actions Boot runs
//   FrameTime        the frame's time and the fixed steps it owes
//   MainThreadQueue  work posted to the main thread
//   SystemList       the engine systems at their phases
//   HookScheduler    the per-frame hook lists, in hierarchy order
//   WaitScheduler    routines, task waits and delayed calls
//   DestroyQueue     deferred and delayed destruction
//   ThreadPool       the worker threads
//
// One frame (Step), in this order:
//   time; frame pollers, FrameStart systems; the main-thread queue; scene requests; Input and Ui systems
//   each fixed step of 0.02 s the frame owes: OnFixedUpdate, AfterFixedStep systems (the physics
//     step and its trigger notices), then routines and tasks waiting for a fixed step
//   OnStart of components enabled since the last frame, then OnUpdate
//   routines and tasks waiting for this frame (next frame, seconds, WaitUntil, a child routine)
//   delayed calls; delayed destructions that came due; AfterUpdate systems
//   OnLateUpdate, AfterLateUpdate systems, Render systems, OnImmediateUi
//   routines and tasks waiting for the end of the frame; EndOfFrame systems; deferred destruction
// The hook lists each run in hierarchy order (see HookScheduler.h).
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/DestroyQueue.h"
#include "engine/Event.h"
#include "engine/FrameTime.h"
#include "engine/GameObject.h"
#include "engine/HookScheduler.h"
#include "engine/MainThreadQueue.h"
#include "engine/Routine.h"
#include "engine/RunState.h"
#include "engine/Scene.h"
#include "engine/StartupPhases.h"
#include "engine/SystemList.h"
#include "engine/ThreadPool.h"
#include "engine/Time.h"
#include "engine/WaitScheduler.h"

namespace engine {

// Its first base holds the run's state (engine/RunState.h), so that state outlives the scenes.
class Engine : private RunStates {
 public:
  struct Options {
    bool headless = true;
    double headlessDelta = 1.0 / 60.0;
    unsigned poolThreads = 2;
  };
  Engine();
  explicit Engine(Options options);
  virtual ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  // Start-up phases, filled by explicit registration calls from main().
  void AddStartupAction(StartupPhase phase, std::function<void()> action) { startup_.Add(phase, std::move(action)); }
  // Runs the start-up phases and builds the first scene (its loaded notice included).
  bool Boot(const std::string& firstScene);

  // One frame with the given unscaled delta (seconds).
  void Step(double unscaledDelta);
  // One frame with the headless delta.
  void Step() { Step(options_.headlessDelta); }
  void StepFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Step();
  }

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  SceneManager& scenes() { return *scenes_; }
  bool headless() const { return options_.headless; }

  // Work the current run does at the start of each of its frames (its HTTP client's poll).
  static void AddFramePoller(std::function<void()> fn);

  // Per-frame systems run at a phase; returns a token for RemoveSystem.
  ListenerToken AddSystem(SystemPhase phase, std::function<void()> fn) { return systems_.Add(phase, std::move(fn)); }
  void RemoveSystem(SystemPhase phase, ListenerToken token) { systems_.Remove(phase, token); }

  // Engine-wide services (tweens, input, the UI event system, audio): one of each type, made
  // on first use, destroyed with the engine after its scenes, newest first.
  template <typename T>
  T& Service() {
    if (T* found = FindService<T>()) return *found;
    auto made = std::make_shared<T>();
    T* raw = made.get();
    services_.push_back({std::type_index(typeid(T)), std::move(made)});
    return *raw;
  }
  template <typename T>
  T* FindService() const {
    for (const auto& s : services_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.ptr.get());
    return nullptr;
  }

  // Thread-safe: runs fn on the main thread at the start of the next frame.
  void Post(std::function<void()> fn) { mainQueue_.Post(std::move(fn)); }
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
  void PostToPool(std::function<void()> fn) { pool_->Submit(std::move(fn)); }

  // Delayed calls, cancellable; bound to owner's life when given.
  InvokeHandle Invoke(std::function<void()> fn, double seconds, bool realTime = false, Ref<Component> owner = {},
                      double repeatInterval = -1) {
    return InvokeHandle(waits_.Invoke(std::move(fn), seconds, realTime, std::move(owner), repeatInterval));
  }
  void CancelInvoke(std::uint64_t id) { waits_.CancelInvoke(id); }
  bool InvokePending(std::uint64_t id) const { return waits_.InvokePending(id); }

  // Routines.
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(std::uint64_t id) { waits_.StopRoutine(id); }
  void StopRoutinesOf(Component& owner) { waits_.StopRoutinesOf(owner); }
  bool RoutineRunning(std::uint64_t id) const { return waits_.RoutineRunning(id); }
  std::uint64_t StartChildRoutine(std::uint64_t parentId, Routine::Handle child) {
    return waits_.StartChildRoutine(parentId, child);
  }
  // A task's wait; failed (when given) is set if the wait ends in a failure (see WaitScheduler).
  void ScheduleTaskWait(std::coroutine_handle<> h, RoutineWait wait, bool* failed = nullptr) {
    waits_.ScheduleTaskWait(h, std::move(wait), failed);
  }
  [[noreturn]] void RethrowTaskFailure(void* frame) { waits_.RethrowTaskFailure(frame); }
  size_t PendingTaskWaits() const { return waits_.PendingTaskWaits(); }

  // Pause (window hidden or minimised), focus and quit notices.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  bool paused() const { return paused_; }
  bool focused() const { return focused_; }
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Runs OnQuit on every component, then destroys every scene with their hooks.
  void Shutdown();
  Event<> quitting;

  // Object lifecycle, used by GameObject and Component.
  void DestroyLater(GameObject* obj, double delay);
  void DestroyLater(Component* c);
  void DestroyNow(GameObject* obj);
  void DestroyNow(Component* c);
  void OnComponentAttached(Component& c);
  void ActivateComponent(Component& c);    // creation and enable hooks as the object becomes active
  void DeactivateComponent(Component& c, bool objectDeactivated);
  void Wake(SceneData& scene);
  // An object moved in the tree (reparented, a sibling move, kept across scenes): the hook
  // lists are put back in hierarchy order before their next pass.
  void HierarchyReordered() { hooks_.TreeReordered(); }
  const HookScheduler& hooks() const { return hooks_; }
  bool deferHooks() const { return deferHooks_; }
  void SetDeferHooks(bool v) { deferHooks_ = v; }
  // Calls a hook, logging an exception instead of letting it stop the frame.
  template <typename Fn>
  void SafeCall(const char* what, Fn&& fn) {
    try {
      fn();
    } catch (...) {
      Log::CurrentException(what);
    }
  }

 protected:
  Options options_;

 private:
  void FixedSteps();
  void DestroyObjectTree(GameObject* obj);
  void BroadcastAll(const std::function<void(Component&)>& fn);

  static Engine* current_;
  TimeState time_;
  FrameTime frameTime_{time_};
  std::unique_ptr<SceneManager> scenes_;
  StartupPhases startup_;
  SystemList systems_;
  HookScheduler hooks_{*scenes_};
  WaitScheduler waits_{time_};
  DestroyQueue destroys_;
  MainThreadQueue mainQueue_;
  std::thread::id mainThread_;
  std::unique_ptr<ThreadPool> pool_;
  struct ServiceSlot {
    std::type_index type;
    std::shared_ptr<void> ptr;
  };
  std::vector<ServiceSlot> services_;
  bool paused_ = false;
  bool focused_ = true;
  bool quitRequested_ = false;
  bool deferHooks_ = false;
  bool shutDown_ = false;
};

}  // namespace engine
