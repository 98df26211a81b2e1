/*
 * Runs packet loaders frame by frame in a test engine and checks the progress texts, the
 * completion signal and the failure path. The fixture tests drive a loader alone: its listeners
 * record into fixture fields while the engine is stepped until the signal comes or the frames run
 * out. A further test puts a packet loader into a full launch, where a failing packet must hold
 * the boot. The last one covers the splash controller, which places its window one step after its
 * scene loads.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/CoreTestHarness.h"
#include "engine/haptics/Haptics.h"
#include "core/QelvPacket.h"
#include "core/QelvPacketLoader.h"
#include "core/QelvSplashScreenController.h"
#include "engine/Find.h"
#include "engine/Templates.h"
#include "tests/support/TestEngine.h"

using core::QelvPacketLoader;
using engine::LogLevel;

namespace {
// A packet that loads over a few frames, reporting 50% then 100%.
struct SteppedPacket : core::QelvPacket {
  engine::Task<> Load() override {
    co_await engine::NextFrame();
    SetProgress(50);
    co_await engine::NextFrame();
    SetProgress(100);
  }
};

// Throws only after a frame has passed, so the error comes out of a resumed coroutine and not out
// of the call that started the load.
struct FailingPacket : core::QelvPacket {
  engine::Task<> Load() override {
    co_await engine::NextFrame();
    throw std::runtime_error("packet broke");
  }
};

// Members are destroyed in reverse order, so the engine, declared last, goes first, while the
// fields that the loader's listeners write to still exist. It is also built before the constructor
// body runs.
class PacketLoaderTest : public ::testing::Test {
 protected:
  PacketLoaderTest() {
    // Haptic calls are recorded in static state, so those of an earlier test would be counted
    // here.
    engine::Haptics::Reset();
  }
  // Its listeners write to the fixture, so loaders made in one test share the same texts and
  // signal count.
  std::shared_ptr<QelvPacketLoader> MakeLoader() {
    auto loader = std::make_shared<QelvPacketLoader>();
    loader->handleGlobalProgressState.Add([this](const std::string& t) {
      texts.push_back(t);
      times.push_back(engine::Time::timeAsDouble());
    });
    loader->allPacketLoaded.Add([this] {
      ++signals;
      signalTime = engine::Time::timeAsDouble();
    });
    return loader;
  }
  // False means the frames ran out with no signal. A signal count left over from an earlier run
  // would make it return true too soon.
  bool RunUntilSignal(int maxFrames = 600) {
    return engine.StepUntil([this] { return signals > 0; }, maxFrames);
  }
  std::vector<std::string> texts;
  std::vector<double> times;
  int signals = 0;
  double signalTime = -1;
  engine::TestEngine engine;
};
}  // namespace

// The signal is expected at 0.2 + 1/60, about 0.217 s, give or take one frame, so 0.2 to about
// 0.233 s passes.
TEST_F(PacketLoaderTest, NoPacketsReportsUpToDateAndSignalsOnce) {
  auto loader = MakeLoader();
  loader->LoadPacket();
  ASSERT_TRUE(RunUntilSignal());
  // Another 60 frames give a repeated signal or text the chance to show up.
  engine.StepFrames(60);
  EXPECT_EQ(texts, (std::vector<std::string>{"Проверка обновлений...", "Актуальная версия клиента!"}));
  EXPECT_EQ(signals, 1);
  // Two pauses of 100 ms of game time, after the hop through the pool.
  EXPECT_NEAR(signalTime, 0.2 + 1.0 / 60, 1.0 / 60 + 1e-6);
  auto calls = engine::Haptics::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].preset, engine::HapticPreset::LightImpact);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Info, "Start Loaded Pack"));
}

TEST_F(PacketLoaderTest, FeedbackSwitchAndAFailingHaptic) {
  struct Case {
    bool enabled;
    bool failHaptic;
    size_t played;
  };
  // A haptic that fails counts as not played, yet the texts and the signal still come and no
  // exception is logged. Feedback must never stop the load.
  for (Case c : {Case{false, false, 0}, Case{true, true, 0}, Case{true, false, 1}}) {
    engine::Haptics::Reset();
    texts.clear();
    // Without this the signal of the case before would end the next wait at once.
    signals = 0;
    auto loader = MakeLoader();
    loader->enabledFeedback = c.enabled;
    engine::Haptics::SetFailing(c.failHaptic);
    loader->LoadPacket();
    ASSERT_TRUE(RunUntilSignal());
    engine::Haptics::SetFailing(false);
    EXPECT_EQ(static_cast<size_t>(engine::Haptics::PlayedCount()), c.played);
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(engine.log().Count(LogLevel::Exception), 0u);
  }
}

TEST_F(PacketLoaderTest, PacketsLoadInOrderAndTheirTextsAreForwarded) {
  auto loader = MakeLoader();
  auto a = std::make_shared<SteppedPacket>();
  a->namePacket = "Levels";
  a->handleProgress = std::make_shared<core::QelvEventHandleString>();
  std::vector<std::string> ownReceiver;
  a->handleProgress->Add([&](const std::string& t) { ownReceiver.push_back(t); });
  auto silent = std::make_shared<SteppedPacket>();  // no progress receiver: loads silently
  silent->namePacket = "Quiet";
  loader->packets = {a, silent};
  loader->LoadPacket();
  ASSERT_TRUE(RunUntilSignal());
  // Only the first packet's steps appear between the opening and closing texts, since the second
  // has nothing to forward from.
  EXPECT_EQ(texts, (std::vector<std::string>{"Проверка обновлений...", "Levels... 50%", "Levels... 100%",
                                             "Загрузка завершена!"}));
  EXPECT_TRUE(a->Loaded());
  EXPECT_TRUE(silent->Loaded());
  // The loader took off only its own listener; the packet's own receiver stays.
  a->SetProgress(7);
  EXPECT_EQ(ownReceiver, (std::vector<std::string>{"Levels... 50%", "Levels... 100%", "Levels... 7%"}));
  EXPECT_EQ(texts.size(), 4u);
  EXPECT_EQ(signals, 1);
}

TEST_F(PacketLoaderTest, ProgressMarksLoadedAtOneHundred) {
  core::LoadPacketBundle p;
  p.namePacket = "Bundle";
  p.handleProgress = std::make_shared<core::QelvEventHandleString>();
  std::vector<std::string> seen;
  p.handleProgress->Add([&](const std::string& t) { seen.push_back(t); });
  // Loaded turns true at 100 and is not rounded up to: 99.5 still counts as loading. The text
  // keeps the fraction when there is one and prints 100 without decimals.
  p.SetProgress(99.5f);
  EXPECT_FALSE(p.Loaded());
  p.SetProgress(100);
  EXPECT_TRUE(p.Loaded());
  EXPECT_EQ(seen, (std::vector<std::string>{"Bundle... 99.5%", "Bundle... 100%"}));
  // This bundle has no progress receiver, so it also shows that reporting progress without one
  // works. Its Load finishes without waiting for a frame, and the task is done when the call
  // returns.
  core::LoadPacketBundle bundle;
  engine::Task<> t = bundle.Load();
  EXPECT_TRUE(t.IsDone());
  EXPECT_TRUE(bundle.Loaded());
}

TEST_F(PacketLoaderTest, AFailingPacketIsLoggedAndNeverSignals) {
  auto loader = MakeLoader();
  loader->packets = {std::make_shared<FailingPacket>()};
  loader->LoadPacket();
  // The packet throws after one frame; the 120 frames only bound the wait for a signal that must
  // not come.
  EXPECT_FALSE(RunUntilSignal(120));
  EXPECT_TRUE(engine.log().Contains(LogLevel::Exception, "packet broke"));
}

TEST(LoaderWithPacketsTest, LoadingTextsReachTheLoaderAndAFailingPacketHoldsTheBoot) {
  struct Case {
    bool fail;
    std::vector<std::string> texts;
    bool finished;
  };
  // The bundle goes straight to 100%, so it gives one progress text. With the failing packet the
  // opening text is the last one seen.
  const Case cases[] = {
      {false, {"Проверка обновлений...", "Bundle... 100%", "Загрузка завершена!"}, true},
      {true, {"Проверка обновлений..."}, false},
  };
  for (const Case& c : cases) {
    vktest::TempDir dir;
    std::vector<std::string> texts;
    vktest::Launch::Options options;
    // The listener is handed over in the options so that it is in place for the launch. It refers
    // to the local texts, which are declared before the launch and so outlive it.
    options.registrants = [&](engine::Engine&) {
      core::QelvLoader::UpdateStateLoaderFuncList().Add([&](const std::string& t) { texts.push_back(t); });
    };
    vktest::Launch launch(dir.Path() / "data", options);
    ASSERT_TRUE(launch.Boot());
    auto packets = std::make_shared<QelvPacketLoader>();
    std::shared_ptr<core::QelvPacket> packet;
    if (c.fail) packet = std::make_shared<FailingPacket>();
    else packet = std::make_shared<core::LoadPacketBundle>();
    packet->namePacket = "Bundle";
    packet->handleProgress = std::make_shared<core::QelvEventHandleString>();
    packets->packets = {packet};
    // Set between the boot and the run to the finish, so the loader finds this packet loader when
    // it reaches the external packages.
    core::QelvLoader::Current()->packetLoader = packets;
    // In the failing case all 600 frames pass and the result is false.
    EXPECT_EQ(launch.RunToFinish(600), c.finished);
    EXPECT_EQ(texts, c.texts);
    if (c.fail) {
      // The state shows where the boot stopped: it stays at the packages step and does not skip
      // past the failure.
      EXPECT_EQ(core::QelvLoader::Current()->State(), core::QelvLoaderState::LoadingExternalPackages);
      EXPECT_TRUE(launch.engine.log().Contains(LogLevel::Exception, "packet broke"));
    } else {
      // The loader took its listeners off the packet loader when the packets were done.
      EXPECT_EQ(packets->allPacketLoaded.Count(), 0u);
      EXPECT_EQ(packets->handleGlobalProgressState.Count(), 0u);
    }
  }
}

TEST(SplashScreenControllerTest, PlacesItsWindowInTheActiveSceneOnTheFirstFrame) {
  engine::TestEngine engine;
  engine::Templates::Register("LoadedWindow", [](engine::GameObject&) {});
  engine::SceneRegistry::Register("Splash", [](const engine::Scene&) {
    engine::GameObject::Create("splash")->AddComponent<core::QelvSplashScreenController>()->_windowLoadedTemplate =
        "LoadedWindow";
    // A controller with no template set must do nothing and log no error.
    engine::GameObject::Create("empty")->AddComponent<core::QelvSplashScreenController>();
  });
  engine.scenes().LoadSceneNow("Splash");
  // Loading the scene only creates the controllers; the window comes with the first step.
  EXPECT_EQ(engine::FindObject("LoadedWindow"), nullptr);
  engine.Step();
  engine::GameObject* window = engine::FindObject("LoadedWindow");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->scene()->name, "Splash");
  EXPECT_EQ(engine.log().Count(LogLevel::Error), 0u);
}
