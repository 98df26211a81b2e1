/*
 * Drives the analytics application frame by frame and checks its time count, its heartbeats and
 * the events it sends at start, pause and relaunch. Most tests create the application through
 * App(), listen on the bus and step the engine, then compare what arrived in seen. Where Listen()
 * is called matters: after Initialize it leaves the install and start events out, before it they
 * are recorded. Time means scaled game time, by default 1/60 s a frame, so 60 frames count as one
 * second. The last test runs two launches over one data directory to show what is kept between
 * them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/QelvAnalytics.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "tests/support/CoreTestHarness.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"

using analytics::QelvAnalytics;
using analytics::QelvAnalyticsApplication;
using analytics::QelvAnalyticsEventType;
using analytics::QelvGameEvent;
using AppEvent = analytics::QelvAnalyticsApplicationEventType;

namespace {
// What the listener keeps of an event. The time is the engine's when the event arrived, not a
// value read from the event itself.
struct Seen {
  QelvAnalyticsEventType category;
  AppEvent application;
  double time;
  std::string timeInApp;
};

// The analytics application on its own, as the core creates it, with stores in memory.
class ApplicationTest : public ::testing::Test {
 protected:
  // A case of a table starts a run of its own.
  void NewRun() {
    run.reset();
    run.emplace();
  }
  engine::TestEngine& engine() { return *run; }
  // Created on first use, so a test can write prefs beforehand, and created again after a table
  // row has destroyed the previous one.
  QelvAnalyticsApplication& App() {
    if (!QelvAnalyticsApplication::HasInstance()) QelvAnalyticsApplication::InstantiateSingleton(true);
    return *QelvAnalyticsApplication::Instance();
  }
  void Listen() {
    QelvAnalytics::AddOnLogEvent([this](QelvGameEvent e) {
      seen.push_back({e.QelvAnalyticsEventType, e.QelvAnalyticsApplicationEventType, engine::Time::timeAsDouble(),
                      e.TryGetParam<std::string>("timeInApp")});
    });
  }
  std::vector<double> Heartbeats() const {
    std::vector<double> out;
    for (const Seen& s : seen)
      if (s.category == QelvAnalyticsEventType::Heartbeat) out.push_back(s.time);
    return out;
  }
  static void Send() {
    QelvGameEvent e;
    e.QelvAnalyticsEventType = QelvAnalyticsEventType::Custom;
    QelvAnalytics::LogEvent(e);
  }
  std::vector<Seen> seen;
  // Declared after seen and so destroyed before it: the listener writes into seen, which must
  // outlive whatever the engine still dispatches while it goes down.
  std::optional<engine::TestEngine> run{std::in_place};
};

struct ThrowingProvider : analytics::IAnalyticsProvider {
  void Initialize(bool, engine::Component&) override { throw std::runtime_error("provider broke"); }
};
struct CountingProvider : analytics::IAnalyticsProvider {
  int starts = 0;
  void Initialize(bool, engine::Component&) override { ++starts; }
};
}  // namespace

TEST_F(ApplicationTest, TimeInAppRoundsHalvesToEven) {
  struct Case {
    int frames;
    double delta;
    int seconds;
  };
  // 0.25 and 0.125 add up without error in binary, so the halves are real halves: 10 frames make
  // 2.5 and round to 2, 14 make 3.5 and round to 4, 2 make 0.5 and round to 0.
  const Case cases[] = {{10, 0.25, 2}, {14, 0.25, 4}, {6, 0.25, 2}, {2, 0.25, 0}, {500, 0.25, 125}, {1, 0.125, 0}};
  for (const Case& c : cases) {
    NewRun();
    QelvAnalyticsApplication& app = App();
    engine().StepFrames(c.frames, c.delta);
    EXPECT_EQ(app.GetTotalTimeInApp(), c.seconds) << c.frames << " x " << c.delta;
    // Destroyed here so that the next row's App() builds a new application that counts from zero.
    engine::DestroyImmediate(app.gameObject());
  }
}

TEST_F(ApplicationTest, TimeInAppIsSentAsText) {
  App();
  Listen();
  engine().StepFrames(10, 0.25);
  Send();
  // The unrounded sum goes on growing between events: 2.5 s was sent as "2", and one more second
  // makes 3.5, sent as "4", not "3".
  engine().StepFrames(4, 0.25);
  Send();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].timeInApp, "2");
  EXPECT_EQ(seen[1].timeInApp, "4");
}

TEST_F(ApplicationTest, TimeInAppKeepsGrowingAfterManyHours) {
  // 150 hours in, a 32-bit float would no longer take a 60th of a second.
  engine::Stores::Prefs().SetInt(QelvAnalyticsApplication::TimeInAppKey, 150 * 3600);
  // The application has to be created after the pref is written, since it takes up the saved
  // seconds as its starting point. Near 540000 a float moves in steps of 0.0625, so adding 0.0167
  // would round back to the same value.
  QelvAnalyticsApplication& app = App();
  engine().StepFrames(600);
  EXPECT_EQ(app.GetTotalTimeInApp(), 150 * 3600 + 10);
}

TEST_F(ApplicationTest, NothingCountsWhileTimeIsStopped) {
  QelvAnalyticsApplication& app = App();
  Listen();
  engine().StepFrames(60);
  engine::Time::SetTimeScale(0);
  // At normal speed these frames would be 120 s and bring several heartbeats; at time scale 0 they
  // add nothing.
  engine().StepFrames(60 * 120);
  engine::Time::SetTimeScale(1);
  EXPECT_EQ(app.GetTotalTimeInApp(), 1);
  EXPECT_TRUE(Heartbeats().empty());
  // 1 s before the stop and 29 s after it make the 30 s of the delay, hence exactly one heartbeat.
  engine().StepFrames(60 * 29);
  EXPECT_EQ(Heartbeats().size(), 1u);
}

// Heartbeats over two minutes of game time in frames of 1/60 s.
TEST_F(ApplicationTest, HeartbeatTiming) {
  struct Case {
    const char* name;
    bool initialize;
    double eventEvery;  // seconds between the test's own events; 0 for none
    std::vector<double> heartbeats;
  };
  // In the 40 s row, the beat at 30 would be followed by one at 60, but the event at 40 moves it
  // to 70; the event at 80 then moves the next from 100 to 110.
  const Case cases[] = {
      // The start events at Initialize restart the delay, like every event.
      {"analytics on, no events", true, 0, {30, 60, 90, 120}},
      {"an event every 10 s keeps it quiet", true, 10, {}},
      {"an event every 40 s", true, 40, {30, 70, 110}},
      // Off: nothing restarts the delay but the heartbeat itself.
      {"analytics off", false, 10, {30, 60, 90, 120}},
  };
  for (const Case& c : cases) {
    NewRun();
    seen.clear();
    const double start = engine::Time::timeAsDouble();
    App();
    // Skipping Initialize is what "analytics off" means here: the test's events still go over the
    // bus, but they no longer restart the delay.
    if (c.initialize) QelvAnalyticsApplication::Initialize(true, {});
    Listen();
    double nextEvent = c.eventEvery;
    for (int frame = 1; frame <= 120 * 60; ++frame) {
      engine().Step();
      double t = engine::Time::timeAsDouble() - start;
      // The small allowance catches a sum of frame times that lands just below the due time, which
      // would otherwise send the event a frame late.
      if (c.eventEvery > 0 && t + 1e-9 >= nextEvent) {
        Send();
        nextEvent += c.eventEvery;
      }
    }
    std::vector<double> beats = Heartbeats();
    ASSERT_EQ(beats.size(), c.heartbeats.size()) << c.name;
    for (size_t i = 0; i < beats.size(); ++i) {
      // Heartbeats are checked once a frame, so one may come up to a frame after its due time.
      EXPECT_NEAR(beats[i] - start, c.heartbeats[i], 1.0 / 60 + 1e-6) << c.name;
    }
    for (const Seen& s : seen) {
      if (s.category == QelvAnalyticsEventType::Heartbeat) {
        EXPECT_EQ(s.application, AppEvent::Undefined);
      }
    }
    engine::DestroyImmediate(App().gameObject());
  }
}

// Runs the heartbeat manager on a clock the test sets by hand. The application is still needed,
// because heartbeats go through the bus, which stamps them from it; no frame is stepped, so its
// own heartbeat stays silent.
TEST(HeartbeatManagerTest, InjectedTime) {
  engine::TestEngine engine;
  analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
  int beats = 0;
  QelvAnalytics::AddOnLogEvent([&](QelvGameEvent e) { beats += e.QelvAnalyticsEventType == QelvAnalyticsEventType::Heartbeat; });
  double now = 100;
  analytics::QelvAnalyticsHeartbeatManager heartbeat([&] { return now; });
  EXPECT_EQ(heartbeat.LastHeartbeatTime(), 100);
  struct Step {
    double now;
    int beats;
    double last;
  };
  // Time going backwards (a restarted clock) restarts the delay from there.
  const Step steps[] = {{129.9, 0, 100}, {130, 1, 130}, {159, 1, 130}, {50, 1, 50}, {79.5, 1, 50}, {80, 2, 80}};
  // The delay ends at exactly 30 s: 129.9 is too early and 130 beats. At 50 the clock is behind
  // the last beat, so 50 becomes the new base without a beat; 79.5 is then 29.5 s on, and 80
  // beats.
  for (const Step& s : steps) {
    now = s.now;
    heartbeat.CheckForHeartbeat();
    EXPECT_EQ(beats, s.beats) << s.now;
    EXPECT_EQ(heartbeat.LastHeartbeatTime(), s.last) << s.now;
  }
  now = 200;
  heartbeat.ResetHeartbeat();
  EXPECT_EQ(heartbeat.LastHeartbeatTime(), 200);
}

TEST_F(ApplicationTest, InstallOnceThenStartEveryLaunch) {
  App();
  Listen();
  QelvAnalyticsApplication::Initialize(true, {});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].application, AppEvent::Installed);
  EXPECT_EQ(seen[1].application, AppEvent::Started);
  EXPECT_EQ(engine::Stores::Prefs().GetInt(QelvAnalyticsApplication::AppInstallEventKey), 1);
  seen.clear();
  // Sends the start event a second time, as a later launch would. The pref set by the first
  // install event keeps Installed from being sent again.
  App().GameAppStartEvent();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].application, AppEvent::Started);
}

TEST_F(ApplicationTest, AThrowingProviderDoesNotStopTheOthers) {
  App();
  Listen();
  auto counting = std::make_shared<CountingProvider>();
  // The throwing provider comes first, so the second one is reached only if the exception is
  // caught per provider and logged.
  QelvAnalyticsApplication::Initialize(true, {std::make_shared<ThrowingProvider>(), counting});
  EXPECT_EQ(counting->starts, 1);
  EXPECT_TRUE(engine().log().Contains(engine::LogLevel::Exception, "provider broke"));
  EXPECT_EQ(seen.size(), 2u);  // install and start still went out
  EXPECT_EQ(QelvAnalytics::ListenerCount(), 2u);  // the test's and the application's own
}

TEST_F(ApplicationTest, PauseSavesAndResumeRestartsTheHeartbeat) {
  QelvAnalyticsApplication& app = App();
  QelvAnalyticsApplication::Initialize(true, {});
  Listen();
  int pauses = 0, resumes = 0;
  auto p = QelvAnalyticsApplication::OnAppPauseEvent().Connect([&] { ++pauses; });
  auto r = QelvAnalyticsApplication::OnAppResumeEvent().Connect([&] { ++resumes; });
  engine().StepFrames(60 * 20);
  engine().SetPaused(true);
  EXPECT_EQ(pauses, 1);
  // Pausing writes the time to the prefs at once, so a process ended in the background loses
  // nothing counted so far.
  EXPECT_EQ(engine::Stores::Prefs().GetInt(QelvAnalyticsApplication::TimeInAppKey), 20);
  engine().SetPaused(false);
  EXPECT_EQ(resumes, 1);
  EXPECT_NEAR(app.Heartbeat()->LastHeartbeatTime(), engine::Time::timeAsDouble(), 1e-9);
  // This is 49 s of running in all, past the old due time of 30 s, but only 29 s since the resume.
  engine().StepFrames(60 * 29);
  // No application event on pause or resume, and the heartbeat due at 30 s was put off.
  EXPECT_TRUE(seen.empty());
  // One second completes the 30 s since the resume; the extra frame absorbs rounding in the summed
  // frame times.
  engine().StepFrames(60 + 1);
  EXPECT_EQ(Heartbeats().size(), 1u);
}

TEST(ApplicationLaunchTest, TimeInAppSurvivesARestart) {
  vktest::TempDir dir;
  {
    vktest::Launch launch(dir.Path() / "data");
    ASSERT_TRUE(launch.Boot());
    launch.engine.StepFrames(100 * 60);
  }  // quit: the time in app is saved
  EXPECT_TRUE(engine::Stores::DataDir().empty());  // the run and its stores are gone
  // Declared before the launch so that it outlives it: the listener holds a reference to this
  // vector.
  std::vector<std::string> times;
  vktest::Launch::Options options;
  // The listener is registered through the launch options because the start event is sent during
  // the launch, before the test could subscribe itself.
  options.registrants = [&](engine::Engine&) {
    QelvAnalytics::AddOnLogEvent([&](QelvGameEvent e) { times.push_back(e.TryGetParam<std::string>("timeInApp")); });
  };
  vktest::Launch launch(dir.Path() / "data", options);
  ASSERT_TRUE(launch.Boot());
  ASSERT_TRUE(launch.RunToFinish());
  ASSERT_EQ(times.size(), 1u);  // only the start event on the second launch
  EXPECT_EQ(times[0], "100");
  launch.engine.StepFrames(60 * 5);
  // A lower bound, as the frames run by RunToFinish may add to the 100 s saved and the 5 s stepped
  // here.
  EXPECT_GE(QelvAnalyticsApplication::Instance()->GetTotalTimeInApp(), 105);
}
