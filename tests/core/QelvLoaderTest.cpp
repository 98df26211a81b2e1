/*
 * Boots a simulated launch of the game and checks the loading chain frame by frame: what
 * registered work runs, in what order and on which frame, and what happens when parts fail, are
 * switched off or come late. A test can fill Launch::Options, whose registrants callback adds work
 * to the loader's static lists, and then boots and steps the engine. Probes and local variables
 * collect what the callbacks did, and the engine log holds the failures. What the registrants
 * capture is declared before the launch, so that it outlives it. Launches given the same data
 * directory share their saved state.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/QelvAnalytics.h"
#include "tests/support/CoreTestHarness.h"
#include "engine/camera/Camera.h"
#include "core/QelvFps.h"
#include "core/QelvGameSettings.h"
#include "core/QelvRootForSingletons.h"
#include "engine/Find.h"
#include "engine/FileIo.h"
#include "engine/Platform.h"

using core::QelvGameCore;
using core::QelvLoader;
using core::QelvLoaderState;
using engine::LogLevel;

namespace {

std::uint64_t Frame() { return engine::Time::frameCount(); }

// One piece of work and the frame it ran on. The defaulted comparison lets a test compare a whole
// list at once, order included.
struct Recorded {
  std::string what;
  std::uint64_t frame;
  bool operator==(const Recorded&) const = default;
};

// A provider that does nothing but write down its own start. The entry joins its name, the consent
// it was given and the object it was started on, as in "a consent [QElv]
// analytics::QelvAnalyticsApplication". The vector belongs to the test and has to outlive the
// provider.
struct ProviderProbe : analytics::IAnalyticsProvider {
  std::vector<std::string>* log;
  std::string name;
  ProviderProbe(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void Initialize(bool consent, engine::Component& root) override {
    log->push_back(name + (consent ? " consent " : " no consent ") + root.gameObject()->name);
  }
};

// Records every event the bus dispatches.
struct BusProbe {
  struct Seen {
    analytics::QelvAnalyticsEventType category;
    analytics::QelvAnalyticsApplicationEventType application;
    std::int32_t sequence;
  };
  std::vector<Seen> seen;
  // The handler keeps a pointer to this probe, so the probe must stay in place for as long as the
  // bus may dispatch to it.
  void Attach() {
    analytics::QelvAnalytics::AddOnLogEvent([this](analytics::QelvGameEvent e) {
      seen.push_back({e.QelvAnalyticsEventType, e.QelvAnalyticsApplicationEventType,
                      e.TryGetParam<std::int32_t>("sequenceId")});
    });
  }
};

// GoogleTest makes a new fixture for each test, so each starts with a temporary directory of its
// own, while launches inside one test can share it.
class LoaderTest : public ::testing::Test {
 protected:
  std::filesystem::path DataDir() const { return dir.Path() / "data"; }
  vktest::TempDir dir;
};

// Steps until the boot finishes, recording each loader state with the frame it was first seen in.
std::vector<std::pair<QelvLoaderState, std::uint64_t>> RunRecordingStates(vktest::Launch& launch, int maxFrames = 300) {
  std::vector<std::pair<QelvLoaderState, std::uint64_t>> states;
  // Starting from Unknown keeps that state out of the list, since an entry is added only when the
  // state differs from the last one seen.
  QelvLoaderState last = QelvLoaderState::Unknown;
  launch.engine.StepUntil([&] {
    // The loader is destroyed near the end of the boot, so it is looked up anew at each check and
    // may be null. A state that came and went between two checks is not recorded.
    if (QelvLoader* l = QelvLoader::Current(); l && l->State() != last) {
      last = l->State();
      states.emplace_back(last, Frame());
    }
    return core::BootFinished();
  }, maxFrames);
  return states;
}

}  // namespace

// Looks at the engine right after Boot, before the test steps a single frame, so the objects found
// here do not depend on the chain.
TEST_F(LoaderTest, BootCreatesTheCoreObjectsBeforeTheChainStarts) {
  vktest::Launch launch(DataDir());
  ASSERT_TRUE(launch.Boot());
  EXPECT_EQ(QelvGameCore::State(), QelvGameCore::CoreState::LoadedWaitSystems);
  ASSERT_NE(QelvGameCore::Instance(), nullptr);
  EXPECT_EQ(QelvGameCore::Instance()->gameObject()->name, "[Qelv] GameCore");
  engine::Transform* root = core::QelvRootForSingletons::Instance();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->gameObject().name, "[QElv] Singletons");
  EXPECT_TRUE(root->gameObject().scene()->persistent);
  std::vector<std::string> children;
  for (engine::Transform* c : root->children()) children.push_back(c->gameObject().name);
  // The comparison includes order, so it also pins the order of the singletons under the root.
  EXPECT_EQ(children, (std::vector<std::string>{"[QElv] core::QelvMainThreadDispatcherPlayMode",
                                                "[QElv] core::QelvRoutineRunner", "[QElv] core::QelvGameSettings",
                                                "[QElv] analytics::QelvAnalyticsApplication"}));
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
  // The settings asset comes on the settings singleton's first frame; the chain waits for it.
  EXPECT_EQ(QelvLoader::Current()->State(), QelvLoaderState::Unknown);
  EXPECT_EQ(launch.engine.log().Count(LogLevel::Error), 0u);
}

// The callbacks note a name and a frame, and the whole list is compared, so a change of order and
// a shift by one frame both make the test fail.
TEST_F(LoaderTest, RegisteredWorkRunsInItsFramesAndOrder) {
  std::vector<Recorded> rec;
  // The callbacks hold copies of this lambda, but the copies still refer to rec, so rec must
  // outlive the launch.
  auto note = [&rec](std::string what) { rec.push_back({std::move(what), Frame()}); };
  vktest::Launch::Options options;
  options.registrants = [&](engine::Engine&) {
    // The factory answers with an empty pointer: its call is noted, but no provider comes of it.
    QelvLoader::AnalyticsInitializeFuncList().Add([note] {
      note("factory");
      return std::shared_ptr<analytics::IAnalyticsProvider>();
    });
    QelvLoader::AfterAnalyticsInitializeFuncList().Add([note] { note("after analytics"); });
    QelvLoader::SystemsInitializeFuncListFirstPriority().Add([note] { note("first"); });
    QelvLoader::SystemsInitializeFuncList().Add([note] { note("normal"); });
    QelvLoader::SystemsInitializeFuncListLastPriority().Add([note] { note("last"); });
    QelvLoader::SystemsInitializeFuncListInGameSystems().Add([note] { note("in game 1"); });
    QelvLoader::SystemsInitializeFuncListInGameSystems().Add([note] { note("in game 2"); });
    QelvLoader::UpdateStateLoaderFuncList().Add([note](const std::string& text) { note("text " + text); });
  };
  vktest::Launch launch(DataDir(), options);
  ASSERT_TRUE(launch.Boot());
  auto states = RunRecordingStates(launch);
  ASSERT_TRUE(core::BootFinished());

  // The chain is marked started on frame 1 (the settings asset arrives that frame) and its first
  // state change comes back to the main thread on frame 2, where the first two steps run.
  const std::uint64_t s = 2;
  // With s = 2 the three priority lists take frames 3, 4 and 5, one frame for each list, whereas
  // the two in-game actions share frame 6 with the status text.
  EXPECT_EQ(rec, (std::vector<Recorded>{{"factory", s},
                                        {"after analytics", s},
                                        {"first", s + 1},
                                        {"normal", s + 2},
                                        {"last", s + 3},
                                        {"in game 1", s + 4},
                                        {"in game 2", s + 4},
                                        {"text Загрузка...", s + 4}}));
  // The three priority lists run under one state, LoadingAdditionalSystems, first seen on frame 3
  // and kept until frame 6. LoadedCore then follows on frame 7 and LoadedGame on frame 8.
  std::vector<std::pair<QelvLoaderState, std::uint64_t>> expected = {
      {QelvLoaderState::LoadingAnalytics, s},          {QelvLoaderState::LoadingAdditionalSystems, s + 1},
      {QelvLoaderState::LoadingExternalPackages, s + 4}, {QelvLoaderState::LoadedCore, s + 5},
      {QelvLoaderState::LoadedGame, s + 6}};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(QelvGameCore::State(), QelvGameCore::CoreState::LoadedAllSystems);
}

// Both launches use the same data directory, and the first is torn down before the second is made,
// as between two runs of the game. The load count must go from 1 to 2, while Installed belongs to
// the first launch alone.
TEST_F(LoaderTest, TwoLaunchesCountLoadsAndSendInstallOnlyOnce) {
  struct Expect {
    int loads;
    std::vector<analytics::QelvAnalyticsApplicationEventType> events;
  };
  using E = analytics::QelvAnalyticsApplicationEventType;
  const Expect launches[] = {{1, {E::Installed, E::Started}}, {2, {E::Started}}};
  for (const Expect& want : launches) {
    // Declared before the launch, and so destroyed after it, because the bus handler points into
    // it.
    BusProbe bus;
    vktest::Launch::Options options;
    options.registrants = [&](engine::Engine&) { bus.Attach(); };
    vktest::Launch launch(DataDir(), options);
    ASSERT_TRUE(launch.Boot());
    ASSERT_TRUE(launch.RunToFinish());
    EXPECT_EQ(engine::Stores::Save().GetInt("Qelv_load_i"), want.loads);
    // Stops on a wrong count, since the loop below indexes the seen events by the expected size.
    ASSERT_EQ(bus.seen.size(), want.events.size());
    for (size_t i = 0; i < want.events.size(); ++i) {
      EXPECT_EQ(bus.seen[i].category, analytics::QelvAnalyticsEventType::Application);
      EXPECT_EQ(bus.seen[i].application, want.events[i]);
      // Numbering starts at 0 in each launch: Installed is 0 and Started is 1 in the first, while
      // Started is 0 in the second.
      EXPECT_EQ(bus.seen[i].sequence, static_cast<std::int32_t>(i));
    }
  }
}

// In each list a registrant that throws stands before one that works, so the working one proves
// that the failure did not stop the list.
TEST_F(LoaderTest, FailingRegistrantsAreLoggedAndSkipped) {
  std::vector<std::string> started;
  std::vector<std::string> ran;
  vktest::Launch::Options options;
  options.registrants = [&](engine::Engine&) {
    using Factory = QelvLoader::ProviderFactory;
    // The four factories give a provider, a throw, an empty pointer and a second provider, in that
    // order. If "b" is started, neither the throw nor the empty pointer ended the loop.
    QelvLoader::AnalyticsInitializeFuncList().Add(Factory([&] { return std::make_shared<ProviderProbe>(&started, "a"); }));
    QelvLoader::AnalyticsInitializeFuncList().Add(Factory([]() -> std::shared_ptr<analytics::IAnalyticsProvider> {
      throw std::runtime_error("factory broke");
    }));
    QelvLoader::AnalyticsInitializeFuncList().Add(Factory([] { return std::shared_ptr<analytics::IAnalyticsProvider>(); }));
    QelvLoader::AnalyticsInitializeFuncList().Add(Factory([&] { return std::make_shared<ProviderProbe>(&started, "b"); }));
    for (auto* list : {&QelvLoader::AfterAnalyticsInitializeFuncList(), &QelvLoader::SystemsInitializeFuncListFirstPriority(),
                       &QelvLoader::SystemsInitializeFuncList(), &QelvLoader::SystemsInitializeFuncListLastPriority(),
                       &QelvLoader::SystemsInitializeFuncListInGameSystems()}) {
      // The name is copied into the closure, because the callback runs long after the loop
      // variable is gone.
      list->Add([name = list->Name()]() { throw std::runtime_error(name + " broke"); });
      list->Add([&ran, name = list->Name()] { ran.push_back(name); });
    }
    QelvLoader::UpdateStateLoaderFuncList().Add([](const std::string&) { throw std::runtime_error("receiver broke"); });
    QelvLoader::UpdateStateLoaderFuncList().Add([&ran](const std::string& text) { ran.push_back("text " + text); });
  };
  vktest::Launch launch(DataDir(), options);
  ASSERT_TRUE(launch.Boot());
  ASSERT_TRUE(launch.RunToFinish());

  EXPECT_EQ(started, (std::vector<std::string>{"a consent [QElv] analytics::QelvAnalyticsApplication",
                                               "b consent [QElv] analytics::QelvAnalyticsApplication"}));
  // Four factories were registered; the one that threw and the one that gave nothing leave no
  // entry behind.
  EXPECT_EQ(analytics::QelvAnalyticsApplication::AnalyticsProviders().size(), 2u);
  // The status text stands last because its receiver is called after the in-game list has run. The
  // throwing receiver before it does not keep the text from the second one.
  EXPECT_EQ(ran, (std::vector<std::string>{"AfterAnalyticsInitializeFuncList", "SystemsInitializeFuncListFirstPriority",
                                           "SystemsInitializeFuncList", "SystemsInitializeFuncListLastPriority",
                                           "SystemsInitializeFuncListInGameSystems", "text Загрузка..."}));
  auto& log = launch.engine.log();
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "factory broke"));
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "receiver broke"));
  for (const char* name : {"AfterAnalyticsInitializeFuncList broke", "SystemsInitializeFuncListFirstPriority broke",
                           "SystemsInitializeFuncList broke", "SystemsInitializeFuncListLastPriority broke",
                           "SystemsInitializeFuncListInGameSystems broke"})
    EXPECT_TRUE(log.Contains(LogLevel::Exception, name)) << name;
  // Six failing registrants and one failing receiver; the empty factory is dropped without a word.
  EXPECT_EQ(log.Count(LogLevel::Exception), 7u);
  // Exceptions are counted under a level of their own, so the seven above leave the error count at
  // zero.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// The switch stops the starting of providers and the sending of events, not the registered steps:
// the factory and the after action still run once.
TEST_F(LoaderTest, AnalyticsSwitchOffStillCallsFactoriesAndAfterActionsButStartsNothing) {
  int factories = 0, after = 0;
  std::vector<std::string> started;
  BusProbe bus;
  vktest::Launch::Options options;
  options.settings["qelvAnalyticsEnabled"] = false;
  options.registrants = [&](engine::Engine&) {
    bus.Attach();
    QelvLoader::AnalyticsInitializeFuncList().Add([&]() -> std::shared_ptr<analytics::IAnalyticsProvider> {
      ++factories;
      return std::make_shared<ProviderProbe>(&started, "p");
    });
    QelvLoader::AfterAnalyticsInitializeFuncList().Add([&] { ++after; });
  };
  vktest::Launch launch(DataDir(), options);
  ASSERT_TRUE(launch.Boot());
  ASSERT_TRUE(launch.RunToFinish());
  EXPECT_EQ(factories, 1);
  EXPECT_EQ(after, 1);
  // The factory did make a provider, so an empty list here means that its Initialize was not
  // called.
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(bus.seen.empty());
  EXPECT_TRUE(QelvLoader::AnalyticsInitializeFuncList().IsClosed());
  // The install event that was not sent leaves no mark in the preferences either.
  EXPECT_FALSE(engine::Stores::Prefs().HasKey(analytics::QelvAnalyticsApplication::AppInstallEventKey));
}

TEST_F(LoaderTest, WithoutAGameStartActionTheFinishRunsAtLoadedCore) {
  vktest::Launch launch(DataDir());
  ASSERT_TRUE(launch.Boot());
  // Held through a Ref, which turns false once the camera is destroyed, so it can still be tested
  // after the object is gone.
  engine::Ref<engine::Camera> camera = QelvLoader::Current()->coreCamera;
  ASSERT_TRUE(camera);
  launch.engine.Step();
  // Painted with the splash colour when the chain starts.
  EXPECT_EQ(camera->backgroundColor, (engine::Color{0.25f, 0.5f, 0.75f, 1}));
  ASSERT_TRUE(launch.engine.StepUntil([] { return QelvLoader::Current()->State() == QelvLoaderState::LoadedCore; }));
  // The finish ran at once: the camera went at the end of that frame, LoadedGame follows a frame later.
  EXPECT_FALSE(camera);
  launch.engine.Step();
  EXPECT_EQ(QelvLoader::Current()->State(), QelvLoaderState::LoadedGame);
  // Destroyed 0.1 s of game time later.
  launch.engine.StepFrames(5);
  // At 60 frames a second these 5 frames are about 0.083 s, short of 0.1 s. The 2 below bring it
  // to about 0.117 s, and by then the loader must be gone.
  EXPECT_NE(QelvLoader::Current(), nullptr);
  launch.engine.StepFrames(2);
  EXPECT_EQ(QelvLoader::Current(), nullptr);
  EXPECT_TRUE(core::BootFinished());
}

// The game keeps the finish callback instead of calling it at once, and the loader must stay in
// LoadedCore until the call comes. WaitLoadAll does not depend on that call: it completes while
// the hand-over is still held.
TEST_F(LoaderTest, GameStartActionHoldsTheHandOverUntilTheGameCallsBack) {
  std::function<void()> finish;
  int starts = 0;
  vktest::Launch::Options options;
  options.registrants = [&](engine::Engine&) {
    QelvLoader::SetGameStartActionAfterLoadCores([&](std::function<void()> f) {
      ++starts;
      finish = std::move(f);
    });
  };
  vktest::Launch launch(DataDir(), options);
  ASSERT_TRUE(launch.Boot());
  bool allLoaded = false;
  // The lambda captures nothing and takes the flag as a parameter, because the closure object dies
  // at the end of this statement while the coroutine goes on. A capture would dangle, whereas the
  // reference points at allLoaded, which lives to the end of the test.
  [](bool& done) -> engine::Task<> {
    co_await QelvGameCore::WaitLoadAll();
    done = true;
  }(allLoaded).Forget();
  // Two frames take the chain no further than its first steps, so the wait must still be pending.
  launch.engine.StepFrames(2);
  EXPECT_FALSE(allLoaded);
  // finish stays empty until the loader calls the start action, so this steps up to that call.
  ASSERT_TRUE(launch.engine.StepUntil([&] { return finish != nullptr; }));
  EXPECT_EQ(QelvGameCore::State(), QelvGameCore::CoreState::LoadedAllSystems);
  launch.engine.Step();  // tested once per frame
  EXPECT_TRUE(allLoaded);
  // Sixty more frames without the callback must not move the loader on by themselves.
  launch.engine.StepFrames(60);
  EXPECT_EQ(QelvLoader::Current()->State(), QelvLoaderState::LoadedCore);
  finish();
  finish();  // a second call changes nothing
  launch.engine.Step();
  EXPECT_EQ(QelvLoader::Current()->State(), QelvLoaderState::LoadedGame);
  ASSERT_TRUE(launch.RunToFinish(20));
  EXPECT_EQ(starts, 1);
  // Using the action does not clear it: it is still set after the boot has finished.
  EXPECT_TRUE(QelvLoader::GameStartActionAfterLoadCores());
}

TEST_F(LoaderTest, AfterTheLoaderIsGoneOnlyTheInGameListAndStartActionRemain) {
  int inGame = 0;
  vktest::Launch::Options options;
  options.registrants = [&](engine::Engine&) {
    QelvLoader::SystemsInitializeFuncListInGameSystems().Add([&] { ++inGame; });
    // An action that does nothing is enough: once the list has had an entry, finding it empty
    // later shows that it was cleared and not merely unused.
    QelvLoader::SystemsInitializeFuncListFirstPriority().Add([] {});
    // Calls finish from inside the start action, so the loader has to take the hand-over before
    // the action has returned.
    QelvLoader::SetGameStartActionAfterLoadCores([](std::function<void()> finish) { finish(); });
  };
  vktest::Launch launch(DataDir(), options);
  ASSERT_TRUE(launch.Boot());
  ASSERT_TRUE(launch.RunToFinish());
  EXPECT_EQ(inGame, 1);
  EXPECT_TRUE(QelvLoader::AnalyticsInitializeFuncList().IsClosed());
  EXPECT_TRUE(QelvLoader::AfterAnalyticsInitializeFuncList().IsClosed());
  EXPECT_TRUE(QelvLoader::SystemsInitializeFuncListFirstPriority().IsClosed());
  EXPECT_TRUE(QelvLoader::SystemsInitializeFuncList().IsClosed());
  EXPECT_TRUE(QelvLoader::SystemsInitializeFuncListLastPriority().IsClosed());
  EXPECT_TRUE(QelvLoader::UpdateStateLoaderFuncList().IsClosed());
  EXPECT_TRUE(QelvLoader::SystemsInitializeFuncListFirstPriority().Empty());
  // Unlike the lists above, this one stays open and keeps its entry after the entry has run.
  EXPECT_FALSE(QelvLoader::SystemsInitializeFuncListInGameSystems().IsClosed());
  EXPECT_EQ(QelvLoader::SystemsInitializeFuncListInGameSystems().Size(), 1u);
  EXPECT_TRUE(QelvLoader::GameStartActionAfterLoadCores());

  // A late registration is an error in the log and goes nowhere; nothing breaks.
  bool lateRan = false;
  QelvLoader::SystemsInitializeFuncList().Add([&] { lateRan = true; });
  QelvLoader::UpdateStateLoaderFuncList().Add([&](const std::string&) { lateRan = true; });
  // The late receiver was refused, so this text must not reach it.
  QelvLoader::UpdateStateLoader("late text");
  launch.engine.StepFrames(3);
  EXPECT_FALSE(lateRan);
  EXPECT_TRUE(QelvLoader::SystemsInitializeFuncList().Empty());
  // One error for each of the two late registrations; sending the late text adds none.
  EXPECT_EQ(launch.engine.log().Count(LogLevel::Error), 2u);
  EXPECT_TRUE(launch.engine.log().Contains(LogLevel::Error, "registration into SystemsInitializeFuncList after the loader"));
}

TEST_F(LoaderTest, TheChainStartsOnceAndItsFirstChangeLandsOnTheMainThread) {
  std::vector<std::thread::id> threads;
  vktest::Launch::Options options;
  options.registrants = [&](engine::Engine&) {
    QelvLoader::SystemsInitializeFuncListFirstPriority().Add([&] { threads.push_back(std::this_thread::get_id()); });
  };
  vktest::Launch launch(DataDir(), options);
  ASSERT_TRUE(launch.Boot());
  launch.engine.Step();
  QelvLoader* loader = QelvLoader::Current();
  // Marked started this frame; the state is stored only when the change is back on the main thread.
  EXPECT_TRUE(loader->ChainStarted());
  EXPECT_EQ(loader->State(), QelvLoaderState::Unknown);
  launch.engine.Step();
  EXPECT_EQ(loader->State(), QelvLoaderState::LoadingAnalytics);
  ASSERT_TRUE(launch.RunToFinish());
  // The extra frames give an unwanted second start of the chain time to show, which would raise
  // the load count above 1.
  launch.engine.StepFrames(30);
  EXPECT_EQ(engine::Stores::Save().GetInt("Qelv_load_i"), 1);
  // One entry means that the list ran once. Its id is that of the test's own thread, which steps
  // the engine and so is the main thread here.
  EXPECT_EQ(threads, (std::vector<std::thread::id>{std::this_thread::get_id()}));
}

TEST_F(LoaderTest, WithoutTheSettingsAssetTheLoaderWaits) {
  vktest::Launch::Options options;
  options.writeSettings = false;
  vktest::Launch launch(DataDir(), options);
  ASSERT_TRUE(launch.Boot());
  // Waiting must not turn into a start or a failure with time, so the loader is looked at after
  // many frames and not just the first.
  launch.engine.StepFrames(120);
  EXPECT_EQ(QelvLoader::Current()->State(), QelvLoaderState::Unknown);
  EXPECT_FALSE(QelvLoader::Current()->ChainStarted());
  EXPECT_TRUE(launch.engine.log().Contains(
      LogLevel::Error, "<color=red>[QelvGameSettings] QelvSettings Not Loaded == null</color>"));
  // A finished load leaves a count under this key, as the two-launch test shows, so its absence
  // means that the chain did not get to counting.
  EXPECT_FALSE(engine::Stores::Save().HasKey("Qelv_load_i"));
}

TEST_F(LoaderTest, AMistypedSettingsMemberIsNamedAndTheLoaderWaits) {
  vktest::Launch::Options options;
  // A string where a boolean is wanted makes the whole asset unusable, so the loader waits just as
  // it does without an asset, but the error names the member.
  options.settings["qelvAnalyticsEnabled"] = "yes";
  vktest::Launch launch(DataDir(), options);
  ASSERT_TRUE(launch.Boot());
  launch.engine.StepFrames(10);
  EXPECT_EQ(QelvLoader::Current()->State(), QelvLoaderState::Unknown);
  EXPECT_TRUE(launch.engine.log().Contains(LogLevel::Error, "\"qelvAnalyticsEnabled\" must be a boolean"));
}

TEST_F(LoaderTest, ASaveStoreThatCannotWriteIsReportedAndTheBootGoesOn) {
  // The hook decides for a temporary file whether its write may go on. Returning false for names
  // with "save" in them makes the save store fail while other files are still written.
  engine::SetAtomicWriteHookForTests([](const std::filesystem::path& temp) {
    return temp.filename().string().find("save") == std::string::npos;
  });
  vktest::Launch launch(DataDir());
  ASSERT_TRUE(launch.Boot());
  bool finished = launch.RunToFinish();
  engine::SetAtomicWriteHookForTests(nullptr);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(launch.engine.log().Contains(
      LogLevel::Error, "<color=red>[[Qelv] loading error: ] LoadingSaveLoad save load error:1!=0</color>"));
}

TEST_F(LoaderTest, DebugOverlaysFollowTheBuildKindAndTheirTemplates) {
  // The rows below are written in terms of the running build kind, so the same table holds for
  // debug and release builds.
  const bool debug = engine::Platform::Build() == engine::BuildKind::Debug;
  struct Case {
    bool inDebug, inRelease;
    const char* templateName;
    bool expectCounter;
  };
  // In a debug build {debug, !debug} is {true, false} and in a release build it is {false, true},
  // so the flag of the running kind is on in both. {!debug, debug} turns that flag off and the
  // other on, and no counter may appear. The last two rows show that a template name and a flag
  // are both needed.
  const Case cases[] = {
      {true, true, "QelvFps", true},        {debug, !debug, "QelvFps", true}, {!debug, debug, "QelvFps", false},
      {true, true, "", false},              {false, false, "QelvFps", false},
  };
  for (const Case& c : cases) {
    // A new directory for each row keeps the settings and saves of one row out of the next.
    vktest::TempDir caseDir;
    vktest::Launch::Options options;
    options.settings["fpsConsoleInDebug"] = c.inDebug;
    options.settings["fpsConsoleInRelease"] = c.inRelease;
    options.settings["fpsConsoleTemplate"] = c.templateName;
    // The debug console is switched on with no template: nothing is made and the chain goes on.
    options.settings["debugConsoleInDebug"] = true;
    options.settings["debugConsoleInRelease"] = true;
    vktest::Launch launch(caseDir.Path() / "data", options);
    ASSERT_TRUE(launch.Boot());
    ASSERT_TRUE(launch.RunToFinish());
    auto counters = engine::FindAllComponents<core::QelvFps>();
    // ASSERT stops the test before counters[0] is read from an empty list. The two flags and the
    // template name in the message tell which row failed.
    ASSERT_EQ(counters.size(), c.expectCounter ? 1u : 0u) << c.inDebug << c.inRelease << c.templateName;
    if (c.expectCounter) {
      EXPECT_EQ(counters[0]->transform().parent(), core::QelvRootForSingletons::Instance());
    }
  }
}

// Pins the numbers behind the names, so that inserting or reordering enumerators in a way that
// shifts these values fails here.
TEST_F(LoaderTest, StateValuesAreFixed) {
  EXPECT_EQ(static_cast<int>(QelvLoaderState::Unknown), 0);
  EXPECT_EQ(static_cast<int>(QelvLoaderState::LoadingSaveLoad), 1);
  EXPECT_EQ(static_cast<int>(QelvLoaderState::LoadingExternalPackages), 5);
  EXPECT_EQ(static_cast<int>(QelvLoaderState::LoadedGame), 7);
  EXPECT_EQ(static_cast<int>(QelvGameCore::CoreState::LoadedAllSystems), 3);
}
