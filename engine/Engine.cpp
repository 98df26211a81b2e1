/*
 * Drives one run of the engine: construction makes it the current one, Boot runs the start-up
 * phases around the first scene load, Step advances a frame by calling the parts in a fixed order,
 * and Shutdown tears the scenes down. Hooks may change the scene while they run, so broadcasts and
 * pollers work from copies taken beforehand. The routine and invoke handles at the end find their
 * engine through the current pointer.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#include "engine/Log.h"

namespace engine {

Engine* Engine::current_ = nullptr;

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options)
    : options_(options), scenes_(std::make_unique<SceneManager>()), mainThread_(std::this_thread::get_id()) {
  assert(current_ == nullptr && "one engine at a time");
  current_ = this;
  pool_ = std::make_unique<ThreadPool>(options_.poolThreads);
}

Engine::~Engine() {
  Shutdown();
  while (!services_.empty()) {
    // The pointer is moved out and its slot removed before the service dies at the end of the
    // iteration, so a destructor that looks up services sees a consistent list without itself in
    // it.
    std::shared_ptr<void> doomed = std::move(services_.back().ptr);
    services_.pop_back();
  }
  // Work still on the pool finishes first; its resumptions land in the queue and die with it.
  pool_.reset();
  mainQueue_.Clear();
  waits_.DestroyTaskWaits();
  // Cleared last, because destructors run above may still ask for the current engine.
  current_ = nullptr;
}

Engine& Engine::Current() {
  assert(current_ && "no engine");
  return *current_;
}

Engine* Engine::CurrentOrNull() { return current_; }

// The last phase runs even when the scene failed to load; the return value is what tells the
// caller.
bool Engine::Boot(const std::string& firstScene) {
  startup_.Run(StartupPhase::Earliest);
  startup_.Run(StartupPhase::AfterCodeLoad);
  startup_.Run(StartupPhase::BeforeSplash);
  startup_.Run(StartupPhase::BeforeFirstScene);
  Scene s = scenes_->LoadSceneNow(firstScene, LoadSceneMode::Single);
  startup_.Run(StartupPhase::AfterFirstScene);
  return s.IsValid();
}

namespace {
struct FramePollerRun {
  std::mutex mutex;
  std::vector<std::function<void()>> pollers;
};
}  // namespace

void Engine::AddFramePoller(std::function<void()> fn) {
  auto& run = RunState<FramePollerRun>();
  std::lock_guard lock(run.mutex);
  run.pollers.push_back(std::move(fn));
}

// ---------------------------------------------------------------- the frame

void Engine::Step(double unscaledDelta) {
  if (shutDown_) return;
  frameTime_.BeginFrame(unscaledDelta);

  std::vector<std::function<void()>> pollers;
  if (auto* run = FindRunState<FramePollerRun>()) {
    std::lock_guard lock(run->mutex);
    // Copied under the lock but called outside it: a poller that adds another would otherwise lock
    // the same non-recursive mutex twice. The new one first runs in the next frame.
    pollers = run->pollers;
  }
  for (auto& fn : pollers) SafeCall("frame poller", fn);
  systems_.Run(SystemPhase::FrameStart);
  mainQueue_.Drain();
  scenes_->ProcessRequests();
  systems_.Run(SystemPhase::Input);
  systems_.Run(SystemPhase::Ui);

  FixedSteps();

  hooks_.RunStarts();
  hooks_.Run(HookScheduler::kUpdate);
  waits_.ResumeWaits(WaitKind::None);
  waits_.RunInvokes();
  // Comes before RunDeferred at the end of the frame, so an object due now is destroyed in this
  // same frame.
  destroys_.RunDue(*this, time_.time);
  systems_.Run(SystemPhase::AfterUpdate);

  hooks_.Run(HookScheduler::kLateUpdate);
  systems_.Run(SystemPhase::AfterLateUpdate);
  systems_.Run(SystemPhase::Render);
  hooks_.Run(HookScheduler::kImmediateUi);

  waits_.ResumeWaits(WaitKind::EndOfFrame);
  systems_.Run(SystemPhase::EndOfFrame);
  destroys_.RunDeferred(*this);
}

// A frame may owe no step or several. Each one runs completely, including the routines waiting for
// it, before the next begins.
void Engine::FixedSteps() {
  while (frameTime_.BeginFixedStep()) {
    hooks_.Run(HookScheduler::kFixedUpdate);
    systems_.Run(SystemPhase::AfterFixedStep);
    frameTime_.EndFixedStep();
    waits_.ResumeWaits(WaitKind::FixedStep);
  }
}

// Gathers weak references first and calls afterwards, since a hook may destroy components or
// change the scenes being walked. A component destroyed by an earlier call is skipped, and one
// created during the broadcast isn't called. The persistent scene's data is collected separately
// from the loaded scenes.
void Engine::BroadcastAll(const std::function<void(Component&)>& fn) {
  std::vector<Ref<Component>> all;
  auto collect = [&](SceneData* s) {
    for (GameObject* root : s->roots)
      root->VisitPreOrder(false, [&](GameObject& go) {
        for (auto& c : go.components_)
          if (c->enableRan_) all.emplace_back(c.get());
        return true;
      });
  };
  for (const Scene& s : scenes_->LoadedScenes()) collect(s.Data());
  collect(scenes_->PersistentData());
  for (auto& ref : all)
    if (Component* c = ref.Get()) fn(*c);
}

void Engine::SetPaused(bool paused) {
  if (paused_ == paused) return;
  // Stored before the broadcast so hooks that ask paused() get the new state. Repeating the
  // current state sends no notice.
  paused_ = paused;
  BroadcastAll([&](Component& c) { SafeCall("OnPause", [&] { c.OnPause(paused); }); });
}

void Engine::SetFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  BroadcastAll([&](Component& c) { SafeCall("OnFocus", [&] { c.OnFocus(focused); }); });
}

// Listeners and OnQuit run while the scenes still exist. Destroying the scenes can queue further
// destruction, so the queue is emptied next, and only then are the remaining waits stopped. Once
// it is done, Step does nothing and the destructor's own call returns at once.
void Engine::Shutdown() {
  if (shutDown_) return;
  quitRequested_ = true;
  quitting.Raise();
  BroadcastAll([&](Component& c) { SafeCall("OnQuit", [&] { c.OnQuit(); }); });
  scenes_->DestroyAll();
  destroys_.RunDeferred(*this);
  waits_.StopAll();
  shutDown_ = true;
}

// ---------------------------------------------------------------- handles and glue for Routine.h / Task.h

void InvokeHandle::Cancel() {
  // A handle can outlive the engine, in which case there is nothing left to cancel.
  if (Engine* e = Engine::CurrentOrNull()) e->CancelInvoke(id_);
}

bool InvokeHandle::Pending() const {
  Engine* e = Engine::CurrentOrNull();
  return e && e->InvokePending(id_);
}

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  GameObject* go = owner.gameObject();
  // An object already marked for destruction is refused too, even while still active. The caller
  // gets an empty handle, which reports that it isn't running.
  if (!go || !go->activeInHierarchy() || go->destroyPending_) {
    Log::Error("Routine couldn't be started: the object '" + (go ? go->name.str() : std::string("?")) + "' is inactive");
    return {};
  }
  // Release hands the coroutine over to the scheduler, so the local Routine no longer owns it.
  return RoutineHandle(waits_.StartRoutine(owner, routine.Release()));
}

// Runs when one routine awaits another. Returning false resumes the parent immediately; returning
// true leaves it suspended, with the child's id recorded in its promise as what it waits for.
bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  Engine& engine = Engine::Current();
  std::uint64_t parentId = parent.promise().id;
  std::uint64_t child = engine.StartChildRoutine(parentId, Release());
  if (child == 0) return false;  // finished at once: the parent goes on
  RoutineWait w;
  w.kind = WaitKind::Child;
  w.child = child;
  parent.promise().wait = std::move(w);
  return true;
}

bool RoutineHandle::IsRunning() const {
  Engine* e = Engine::CurrentOrNull();
  return e && id_ != 0 && e->RoutineRunning(id_);
}

namespace detail {
void ScheduleTaskWait(std::coroutine_handle<> h, RoutineWait wait, bool* failed) {
  Engine::Current().ScheduleTaskWait(h, std::move(wait), failed);
}
void RethrowWaitFailure(void* frame) { Engine::Current().RethrowTaskFailure(frame); }
std::uint64_t CurrentFrame() { return Engine::Current().time().frameCount; }
std::uint64_t CurrentFixedStep() { return Engine::Current().time().fixedStepCount; }
double CurrentTime() { return Engine::Current().time().time; }
double CurrentRealTime() { return Engine::Current().time().unscaledTime; }
}  // namespace detail

}  // namespace engine
