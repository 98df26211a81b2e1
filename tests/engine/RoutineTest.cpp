/*
 * Tests routines, delayed calls, tasks and the main-thread queue on an engine whose frames are
 * stepped by hand. Starting a routine or task runs it at once up to its first suspension, and
 * engine.Step then resumes what has become ready, so frame counts and trace order show when code
 * ran. Tasks also return values, carry exceptions to whoever awaits them and can move to pool
 * threads. Routines and some tasks write to the global gTrace, which the fixture clears before
 * each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Task.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {
struct Host : Component {};

std::vector<std::string> gTrace;

// Writes one entry on each side of a single wait, so a trace of two entries means the wait has
// ended. Only the two timed kinds use arg.
Routine Waits(WaitKind kind, double arg) {
  gTrace.push_back("begin");
  switch (kind) {
    case WaitKind::NextFrame: co_await NextFrame(); break;
    case WaitKind::Seconds: co_await WaitSeconds(arg); break;
    case WaitKind::RealSeconds: co_await WaitRealSeconds(arg); break;
    case WaitKind::FixedStep: co_await NextFixedStep(); break;
    case WaitKind::EndOfFrame: co_await EndOfFrame(); break;
    default: break;
  }
  gTrace.push_back("end");
}

Routine Child() {
  gTrace.push_back("child begin");
  co_await NextFrame();
  gTrace.push_back("child end");
}

// Awaiting Child() starts it within the same call, so "child begin" follows "parent begin" before
// any frame is stepped.
Routine Parent() {
  gTrace.push_back("parent begin");
  co_await Child();
  gTrace.push_back("parent end");
}

// Counts once at the start and once per resumed frame, so after n frames ticks is n + 1. The
// counter is held by reference and must outlive the last frame that resumes the routine.
Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame();
  }
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { gTrace.clear(); }
  Host* MakeHost() { return GameObject::Create("host")->AddComponent<Host>(); }
  TestEngine engine;
};
}  // namespace

TEST_F(RoutineTest, RunsAtOnceToFirstSuspension) {
  MakeHost()->StartRoutine(Waits(WaitKind::NextFrame, 0));
  EXPECT_EQ(gTrace, (std::vector<std::string>{"begin"}));
  engine.Step();
  EXPECT_EQ(gTrace, (std::vector<std::string>{"begin", "end"}));
}

// Frames of 1/60 s; the frame in which each wait ends, counted from the start call.
TEST_F(RoutineTest, WaitKindsAgainstInjectedTime) {
  struct Case {
    WaitKind kind;
    double arg;
    double timeScale;
    int framesUntilEnd;
  };
  // At 1/60 s a frame, 0.5 s takes 30 frames. With time scale 0.5 each frame adds only 1/120 s of
  // scaled time, so WaitSeconds needs 60, while WaitRealSeconds ignores the scale and still needs
  // 30. A wait of 0 seconds still suspends until the next frame.
  const Case cases[] = {
      {WaitKind::NextFrame, 0, 1, 1},     {WaitKind::Seconds, 0.5, 1, 30},  {WaitKind::Seconds, 0.5, 0.5, 60},
      {WaitKind::RealSeconds, 0.5, 0.5, 30}, {WaitKind::EndOfFrame, 0, 1, 1}, {WaitKind::FixedStep, 0, 1, 1},
      {WaitKind::Seconds, 0, 1, 1},
  };
  for (const Case& c : cases) {
    gTrace.clear();
    Time::SetTimeScale(static_cast<float>(c.timeScale));
    MakeHost()->StartRoutine(Waits(c.kind, c.arg));
    int frames = 0;
    // The limit of 1000 frames turns a wait that never ends into a wrong count instead of a hang.
    while (gTrace.size() < 2 && frames < 1000) {
      engine.Step(1.0 / 60.0);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilEnd) << "kind " << static_cast<int>(c.kind) << " arg " << c.arg;
  }
  Time::SetTimeScale(1);
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrameAfterUpdates) {
  Host* h = MakeHost();
  engine.Step();
  // Marks the late update, so "end" after "late" within one Step shows that the routine resumed
  // behind the updates and not in a later frame.
  struct Probe : Component {
    void OnLateUpdate() override { gTrace.push_back("late"); }
  };
  h->gameObject()->AddComponent<Probe>();
  h->StartRoutine(Waits(WaitKind::EndOfFrame, 0));
  engine.Step();
  EXPECT_EQ(gTrace, (std::vector<std::string>{"begin", "late", "end"}));
}

TEST_F(RoutineTest, NestedRoutineResumesParentWhenDone) {
  MakeHost()->StartRoutine(Parent());
  EXPECT_EQ(gTrace, (std::vector<std::string>{"parent begin", "child begin"}));
  // Two steps are given for the child to end and the parent to go on; the test does not fix in
  // which of them the parent resumes.
  engine.Step();
  engine.Step();
  EXPECT_EQ(gTrace, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}));
}

TEST_F(RoutineTest, EndsWithObjectDeactivationButNotComponentDisable) {
  Host* h = MakeHost();
  int ticks = 0;
  h->StartRoutine(Forever(ticks));
  h->SetEnabled(false);
  engine.StepFrames(3);
  // One tick at the start plus three frames: disabling the component does not stop its routine.
  EXPECT_EQ(ticks, 4);
  h->gameObject()->SetActive(false);
  engine.StepFrames(3);
  // Deactivation ended the routine for good, so activating the object again does not resume it and
  // ticks stays at 4.
  h->gameObject()->SetActive(true);
  engine.StepFrames(3);
  EXPECT_EQ(ticks, 4);
}

TEST_F(RoutineTest, EndsWithObjectDestructionAndStopsByHandle) {
  Host* h = MakeHost();
  int a = 0, b = 0;
  RoutineHandle ha = h->StartRoutine(Forever(a));
  Host* other = MakeHost();
  other->StartRoutine(Forever(b));
  engine.Step();
  h->StopRoutine(ha);
  EXPECT_FALSE(ha.IsRunning());
  // Destroy takes effect at the end of a frame. b is 2 here (start plus one step) and gets one
  // more tick before the object goes, while a stopped at 2 right away.
  Destroy(other->gameObject());
  engine.StepFrames(3);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);  // still runs in the frame of the request, gone at its end
}

// The throw comes after a suspension, so it happens inside a step and not in StartRoutine. It has
// to end up in the log; if it escaped StepFrames, the test would fail.
TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
  struct Local {
    static Routine Bad() {
      co_await NextFrame();
      throw std::runtime_error("routine broke");
    }
  };
  MakeHost()->StartRoutine(Local::Bad());
  engine.StepFrames(2);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Exception, "routine broke"));
}

TEST_F(RoutineTest, DelayedCallsFireCancelAndDieWithTheirOwner) {
  Host* h = MakeHost();
  int fired = 0, cancelled = 0, orphan = 0;
  h->Invoke([&] { ++fired; }, 0.1f);
  InvokeHandle c = h->Invoke([&] { ++cancelled; }, 0.1f);
  Host* doomed = MakeHost();
  doomed->Invoke([&] { ++orphan; }, 0.1f);
  // Belongs to the engine, not to a component, and is due before the others. That fired still
  // reaches 1 shows that a throwing call does not hold back later ones.
  engine.Invoke([] { throw std::runtime_error("delayed broke"); }, 0.05);
  c.Cancel();
  DestroyImmediate(doomed->gameObject());
  // Ten frames of 1/60 s are about 0.167 s, well past the 0.1 s delays.
  engine.StepFrames(10);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(orphan, 0);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Exception, "delayed broke"));
}

// ---------------------------------------------------------------- tasks

namespace {
// Everything before the yield runs inside the caller's own call. The trace is a reference, so it
// must outlive the task.
Task<int> AddLater(int a, int b, std::vector<std::string>& trace) {
  trace.push_back("sync part");
  co_await Tasks::Yield();
  trace.push_back("after yield");
  co_return a + b;
}

Task<> Outer(std::vector<std::string>& trace, int& result) {
  result = co_await AddLater(2, 3, trace);
  trace.push_back("outer done");
}

// Yields before it throws, so the failure arises in a later step and not in the call that starts
// the task.
Task<> Failing() {
  co_await Tasks::Yield();
  throw std::runtime_error("nobody awaits me");
}
}  // namespace

TEST_F(RoutineTest, TaskRunsSynchronouslyToFirstSuspension) {
  std::vector<std::string> trace;
  int result = 0;
  Task<> t = Outer(trace, result);
  EXPECT_EQ(trace, (std::vector<std::string>{"sync part"}));
  EXPECT_FALSE(t.IsDone());
  // One step is enough for both tasks: when the inner one returns, the outer one goes on in the
  // same step.
  engine.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"sync part", "after yield", "outer done"}));
  EXPECT_EQ(result, 5);
  EXPECT_TRUE(t.IsDone());
}

TEST_F(RoutineTest, UnobservedTaskFailureGoesToExceptionLog) {
  // Forget leaves nobody to receive the exception, so the log is where it must appear.
  Failing().Forget();
  engine.Step();
  EXPECT_TRUE(engine.log().Contains(LogLevel::Exception, "nobody awaits me"));
}

TEST_F(RoutineTest, TaskDelayUsesScaledTime) {
  bool done = false;
  // The closure is a temporary that is gone after this statement, while the coroutine lives on.
  // State is therefore passed as parameters, which the coroutine frame keeps, and not captured.
  auto t = [](bool& d) -> Task<> {
    co_await Tasks::Delay(0.25);
    d = true;
  }(done);
  // 0.25 s at 1/60 s a frame is 15 frames, so after 14 the delay is still running.
  engine.StepFrames(14);
  EXPECT_FALSE(done);
  engine.StepFrames(1);
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, ThreadPoolHopAndBackToMain) {
  std::thread::id poolThread, backThread;
  bool done = false;
  auto t = [](std::thread::id& pool, std::thread::id& back, bool& d) -> Task<> {
    co_await Tasks::SwitchToMainThread();  // already there: no suspension
    int v = co_await Tasks::RunOnThreadPool([&pool] {
      pool = std::this_thread::get_id();
      return 7;
    });
    back = std::this_thread::get_id();
    d = v == 7;
  }(poolThread, backThread, done);
  // The pool thread finishes in its own time, so the test steps until done is set, up to a limit,
  // instead of counting frames.
  EXPECT_TRUE(engine.StepUntil([&] { return done; }, 100000));
  EXPECT_NE(poolThread, std::this_thread::get_id());
  EXPECT_EQ(backThread, std::this_thread::get_id());
}

TEST_F(RoutineTest, MainThreadQueueFromManyThreads) {
  // Atomic, so the count holds on whichever thread the actions run. onMain can be a plain int, as
  // it changes only on the main thread.
  std::atomic<int> ran{0};
  int onMain = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i)
        engine.Post([&] {
          ++ran;
          if (engine.IsMainThread()) ++onMain;
        });
    });
  // Joining first means all 8 x 500 = 4000 actions are queued before the single step; the zero
  // below shows that posting runs nothing itself.
  for (auto& th : threads) th.join();
  EXPECT_EQ(ran.load(), 0);
  engine.Step();
  EXPECT_EQ(ran.load(), 4000);
  EXPECT_EQ(onMain, 4000);
}

// A drain takes only what was queued when it began, so an action that keeps posting itself cannot
// stop a frame from ending.
TEST_F(RoutineTest, ActionPostedWhileDrainingRunsNextFrame) {
  int second = 0;
  engine.Post([&] { engine.Post([&] { ++second; }); });
  engine.Step();
  EXPECT_EQ(second, 0);
  engine.Step();
  EXPECT_EQ(second, 1);
}

TEST(TestEngineServices, InjectsClockAndRandomForItsLifetime) {
  auto before = Clock::Current();
  {
    TestEngine engine;
    // The injected clock moves only through Advance, which is why the difference can be compared
    // exactly.
    auto t0 = Clock::UtcNow();
    engine.clock().Advance(std::chrono::hours(24));
    EXPECT_EQ(Clock::UtcNow() - t0, std::chrono::hours(24));
    engine.random().QueueInt(3);
    EXPECT_EQ(Random::Range(0, 10), 3);
  }
  // The end of the engine's scope puts the earlier clock back.
  EXPECT_EQ(Clock::Current(), before);
}

TEST_F(RoutineTest, ThreadPoolWorkKeepsItsCapturedState) {
  // The work's captures must live until it ran, whatever the awaiter's storage.
  auto big = std::make_shared<std::vector<int>>(1000, 7);
  int sum = 0;
  bool done = false;
  auto t = [](std::shared_ptr<std::vector<int>> data, int& out, bool& d) -> Task<> {
    // No temporaries with destructors inside the co_await itself: GCC 12 destroys those twice.
    auto work = [data] {
      int s = 0;
      for (int v : *data) s += v;
      return s;
    };
    auto task = Tasks::RunOnThreadPool(std::move(work));
    out = co_await task;
    d = true;
  }(big, sum, done);
  EXPECT_TRUE(engine.StepUntil([&] { return done; }, 100000));
  EXPECT_EQ(sum, 7000);
}

// ---------------------------------------------------------------- one readiness rule

namespace {
// Counts how often the predicate was asked; set back to 0 for each case.
int gPredicateCalls = 0;
bool BrokenPredicate() {
  ++gPredicateCalls;
  throw std::runtime_error("predicate broke");
}

Routine WaitsOnABrokenPredicate() {
  co_await WaitUntil(BrokenPredicate);
  gTrace.push_back("routine went on");
}

Task<> TaskCatchingABrokenPredicate() {
  try {
    co_await WaitUntil(BrokenPredicate);
    gTrace.push_back("task went on");
  } catch (const std::runtime_error& e) {
    gTrace.push_back(std::string("task caught: ") + e.what());
  }
}

Task<> TaskLeavingABrokenPredicate() {
  co_await WaitUntil(BrokenPredicate);
  gTrace.push_back("task went on");
}
}  // namespace

TEST_F(RoutineTest, AThrowingPredicateEndsARoutineAndResumesATaskWithTheException) {
  struct Case {
    const char* name;
    std::function<void()> start;
    std::vector<std::string> trace;
    bool logged;
  };
  // Declared outside the table so the third case can store its task here. The failure stays in the
  // held task and is not logged, and it can be looked at after the loop.
  Task<> left;
  const Case cases[] = {
      {"routine: logged and stopped",
       [this] { EXPECT_TRUE(MakeHost()->StartRoutine(WaitsOnABrokenPredicate()).IsRunning()); },
       {}, true},
      {"task: rethrown at its co_await", [] { TaskCatchingABrokenPredicate().Forget(); },
       {"task caught: predicate broke"}, false},
      {"task: fails with it", [&left] { left = TaskLeavingABrokenPredicate(); }, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gTrace.clear();
    gPredicateCalls = 0;
    engine.log().Clear();
    c.start();
    engine.StepFrames(5);
    EXPECT_EQ(gTrace, c.trace);
    EXPECT_EQ(gPredicateCalls, 1);  // asked once: no retry every frame
    // The failed wait must also leave the engine's list, or it would be asked again in later
    // frames.
    EXPECT_EQ(engine.PendingTaskWaits(), 0u);
    EXPECT_EQ(engine.log().Contains(LogLevel::Exception, "predicate broke"), c.logged);
  }
  ASSERT_TRUE(left.IsFaulted());
  // Result rethrows the exception that the task kept.
  EXPECT_THROW(left.Result(), std::runtime_error);
}

TEST_F(RoutineTest, AStaleHandleNeverReachesTheRoutineOrCallThatTookItsSlot) {
  Host* h = MakeHost();
  int ticks = 0, fired = 0;
  RoutineHandle old = h->StartRoutine(Waits(WaitKind::NextFrame, 0));
  InvokeHandle oldCall = h->Invoke([] {}, 0.01f);
  // Two frames are about 0.033 s, so both the one-frame wait and the 0.01 s call are over and
  // their slots are free.
  engine.StepFrames(2);
  EXPECT_FALSE(old.IsRunning());
  EXPECT_FALSE(oldCall.Pending());
  RoutineHandle now = h->StartRoutine(Forever(ticks));
  InvokeHandle nowCall = h->Invoke([&] { ++fired; }, 0.05f);
  // Both old handles are used on purpose after new work has started; neither the new routine nor
  // the new call may be touched.
  h->StopRoutine(old);
  oldCall.Cancel();
  EXPECT_NE(old.Id(), now.Id());
  EXPECT_TRUE(now.IsRunning());
  EXPECT_TRUE(nowCall.Pending());
  // Five frames bring ticks to 1 + 5 = 6 and pass the 0.05 s of the new call.
  engine.StepFrames(5);
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(fired, 1);
}
