#include "engine/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/Log.h"

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {
constexpr int kStartList = 0, kUpdateList = 1, kFixedList = 2, kLateList = 3, kUiList = 4;
constexpr std::uint8_t kListBits[5] = {kHookStart, kHookUpdate, kHookFixedUpdate, kHookLateUpdate, kHookImmediateUi};
}  // namespace

// ---------------------------------------------------------------- thread pool

ThreadPool::ThreadPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i)
    threads_.emplace_back([this] {
      for (;;) {
        std::function<void()> job;
        {
          std::unique_lock lock(mutex_);
          cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
          if (queue_.empty()) return;
          job = std::move(queue_.front());
          queue_.pop_front();
        }
        try {
          job();
        } catch (...) {
          Log::CurrentException("thread pool job");
        }
      }
    });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::Submit(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  cv_.notify_one();
}

// ---------------------------------------------------------------- engine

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
    std::shared_ptr<void> doomed = std::move(services_.back().ptr);
    services_.pop_back();
  }
  // Work still on the pool finishes first; its resumptions land in the queue and die with it.
  pool_.reset();
  {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
  }
  for (auto& w : taskWaits_)
    if (w.handle) w.handle.destroy();
  taskWaits_.clear();
  current_ = nullptr;
}

Engine& Engine::Current() {
  assert(current_ && "no engine");
  return *current_;
}

Engine* Engine::CurrentOrNull() { return current_; }

void Engine::AddStartupAction(StartupPhase phase, std::function<void()> action) {
  startup_[static_cast<int>(phase)].push_back(std::move(action));
}

bool Engine::Boot(const std::string& firstScene) {
  auto runPhase = [this](StartupPhase p) {
    for (auto& fn : startup_[static_cast<int>(p)]) SafeCall("start-up action", fn);
  };
  runPhase(StartupPhase::Earliest);
  runPhase(StartupPhase::AfterCodeLoad);
  runPhase(StartupPhase::BeforeSplash);
  runPhase(StartupPhase::BeforeFirstScene);
  Scene s = scenes_->LoadSceneNow(firstScene, LoadSceneMode::Single);
  runPhase(StartupPhase::AfterFirstScene);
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

ListenerToken Engine::AddSystem(SystemPhase phase, std::function<void()> fn) {
  ListenerToken t = ++nextSystemToken_;
  systems_[static_cast<int>(phase)].push_back({t, std::move(fn)});
  return t;
}

void Engine::RemoveSystem(SystemPhase phase, ListenerToken token) {
  auto& v = systems_[static_cast<int>(phase)];
  for (auto& s : v)
    if (s.token == token) s.fn = nullptr;
}

void Engine::RunSystems(SystemPhase phase) {
  auto& v = systems_[static_cast<int>(phase)];
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].fn) continue;
    auto fn = v[i].fn;
    SafeCall("engine system", fn);
  }
  v.erase(std::remove_if(v.begin(), v.end(), [](auto& s) { return !s.fn; }), v.end());
}

void Engine::Post(std::function<void()> fn) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(std::move(fn));
}

void Engine::PostToPool(std::function<void()> fn) { pool_->Submit(std::move(fn)); }

void Engine::DrainMainQueue() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(queueMutex_);
    batch.swap(queue_);
  }
  for (auto& fn : batch) SafeCall("main-thread action", fn);
}

void Engine::Step(double unscaledDelta) {
  if (shutDown_) return;
  TimeState& t = time_;
  if (unscaledDelta < 0) unscaledDelta = 0;
  ++t.frameCount;
  t.unscaledDeltaTime = unscaledDelta;
  t.unscaledTime += unscaledDelta;
  double scaledDelta = std::min(unscaledDelta, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = scaledDelta;
  t.time += scaledDelta;
  smoothWindow_[smoothNext_] = scaledDelta;
  smoothNext_ = (smoothNext_ + 1) % 10;
  smoothCount_ = std::min(smoothCount_ + 1, 10);
  double sum = 0;
  for (int i = 0; i < smoothCount_; ++i) sum += smoothWindow_[i];
  t.smoothDeltaTime = sum / smoothCount_;

  std::vector<std::function<void()>> pollers;
  if (auto* run = FindRunState<FramePollerRun>()) {
    std::lock_guard lock(run->mutex);
    pollers = run->pollers;
  }
  for (auto& fn : pollers) SafeCall("frame poller", fn);
  RunSystems(SystemPhase::FrameStart);
  DrainMainQueue();
  scenes_->ProcessRequests();
  RunSystems(SystemPhase::Input);
  RunSystems(SystemPhase::Ui);

  fixedAccumulator_ += scaledDelta;
  FixedSteps();

  RunStarts();
  RunList(kUpdateList, &Component::OnUpdate, "OnUpdate");
  ResumeRoutines(WaitKind::None);
  ResumeTaskWaits(WaitKind::None);
  RunInvokes();
  RunDelayedDestroys();
  RunSystems(SystemPhase::AfterUpdate);

  RunList(kLateList, &Component::OnLateUpdate, "OnLateUpdate");
  RunSystems(SystemPhase::AfterLateUpdate);
  RunSystems(SystemPhase::Render);
  RunList(kUiList, &Component::OnImmediateUi, "OnImmediateUi");

  ResumeRoutines(WaitKind::EndOfFrame);
  ResumeTaskWaits(WaitKind::EndOfFrame);
  RunSystems(SystemPhase::EndOfFrame);
  RunDeferredDestroys();
}

void Engine::FixedSteps() {
  TimeState& t = time_;
  // Guards against float drift leaving a step just short.
  const double eps = 1e-9;
  while (fixedAccumulator_ + eps >= t.fixedDeltaTime) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    t.inFixedStep = true;
    t.fixedTime += t.fixedDeltaTime;
    ++t.fixedStepCount;
    RunSystems(SystemPhase::PhysicsStep);
    RunList(kFixedList, &Component::OnFixedUpdate, "OnFixedUpdate");
    RunSystems(SystemPhase::AfterFixedStep);
    t.inFixedStep = false;
    ResumeRoutines(WaitKind::FixedStep);
    ResumeTaskWaits(WaitKind::FixedStep);
  }
}

// ---------------------------------------------------------------- hook lists

void Engine::AddToList(int index, Component& c) {
  HookList& l = lists_[index];
  if (c.ListIndex(index) != -1) return;
  if (l.iterating) {
    c.SetListIndex(index, -2);  // pending
    l.pending.push_back(&c);
  } else {
    c.SetListIndex(index, static_cast<std::int32_t>(l.items.size()));
    l.items.push_back(&c);
  }
}

void Engine::RemoveFromList(int index, Component& c) {
  HookList& l = lists_[index];
  std::int32_t i = c.ListIndex(index);
  if (i == -1) return;
  if (i == -2) {
    l.pending.erase(std::remove(l.pending.begin(), l.pending.end(), &c), l.pending.end());
  } else {
    l.items[static_cast<size_t>(i)] = nullptr;
    l.holes = true;
  }
  c.SetListIndex(index, -1);
  if (!l.iterating) CompactList(index);
}

void Engine::CompactList(int index) {
  HookList& l = lists_[index];
  if (l.holes) {
    size_t w = 0;
    for (size_t r = 0; r < l.items.size(); ++r)
      if (Component* c = l.items[r]) {
        c->SetListIndex(index, static_cast<std::int32_t>(w));
        l.items[w++] = c;
      }
    l.items.resize(w);
    l.holes = false;
  }
  for (Component* c : l.pending) {
    c->SetListIndex(index, static_cast<std::int32_t>(l.items.size()));
    l.items.push_back(c);
  }
  l.pending.clear();
}

void Engine::RunList(int index, void (Component::*hook)(), const char* what) {
  HookList& l = lists_[index];
  if (l.items.empty() && l.pending.empty()) return;
  l.iterating = true;
  const size_t n = l.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = l.items[i];
    if (!c) continue;
    try {
      (c->*hook)();
    } catch (...) {
      Log::CurrentException(what);
    }
  }
  l.iterating = false;
  CompactList(index);
}

void Engine::RunStarts() {
  HookList& l = lists_[kStartList];
  if (l.items.empty()) {
    CompactList(kStartList);
    if (l.items.empty()) return;
  }
  std::vector<Component*> batch;
  batch.swap(l.items);
  for (Component* c : batch)
    if (c) c->SetListIndex(kStartList, -1);
  l.holes = false;
  for (Component* c : batch) {
    if (!c) continue;
    Ref<Component> alive(c);
    if (c->started_ || !c->enableRan_) continue;
    c->started_ = true;
    try {
      c->OnStart();
    } catch (...) {
      Log::CurrentException("OnStart");
    }
    if (!alive) continue;
  }
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnComponentAttached(Component& c) {
  GameObject* go = c.gameObject();
  if (!go->woken_ || !go->activeInHierarchy() || go->destroyPending_) return;
  ActivateComponent(c);
}

void Engine::ActivateComponent(Component& c) {
  if (c.destroyPending_) return;
  GameObject* go = c.gameObject();
  Ref<Component> alive(&c);
  if (!c.created_) {
    c.created_ = true;
    SafeCall("OnCreate", [&] { c.OnCreate(); });
    if (!alive) return;
  }
  if (!c.enabled_ || c.enableRan_ || !go->activeInHierarchy() || c.destroyPending_) return;
  c.enableRan_ = true;
  for (int i = 1; i < 5; ++i)
    if (c.hookMask_ & kListBits[i]) AddToList(i, c);
  if ((c.hookMask_ & kHookStart) && !c.started_) AddToList(kStartList, c);
  SafeCall("OnEnable", [&] { c.OnEnable(); });
}

void Engine::DeactivateComponent(Component& c, bool objectDeactivated) {
  if (objectDeactivated && c.routineCount_ > 0) StopRoutinesOf(c);
  if (!c.enableRan_) return;
  c.enableRan_ = false;
  for (int i = 0; i < 5; ++i) RemoveFromList(i, c);
  SafeCall("OnDisable", [&] { c.OnDisable(); });
}

void Engine::Wake(SceneData& scene) {
  // Index loops: wake hooks may add roots and children.
  for (size_t r = 0; r < scene.roots.size(); ++r) {
    GameObject* root = scene.roots[r];
    std::vector<Ref<GameObject>> order;
    root->VisitPreOrder(true, [&](GameObject& go) {
      order.emplace_back(&go);
      return true;
    });
    for (auto& ref : order) {
      GameObject* go = ref.Get();
      if (!go || go->woken_) continue;
      go->woken_ = true;
      if (!go->activeInHierarchy() || go->destroyPending_) continue;
      for (size_t i = 0; i < go->components_.size(); ++i) {
        ActivateComponent(*go->components_[i]);
        if (!ref) break;
      }
    }
  }
}

void Engine::DestroyLater(GameObject* obj, double delay) {
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<GameObject>(obj), time_.time + delay});
    return;
  }
  if (obj->destroyPending_) return;
  obj->destroyPending_ = true;
  deferredObjects_.emplace_back(obj);
}

void Engine::DestroyLater(Component* c) {
  if (c->destroyPending_) return;
  deferredComponents_.emplace_back(c);
}

void Engine::DestroyNow(Component* c) {
  Ref<Component> alive(c);
  GameObject* go = c->gameObject();
  if (c->routineCount_ > 0) StopRoutinesOf(*c);
  if (c->enableRan_) DeactivateComponent(*c, false);
  if (!alive) return;
  c->destroyPending_ = true;
  if (c->created_) SafeCall("OnDestroy", [&] { c->OnDestroy(); });
  if (!alive) return;
  for (int i = 0; i < 5; ++i) RemoveFromList(i, *c);
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
  if (it != comps.end()) {
    std::unique_ptr<Component> doomed = std::move(*it);
    comps.erase(it);
  }
}

void Engine::DestroyNow(GameObject* obj) {
  Ref<GameObject> root(obj);
  if (!root) return;
  // Hooks first, parents before children, while the tree is still whole.
  std::vector<Ref<GameObject>> order;
  obj->VisitPreOrder(true, [&](GameObject& go) {
    order.emplace_back(&go);
    return true;
  });
  for (auto& ref : order) {
    GameObject* go = ref.Get();
    if (!go) continue;
    go->destroyPending_ = true;
    for (size_t i = 0; i < go->components_.size() && ref; ++i) {
      Component* c = go->components_[i].get();
      Ref<Component> alive(c);
      if (c->routineCount_ > 0) StopRoutinesOf(*c);
      if (c->enableRan_) DeactivateComponent(*c, true);
      if (alive && c->created_ && !c->destroyPending_) {
        c->destroyPending_ = true;
        SafeCall("OnDestroy", [&] { c->OnDestroy(); });
      }
      c->destroyPending_ = true;
    }
  }
  if (!root) return;
  DestroyObjectTree(obj);
}

void Engine::DestroyObjectTree(GameObject* obj) {
  Transform& t = obj->transform();
  if (t.parent()) t.DetachFromParent();
  else if (obj->scene()) obj->scene()->RemoveRoot(obj);
  // Children still attached go with it.
  while (!t.children().empty()) {
    Transform* child = t.children().back();
    GameObject& cg = child->gameObject();
    for (auto& c : cg.components_) {
      if (c->enableRan_) DeactivateComponent(*c, true);
      for (int i = 0; i < 5; ++i) RemoveFromList(i, *c);
    }
    DestroyObjectTree(&cg);
  }
  for (auto& c : obj->components_)
    for (int i = 0; i < 5; ++i) RemoveFromList(i, *c);
  delete obj;  // the one place objects are freed
}

void Engine::RunDeferredDestroys() {
  for (int round = 0; round < 16 && (!deferredObjects_.empty() || !deferredComponents_.empty()); ++round) {
    auto comps = std::move(deferredComponents_);
    deferredComponents_.clear();
    for (auto& ref : comps)
      if (Component* c = ref.Get()) DestroyNow(c);
    auto objs = std::move(deferredObjects_);
    deferredObjects_.clear();
    for (auto& ref : objs)
      if (GameObject* go = ref.Get()) DestroyNow(go);
  }
}

void Engine::RunDelayedDestroys() {
  if (delayedDestroys_.empty()) return;
  auto due = std::partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                            [this](const DelayedDestroy& d) { return d.at > time_.time; });
  std::vector<DelayedDestroy> now(due, delayedDestroys_.end());
  delayedDestroys_.erase(due, delayedDestroys_.end());
  for (auto& d : now)
    if (GameObject* go = d.obj.Get()) DestroyLater(go, 0);
}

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
  paused_ = paused;
  BroadcastAll([&](Component& c) { SafeCall("OnPause", [&] { c.OnPause(paused); }); });
}

void Engine::SetFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  BroadcastAll([&](Component& c) { SafeCall("OnFocus", [&] { c.OnFocus(focused); }); });
}

void Engine::Shutdown() {
  if (shutDown_) return;
  quitRequested_ = true;
  quitting.Raise();
  BroadcastAll([&](Component& c) { SafeCall("OnQuit", [&] { c.OnQuit(); }); });
  scenes_->DestroyAll();
  RunDeferredDestroys();
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  invokes_.clear();
  shutDown_ = true;
}

// ---------------------------------------------------------------- delayed calls

InvokeHandle Engine::Invoke(std::function<void()> fn, double seconds, bool realTime, Ref<Component> owner,
                            double repeatInterval) {
  InvokeEntry e;
  e.id = ++nextInvokeId_;
  e.fn = std::move(fn);
  e.realTime = realTime;
  e.at = (realTime ? time_.unscaledTime : time_.time) + std::max(0.0, seconds);
  e.interval = repeatInterval;
  e.hasOwner = !owner.IsEmpty();
  e.owner = owner;
  invokes_.push_back(std::move(e));
  return InvokeHandle(invokes_.back().id);
}

void Engine::CancelInvoke(std::uint64_t id) {
  for (auto& e : invokes_)
    if (e.id == id) e.cancelled = true;
}

bool Engine::InvokePending(std::uint64_t id) const {
  for (auto& e : invokes_)
    if (e.id == id && !e.cancelled) return true;
  return false;
}

void InvokeHandle::Cancel() {
  if (Engine* e = Engine::CurrentOrNull()) e->CancelInvoke(id_);
}

bool InvokeHandle::Pending() const {
  Engine* e = Engine::CurrentOrNull();
  return e && e->InvokePending(id_);
}

void Engine::RunInvokes() {
  if (invokes_.empty()) return;
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
    InvokeEntry& e = invokes_[i];
    if (e.cancelled) continue;
    if (e.hasOwner && !e.owner) {
      e.cancelled = true;
      continue;
    }
    double now = e.realTime ? time_.unscaledTime : time_.time;
    if (now + 1e-9 < e.at) continue;
    auto fn = e.fn;  // the vector may grow during the call
    if (e.interval > 0) invokes_[i].at += invokes_[i].interval;
    else invokes_[i].cancelled = true;
    SafeCall("delayed call", fn);
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e.cancelled; }),
                 invokes_.end());
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  GameObject* go = owner.gameObject();
  if (!go || !go->activeInHierarchy() || go->destroyPending_) {
    Log::Error("Routine couldn't be started: the object '" + (go ? go->name.str() : std::string("?")) + "' is inactive");
    return {};
  }
  Routine::Handle h = routine.Release();
  RoutineEntry e;
  e.id = ++nextRoutineId_;
  e.owner = Ref<Component>(&owner);
  e.handle = h;
  h.promise().id = e.id;
  ++owner.routineCount_;
  routines_.push_back(e);
  std::uint64_t id = e.id;
  // Runs at once up to its first suspension.
  for (auto& r : routines_)
    if (r.id == id) {
      ResumeRoutine(r);
      break;
    }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r.finished; }), routines_.end());
  return RoutineHandle(id);
}

std::uint64_t Engine::StartChildRoutine(std::uint64_t parentId, Routine::Handle child) {
  RoutineEntry* parent = nullptr;
  for (auto& r : routines_)
    if (r.id == parentId) parent = &r;
  if (!parent || !parent->owner) {
    child.destroy();
    return 0;
  }
  RoutineEntry e;
  e.id = ++nextRoutineId_;
  e.owner = parent->owner;
  e.handle = child;
  e.parent = parentId;
  child.promise().id = e.id;
  ++e.owner->routineCount_;
  std::uint64_t id = e.id;
  routines_.push_back(e);
  RoutineEntry& added = routines_.back();
  ResumeRoutine(added);
  for (auto& r : routines_)
    if (r.id == id) return r.finished ? 0 : id;
  return 0;
}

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

void Engine::ResumeRoutine(RoutineEntry& e) {
  std::uint64_t id = e.id;
  Routine::Handle h = e.handle;
  e.running = true;
  h.promise().wait = {};
  h.resume();
  // The vector may have grown: find the entry again.
  for (auto& r : routines_) {
    if (r.id != id) continue;
    r.running = false;
    r.suspendedFrame = time_.frameCount;
    if (h.promise().exception) {
      try {
        std::rethrow_exception(h.promise().exception);
      } catch (...) {
        Log::CurrentException("routine");
      }
    }
    if (h.done() || r.stop) {
      h.destroy();
      r.handle = {};
      r.finished = true;
      if (Component* c = r.owner.Get()) --c->routineCount_;
    }
    break;
  }
}

bool Engine::RoutineReady(RoutineEntry& e, WaitKind only) {
  const RoutineWait& w = e.handle.promise().wait;
  if (only == WaitKind::EndOfFrame) return w.kind == WaitKind::EndOfFrame;
  if (only == WaitKind::FixedStep) return w.kind == WaitKind::FixedStep && time_.fixedStepCount > w.fixedStep;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return time_.frameCount > e.suspendedFrame;
    case WaitKind::Seconds: return time_.frameCount > e.suspendedFrame && time_.time + 1e-9 >= w.until;
    case WaitKind::RealSeconds: return time_.frameCount > e.suspendedFrame && time_.unscaledTime + 1e-9 >= w.until;
    case WaitKind::Until: return time_.frameCount > e.suspendedFrame && w.predicate && w.predicate();
    case WaitKind::Child: return !RoutineRunning(w.child);
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep: return false;
  }
  return false;
}

void Engine::ResumeRoutines(WaitKind only) {
  if (routines_.empty()) return;
  std::vector<std::uint64_t> ids;
  ids.reserve(routines_.size());
  for (auto& r : routines_) ids.push_back(r.id);
  for (std::uint64_t id : ids) {
    RoutineEntry* e = nullptr;
    for (auto& r : routines_)
      if (r.id == id) {
        e = &r;
        break;
      }
    if (!e || e->finished || e->running || !e->handle) continue;
    Component* owner = e->owner.Get();
    if (!owner || !owner->gameObject()->activeInHierarchy() || e->stop) {
      e->handle.destroy();
      e->handle = {};
      e->finished = true;
      if (owner) --owner->routineCount_;
      continue;
    }
    bool ready = false;
    try {
      ready = RoutineReady(*e, only);
    } catch (...) {
      Log::CurrentException("routine wait");
      e->stop = true;
    }
    if (ready) ResumeRoutine(*e);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r.finished; }), routines_.end());
}

void Engine::StopRoutine(std::uint64_t id) {
  for (auto& r : routines_) {
    if (r.id != id || r.finished) continue;
    if (r.running) {
      r.stop = true;  // ends when it suspends
      return;
    }
    if (r.handle) r.handle.destroy();
    r.handle = {};
    r.finished = true;
    if (Component* c = r.owner.Get()) --c->routineCount_;
  }
}

void Engine::StopRoutinesOf(Component& owner) {
  for (auto& r : routines_) {
    if (r.finished || r.owner.Get() != &owner) continue;
    if (r.running) {
      r.stop = true;
      continue;
    }
    if (r.handle) r.handle.destroy();
    r.handle = {};
    r.finished = true;
    --owner.routineCount_;
  }
}

bool Engine::RoutineRunning(std::uint64_t id) const {
  for (auto& r : routines_)
    if (r.id == id) return !r.finished;
  return false;
}

bool RoutineHandle::IsRunning() const {
  Engine* e = Engine::CurrentOrNull();
  return e && id_ != 0 && e->RoutineRunning(id_);
}

// ---------------------------------------------------------------- task waits

void Engine::ScheduleTaskWait(std::coroutine_handle<> h, RoutineWait wait) {
  taskWaits_.push_back({h, std::move(wait), time_.frameCount});
}

void Engine::ResumeTaskWaits(WaitKind only) {
  if (taskWaits_.empty()) return;
  std::vector<TaskWait> ready;
  std::vector<TaskWait> keep;
  auto waits = std::move(taskWaits_);
  taskWaits_.clear();
  for (auto& w : waits) {
    bool go = false;
    const RoutineWait& rw = w.wait;
    if (only == WaitKind::EndOfFrame) go = rw.kind == WaitKind::EndOfFrame;
    else if (only == WaitKind::FixedStep) go = rw.kind == WaitKind::FixedStep && time_.fixedStepCount > rw.fixedStep;
    else {
      bool later = time_.frameCount > w.suspendedFrame;
      switch (rw.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: go = later; break;
        case WaitKind::Seconds: go = later && time_.time + 1e-9 >= rw.until; break;
        case WaitKind::RealSeconds: go = later && time_.unscaledTime + 1e-9 >= rw.until; break;
        case WaitKind::Until:
          try {
            go = later && rw.predicate && rw.predicate();
          } catch (...) {
            Log::CurrentException("task wait");
          }
          break;
        default: go = false;
      }
    }
    (go ? ready : keep).push_back(std::move(w));
  }
  taskWaits_ = std::move(keep);
  for (auto& w : ready) w.handle.resume();
}

// ---------------------------------------------------------------- glue for Routine.h / Task.h

namespace detail {
void ScheduleTaskWait(std::coroutine_handle<> h, RoutineWait wait) { Engine::Current().ScheduleTaskWait(h, std::move(wait)); }
std::uint64_t CurrentFrame() { return Engine::Current().time().frameCount; }
std::uint64_t CurrentFixedStep() { return Engine::Current().time().fixedStepCount; }
double CurrentTime() { return Engine::Current().time().time; }
double CurrentRealTime() { return Engine::Current().time().unscaledTime; }
}  // namespace detail

// ---------------------------------------------------------------- Time

namespace {
TimeState& T() { return Engine::Current().time(); }
}  // namespace
float Time::deltaTime() { return static_cast<float>(T().inFixedStep ? T().fixedDeltaTime : T().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float Time::smoothDeltaTime() { return static_cast<float>(T().smoothDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(T().fixedDeltaTime); }
float Time::timeScale() { return static_cast<float>(T().timeScale); }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
double Time::unscaledTimeAsDouble() { return T().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(T().unscaledTime); }
std::uint64_t Time::frameCount() { return T().frameCount; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }

}  // namespace engine
