// The engine: owns the scenes, the frame loop and its time, the per-frame hook lists,
// routines and task waits, delayed calls, the main-thread queue and the thread pool.
//
// One frame (Step):
//   main-thread queue, scene requests, input and UI systems
//   fixed steps of 0.02 s: OnFixedUpdate, then the physics step with its trigger notices, step waits
//   OnStart of new components, OnUpdate
//   routines, task waits, delayed calls
//   OnLateUpdate, after-late systems, render systems and the immediate-mode pass
//   end-of-frame waits and systems, deferred destruction
#pragma once
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/RunState.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

enum class StartupPhase { Earliest, AfterCodeLoad, BeforeSplash, BeforeFirstScene, AfterFirstScene };

enum class SystemPhase {
  FrameStart,     // before anything else in the frame
  Input,          // device events into the input system
  Ui,             // the UI event system (before the frame's updates)
  PhysicsStep,    // each fixed step, before OnFixedUpdate
  AfterFixedStep, // each fixed step, after OnFixedUpdate: the physics step and its trigger notices
  AfterUpdate,    // after OnUpdate, routines and delayed calls
  AfterLateUpdate,
  Render,
  EndOfFrame,
};
inline constexpr int kSystemPhaseCount = 9;

class InvokeHandle {
 public:
  InvokeHandle() = default;
  explicit InvokeHandle(std::uint64_t id) : id_(id) {}
  void Cancel();
  bool Pending() const;
  std::uint64_t Id() const { return id_; }

 private:
  std::uint64_t id_ = 0;
};

class ThreadPool {
 public:
  explicit ThreadPool(unsigned threads);
  ~ThreadPool();
  void Submit(std::function<void()> fn);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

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
  void AddStartupAction(StartupPhase phase, std::function<void()> action);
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
  ListenerToken AddSystem(SystemPhase phase, std::function<void()> fn);
  void RemoveSystem(SystemPhase phase, ListenerToken token);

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
  void Post(std::function<void()> fn);
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
  void PostToPool(std::function<void()> fn);

  // Delayed calls, cancellable; bound to owner's life when given.
  InvokeHandle Invoke(std::function<void()> fn, double seconds, bool realTime = false, Ref<Component> owner = {},
                      double repeatInterval = -1);
  void CancelInvoke(std::uint64_t id);
  bool InvokePending(std::uint64_t id) const;

  // Routines.
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(std::uint64_t id);
  void StopRoutinesOf(Component& owner);
  bool RoutineRunning(std::uint64_t id) const;
  std::uint64_t StartChildRoutine(std::uint64_t parentId, Routine::Handle child);
  void ScheduleTaskWait(std::coroutine_handle<> h, RoutineWait wait);
  size_t PendingTaskWaits() const { return taskWaits_.size(); }

  // Pause (window hidden or minimised), focus and quit notices.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  bool paused() const { return paused_; }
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
  struct HookList {
    std::vector<Component*> items;
    std::vector<Component*> pending;  // added during a pass; join after it
    bool iterating = false;
    bool holes = false;
  };
  struct RoutineEntry {
    std::uint64_t id = 0;
    Ref<Component> owner;
    Routine::Handle handle;
    std::uint64_t parent = 0;
    std::uint64_t suspendedFrame = 0;
    bool running = false;
    bool stop = false;
    bool finished = false;
  };
  struct TaskWait {
    std::coroutine_handle<> handle;
    RoutineWait wait;
    std::uint64_t suspendedFrame = 0;
  };
  struct InvokeEntry {
    std::uint64_t id = 0;
    std::function<void()> fn;
    double at = 0;
    double interval = -1;
    bool realTime = false;
    bool hasOwner = false;
    Ref<Component> owner;
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> obj;
    double at = 0;
  };

  void RunSystems(SystemPhase phase);
  void AddToList(int index, Component& c);
  void RemoveFromList(int index, Component& c);
  void RunList(int index, void (Component::*hook)(), const char* what);
  void CompactList(int index);
  void RunStarts();
  void FixedSteps();
  void ResumeRoutines(WaitKind only);
  bool RoutineReady(RoutineEntry& e, WaitKind only);
  void ResumeRoutine(RoutineEntry& e);
  void ResumeTaskWaits(WaitKind only);
  void RunInvokes();
  void RunDelayedDestroys();
  void RunDeferredDestroys();
  void DrainMainQueue();
  void DestroyObjectTree(GameObject* obj);
  void BroadcastAll(const std::function<void(Component&)>& fn);

  static Engine* current_;
  TimeState time_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::function<void()>> startup_[5];
  struct SystemSlot {
    ListenerToken token;
    std::function<void()> fn;
  };
  std::vector<SystemSlot> systems_[kSystemPhaseCount];
  ListenerToken nextSystemToken_ = 0;
  HookList lists_[5];  // start, update, fixed, late, immediate ui
  std::vector<RoutineEntry> routines_;
  std::vector<TaskWait> taskWaits_;
  std::vector<InvokeEntry> invokes_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Ref<GameObject>> deferredObjects_;
  std::vector<Ref<Component>> deferredComponents_;
  std::uint64_t nextRoutineId_ = 0;
  std::uint64_t nextInvokeId_ = 0;
  std::mutex queueMutex_;
  std::vector<std::function<void()>> queue_;
  std::thread::id mainThread_;
  std::unique_ptr<ThreadPool> pool_;
  struct ServiceSlot {
    std::type_index type;
    std::shared_ptr<void> ptr;
  };
  std::vector<ServiceSlot> services_;
  double smoothWindow_[10] = {};
  int smoothCount_ = 0;
  int smoothNext_ = 0;
  double fixedAccumulator_ = 0;
  bool paused_ = false;
  bool focused_ = true;
  bool quitRequested_ = false;
  bool deferHooks_ = false;
  bool shutDown_ = false;
};

}  // namespace engine
