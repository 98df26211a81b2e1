/*
 * Checks how work is put off to later frames on the main thread: queued actions, routines,
 * awaitable tasks, timed waits and asynchronous resource loads. Most tests queue or start
 * something, confirm that it has not run yet, then step a simulated engine and look at what ran
 * and in which frame. Failures are followed too: a plain action's exception goes to the log, while
 * one from an awaitable action stays in its task. The routine shortcuts and the loader are used
 * after the routine runner singleton has been created.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/QelvAsyncLoader.h"
#include "core/QelvFps.h"
#include "core/QelvMainThreadDispatcherPlayMode.h"
#include "core/QelvResourcesPerformanceLogger.h"
#include "core/QelvRoutine.h"
#include "core/QelvRoutineRunner.h"
#include "engine/Find.h"
#include "engine/Resources.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "engine/TextureData.h"

using core::QelvMainThreadDispatcherPlayMode;
using engine::LogLevel;

namespace {
class DispatcherTest : public ::testing::Test {
 protected:
  QelvMainThreadDispatcherPlayMode& Dispatcher() { return *QelvMainThreadDispatcherPlayMode::Instance(); }
  engine::TestEngine engine;
};
}  // namespace

// Each case queues a script of actions; the drain of each frame runs what it can.
TEST_F(DispatcherTest, DrainOrder) {
  // Each action is known by its position in the script, and a re-entrant one queues a second
  // action marked with a plus. In the throwing case action 0 runs and action 1 throws, which ends
  // that frame; action 2 stays queued and runs in the next. The trailing empty frame in each case
  // shows that nothing runs twice.
  enum Kind { Plain, Reenter, Throw, Empty };
  struct Case {
    const char* name;
    std::vector<Kind> queued;
    std::vector<std::vector<std::string>> frames;  // what ran in each of the next frames
    size_t exceptions;
  };
  const Case cases[] = {
      {"in order, next frame", {Plain, Plain}, {{"0", "1"}, {}}, 0},
      {"re-entrant enqueue joins the same drain", {Reenter, Plain}, {{"0", "1", "0+"}, {}}, 0},
      {"a throwing action ends the frame's drain", {Plain, Throw, Plain}, {{"0"}, {"2"}, {}}, 1},
      {"an empty action is skipped", {Empty, Plain}, {{"1"}, {}}, 0},
  };
  for (const Case& c : cases) {
    // The cases share one engine and one log, so the log is cleared to count each case's
    // exceptions alone.
    engine.log().Clear();
    std::vector<std::string> ran;
    for (size_t i = 0; i < c.queued.size(); ++i) {
      // The actions copy this id because they run after the loop iteration has ended. The result
      // list is taken by reference, which holds because the queue is drained before the list goes
      // out of scope.
      std::string id = std::to_string(i);
      switch (c.queued[i]) {
        case Plain: Dispatcher().Enqueue([&ran, id] { ran.push_back(id); }); break;
        case Reenter:
          Dispatcher().Enqueue([this, &ran, id] {
            ran.push_back(id);
            Dispatcher().Enqueue([&ran, id] { ran.push_back(id + "+"); });
          });
          break;
        case Throw: Dispatcher().Enqueue([] { throw std::runtime_error("action broke"); }); break;
        case Empty: Dispatcher().Enqueue(std::function<void()>()); break;
      }
    }
    // Enqueue runs nothing on the spot, even on the main thread.
    EXPECT_TRUE(ran.empty()) << c.name;
    for (const auto& frame : c.frames) {
      ran.clear();
      engine.Step();
      EXPECT_EQ(ran, frame) << c.name;
    }
    EXPECT_EQ(engine.log().Count(LogLevel::Exception), c.exceptions) << c.name;
    // An empty queue here also keeps one case's leftovers from running in the next.
    EXPECT_EQ(QelvMainThreadDispatcherPlayMode::QueuedForTests(), 0u) << c.name;
  }
}

TEST_F(DispatcherTest, ActionsCountTracksPlainEnqueuesAndDequeues) {
  Dispatcher().Enqueue([] {});
  Dispatcher().Enqueue([] {});
  EXPECT_EQ(QelvMainThreadDispatcherPlayMode::ActionsCount(), 2);
  // A routine is queued but not counted as an action: two actions and one routine give a count of
  // 2 and a queue length of 3.
  Dispatcher().Enqueue(engine::Routine());
  EXPECT_EQ(QelvMainThreadDispatcherPlayMode::ActionsCount(), 2);
  EXPECT_EQ(QelvMainThreadDispatcherPlayMode::QueuedForTests(), 3u);
  engine.Step();
  EXPECT_EQ(QelvMainThreadDispatcherPlayMode::ActionsCount(), 0);
}

TEST_F(DispatcherTest, OtherThreadsEnqueueForTheMainThread) {
  Dispatcher();  // exists before other threads reach it
  std::vector<std::thread::id> ranOn;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&ranOn] {
      // Four threads queue 50 actions each, and one step must run all 200. The list needs no lock,
      // since the worker threads only queue the pushes and the main thread carries them out.
      for (int i = 0; i < 50; ++i)
        core::YqMainThreadDispatcher::Enqueue([&ranOn] { ranOn.push_back(std::this_thread::get_id()); });
    });
  // Joining first means that every action is queued before the single step below.
  for (auto& th : threads) th.join();
  EXPECT_TRUE(ranOn.empty());
  engine.Step();
  ASSERT_EQ(ranOn.size(), 200u);
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(DispatcherTest, EnqueuedRoutineRunsOnTheDispatcher) {
  std::vector<std::uint64_t> frames;
  // The list is passed as a parameter because a coroutine keeps its parameters in its own frame,
  // while a capture would live in the lambda object.
  auto routine = [](std::vector<std::uint64_t>& f) -> engine::Routine {
    f.push_back(engine::Time::frameCount());
    co_await engine::NextFrame();
    f.push_back(engine::Time::frameCount());
  };
  Dispatcher().Enqueue(routine(frames));
  engine.StepFrames(3);
  // The first step starts the routine in frame 1 and the second resumes it in frame 2; the third
  // finds it finished and adds nothing.
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(DispatcherTest, EnqueueAsyncCompletesOrFaults) {
  bool ran = false;
  // The task completes when the drain has run the action, not when it is queued, and reports
  // failure by rethrowing the action's exception from Result.
  engine::Task<bool> ok = Dispatcher().EnqueueAsync([&] { ran = true; });
  engine::Task<bool> bad = Dispatcher().EnqueueAsync([] { throw std::runtime_error("async broke"); });
  EXPECT_FALSE(ok.IsDone());
  engine.Step();
  EXPECT_TRUE(ran);
  ASSERT_TRUE(ok.IsDone());
  EXPECT_TRUE(ok.Result());
  ASSERT_TRUE(bad.IsFaulted());
  EXPECT_THROW(bad.Result(), std::runtime_error);
  // The failure stayed in its task: the drain went on and nothing reached the log.
  EXPECT_EQ(engine.log().Count(LogLevel::Exception), 0u);
}

TEST_F(DispatcherTest, RoutineShortcutsWaitAsAsked) {
  core::QelvRoutineRunner::InstantiateSingleton(true);
  struct Case {
    const char* name;
    std::function<void(std::function<void()>)> start;
    int frames;  // the frame, counted from the start, in which the action ran
  };
  // At 1/60 s a frame, 0.5 s is 30 frames and 0.25 s is 15. The physics case has to come first:
  // the cases share one engine, and time left over from earlier frames would move the next 0.02 s
  // step.
  const Case cases[] = {
      // Fresh time: the first 0.02 s physics step falls in the second frame of 1/60 s.
      {"physics step", [](auto a) { core::QelvRoutine::WaitForPhysicsStep(a); }, 2},
      {"end of frame", [](auto a) { core::QelvRoutine::WaitForEndOfFrame(a); }, 1},
      {"0.5 s", [](auto a) { core::QelvRoutine::WaitForSeconds(0.5f, a); }, 30},
      {"random, min equals max", [](auto a) { core::QelvRoutine::WaitForSecondsRandom(0.25f, 0.25f, a); }, 15},
      {"random draw 0.5 of 0.25..1", [this](auto a) {
         // The queued value comes back as the wait itself, so 0.5 s gives 30 frames. Read as a
         // fraction of the range it would be 0.625 s, ending in frame 38.
         engine.random().QueueFloat(0.5f);
         core::QelvRoutine::WaitForSecondsRandom(0.25f, 1.0f, a);
       }, 30},
  };
  for (const Case& c : cases) {
    // Stays -1 if the action never runs within 100 frames. An action run during the start itself
    // would record 0, so neither can pass for a real wait.
    int ranAt = -1;
    int frame = 0;
    c.start([&] { ranAt = frame; });
    for (frame = 1; frame <= 100 && ranAt < 0; ++frame) engine.Step();
    EXPECT_EQ(ranAt, c.frames) << c.name;
  }
}

TEST_F(DispatcherTest, RoutineRunnerStartsAndStops) {
  core::QelvRoutineRunner::InstantiateSingleton(true);
  int ticks = 0;
  auto forever = [](int& t) -> engine::Routine {
    for (;;) {
      ++t;
      co_await engine::NextFrame();
    }
  };
  // Starting runs the routine up to its first wait at once, which is tick 1. Two frames bring it
  // to 3, and the two frames after the stop add none.
  engine::RoutineHandle h = core::QelvRoutine::Start(forever(ticks));
  engine.StepFrames(2);
  core::QelvRoutine::Stop(h);
  engine.StepFrames(2);
  EXPECT_EQ(ticks, 3);
  bool after = false;
  // A single wait can be started with a callback, without writing a routine for it.
  core::QelvRoutineRunner::Instance()->StartInstruction(engine::NextFrame(), [&] { after = true; });
  engine.Step();
  EXPECT_TRUE(after);
}

namespace {
struct Marker : engine::Component {};
struct Other : engine::Component {};
}  // namespace

TEST_F(DispatcherTest, AsyncLoaderChecksTheTypeBeforeMakingAnything) {
  core::QelvRoutineRunner::InstantiateSingleton(true);
  engine::Templates::Register<Marker>("marker", [](engine::GameObject& go) { go.AddComponent<Marker>(); });
  engine::Templates::Register<Other>("other", [](engine::GameObject& go) { go.AddComponent<Other>(); });
  // Registered as giving a Marker, but its builder adds none, so the mismatch shows only once the
  // object has been built.
  engine::Templates::Register<Marker>("liar", [](engine::GameObject&) {});

  struct Result {
    bool called = false;
    Marker* value = nullptr;
  };
  Result good, wrongType, missing, liar;
  // Notes the call apart from the value, so that a callback given null is not mistaken for one
  // that never came.
  auto into = [](Result& r) { return [&r](Marker* m) { r.called = true; r.value = m; }; };
  core::QelvAsyncLoader<Marker>::LoadResourceAsync("marker", into(good));
  core::QelvAsyncLoader<Marker>::LoadResourceAsync("other", into(wrongType));
  core::QelvAsyncLoader<Marker>::LoadResourceAsync("nothing", into(missing));
  core::QelvAsyncLoader<Marker>::LoadResourceAsync("liar", into(liar));
  EXPECT_FALSE(good.called);
  engine.Step();
  // Every request is answered in the next frame, the failed ones too, so a caller waiting on the
  // callback is not left hanging.
  for (Result* r : {&good, &wrongType, &missing, &liar}) EXPECT_TRUE(r->called);
  ASSERT_NE(good.value, nullptr);
  EXPECT_EQ(good.value->gameObject()->name, "marker");
  EXPECT_EQ(wrongType.value, nullptr);
  EXPECT_EQ(missing.value, nullptr);
  EXPECT_EQ(liar.value, nullptr);
  // A failed load must leave no stray object in the scene, whether the registered type was wrong
  // or the built object lacked the component.
  EXPECT_EQ(engine::FindObject("other"), nullptr);
  EXPECT_EQ(engine::FindObject("liar"), nullptr);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Warning, "Resource not found at path: nothing"));

  engine::GameObject* object = nullptr;
  // Asking for the object itself accepts a template registered for any component; the same name
  // was refused above when a Marker was wanted.
  core::QelvAsyncLoader<engine::GameObject>::LoadResourceAsync("other", [&](engine::GameObject* go) { object = go; });
  engine.Step();
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetComponent<Other>(), nullptr);
}

TEST_F(DispatcherTest, AsyncLoaderLoadsTexturesAsCopies) {
  core::QelvRoutineRunner::InstantiateSingleton(true);
  vktest::TempDir dir;
  // Loads look in the temporary directory while this is in scope. It is declared after the
  // directory, so it is undone before the directory is removed.
  engine::ScopedAssetsRoot assets(dir.Path());
  engine::TextureData pixel{1, 1, {255, 0, 0, 255}};
  ASSERT_TRUE(engine::SavePng(dir / "dot.png", pixel));

  std::shared_ptr<engine::TextureData> got, missing, wrongType;
  bool missingCalled = false, wrongCalled = false;
  core::QelvAsyncLoader<engine::TextureData>::LoadTexture("dot", [&](auto t) { got = t; });
  core::QelvAsyncLoader<engine::TextureData>::LoadTexture("none", [&](auto t) {
    missingCalled = true;
    missing = t;
  });
  // A type that is not a texture gets a null result even though the file exists.
  core::QelvAsyncLoader<Marker>::LoadTexture("dot", [&](std::shared_ptr<Marker> m) { wrongCalled = m == nullptr; });
  // The number of frames a file load takes is not fixed, so this steps until all three callbacks
  // have come, up to a limit. A null texture for the good file would also end at that limit.
  ASSERT_TRUE(engine.StepUntil([&] { return got && missingCalled && wrongCalled; }, 100000));
  EXPECT_EQ(got->width, 1);
  ASSERT_EQ(got->rgba.size(), 4u);
  EXPECT_EQ(got->PixelAt(0, 0), 0xff0000ffu) << int(got->rgba[0]) << " " << int(got->rgba[1]) << " " << int(got->rgba[2]) << " " << got->height;
  EXPECT_EQ(missing, nullptr);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Warning, "Resource not found at path: none"));
}

TEST(QelvResourcesPerformanceLoggerTest, TimesEachLoad) {
  // The fraction has seven digits, so its unit is 100 ns: 1250 ms becomes 01.2500000, and the 500
  // ns below become 5 units, .0000005.
  EXPECT_EQ(core::QelvResourcesPerformanceLogger::FormatElapsed(std::chrono::nanoseconds(0)), "00:00:00.0000000");
  EXPECT_EQ(core::QelvResourcesPerformanceLogger::FormatElapsed(std::chrono::milliseconds(1250)), "00:00:01.2500000");
  EXPECT_EQ(core::QelvResourcesPerformanceLogger::FormatElapsed(std::chrono::hours(2) + std::chrono::minutes(3) +
                                                                 std::chrono::seconds(4) + std::chrono::nanoseconds(500)),
            "02:03:04.0000005");
  engine::TestEngine engine;
  auto settings = core::QelvResourcesPerformanceLogger::LoadJson("settings/QelvGameSettings");
  EXPECT_TRUE(settings.Ok());
  auto lines = engine.log().Texts(LogLevel::Info);
  ASSERT_EQ(lines.size(), 1u);
  // Searching backwards from position 0 matches only at the start of the line. The prefix leaves
  // the last digits open, so any load under ten seconds passes.
  EXPECT_EQ(lines[0].rfind("Load(settings/QelvGameSettings, json) Time: 00:00:0", 0), 0u) << lines[0];
}

TEST_F(DispatcherTest, EnqueueAsyncFaultsWhenTheDispatcherGoesFirst) {
  engine::Task<bool> pending = Dispatcher().EnqueueAsync([] {});
  // The dispatcher goes while the action is still queued and can no longer run it; the task must
  // then fault, or whoever awaits it would wait forever.
  engine::DestroyImmediate(Dispatcher().gameObject());
  engine.StepFrames(2);
  ASSERT_TRUE(pending.IsFaulted());
  EXPECT_THROW(pending.Result(), std::runtime_error);
}
