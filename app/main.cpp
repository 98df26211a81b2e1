// The vorlakin program: parses the command line, opens the stores under the data directory,
// starts the embedded network server, makes every subsystem's start-up registrations
// explicitly, boots through the boot scene and runs the frame loop: headless in fixed frames,
// or drawn in a window (or offscreen for --screenshot).
#include <chrono>
#include <cstdio>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include "analytics/ProviderRegistration.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "app/AppNetwork.h"
#include "app/AppPackage.h"
#include "app/LogFile.h"
#include "app/GameApp.h"
#include "core/QelvBootScene.h"
#include "core/QelvGameCore.h"
#include "engine/CommandLine.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Stores.h"
#include "engine/render/SceneRenderer.h"
#include "game/GameRegistration.h"
#include "game/scenes/LevelScene.h"
#include "sdk/analytics/IAppAnalyticsService.h"
#include "server/Server.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine commandLine("vorlakin", "Vorlakin, a slingshot voxel-destruction game.");
  commandLine.AddFlag("headless", "run without a window, as fast as possible, in frames of 1/60 s");
  commandLine.AddInt("frames", "N", "stop after N frames (0: run until quit)", 0, 0);
  engine::render::AddRenderOptions(commandLine);
  app::AddNetworkOptions(commandLine);
  app::AddGameOptions(commandLine);
  app::AddPackageOptions(commandLine);
  commandLine.AddString("log", "FILE", "append every log line, info included, to FILE");
  if (auto exitCode = commandLine.ParseOrExit(argc, argv)) return *exitCode;
  commandLine.InstallClock();
  std::optional<engine::ScopedLogSink> logFile;
  if (commandLine.Given("log")) {
    auto sink = std::make_shared<app::FileLogSink>(commandLine.String("log"), engine::Log::Sink());
    if (!sink->IsOpen()) {
      std::fprintf(stderr, "vorlakin: cannot open the log file %s\n", commandLine.String("log").c_str());
      return 1;
    }
    logFile.emplace(std::move(sink));
  }
  // Nobody watches a headless or autoplay run: links, store pages and shares are recorded and
  // logged (kind and host) instead of starting a browser. Made before the window, which
  // reports its size to the platform.
  std::optional<engine::PlatformRecorder> unattended;
  if (commandLine.Flag("headless") || commandLine.Flag("autoplay")) {
    unattended.emplace();
    unattended->LogCalls(true);
  }
  // The engine owns the run's state, the stores among it: made first.
  engine::Engine::Options options;
  options.headless = commandLine.Flag("headless");
  engine::Engine engine(options);
  if (!engine::Stores::Open(commandLine.DataDir())) {
    std::fprintf(stderr, "vorlakin: cannot open the data directory %s\n", commandLine.DataDir().c_str());
    return 1;
  }
  // The local-notification stand-in keeps what is scheduled in the data directory.
  app::InstallDeviceServices();
  // The app-analytics service is a stand-in that keeps its calls in the data directory.
  sdk::AppAnalyticsClients::UseJournal(commandLine.DataDir() / "analytics-service.jsonl");
  std::string error;
  auto network = app::StartNetwork(commandLine, error);
  if (!network) {
    std::fprintf(stderr, "vorlakin: %s\n", error.c_str());
    return 1;
  }

  // Start-up registrations, in the order the phases need them: the core first, then the
  // subsystems that take part in the boot, then the boot scene.
  core::QelvGameCore::RegisterStartup(engine);
  analytics::QelvAnalyticsApplication::RegisterWithCore();
  analytics::RegisterProviders(engine);
  game::RegisterGame(engine);
  // The level scenes the settings asset lists. What the program adds to each of them once its
  // installer has built goes through engine.Service<game::LevelSceneHooks>().
  game::RegisterLevelScenes();
  // The earning-network package: its keeper and inactive root join every level scene after
  // the installer has built it.
  if (!app::InstallPackage(engine, commandLine, error)) {
    std::fprintf(stderr, "vorlakin: %s\n", error.c_str());
    return 2;
  }
  engine::SceneRegistry::Register(core::kBootSceneName, core::BuildBootScene);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // A window, or offscreen for a screenshot; headless runs draw nothing.
  std::unique_ptr<engine::render::SceneRenderer> renderer;
  const bool screenshot = commandLine.Given("screenshot");
  const bool autoplayShots = app::WantsOffscreenShots(commandLine);
  if (!options.headless || screenshot || autoplayShots) {
    auto launch = engine::render::RenderLaunchFrom(commandLine);
    if (autoplayShots && options.headless) launch.mode = engine::render::RenderMode::Offscreen;
    renderer = engine::render::SceneRenderer::Launch(engine, launch, error);
    if (!renderer) {
      std::fprintf(stderr, "vorlakin: %s\n", error.c_str());
      return 1;
    }
    engine.AddSystem(engine::SystemPhase::FrameStart, [&engine] {
      if (gStop) engine.RequestQuit();
    });
  }
  if (!engine.Boot(core::kBootSceneName)) return 1;
  app::GameSession session(engine, commandLine);

  // A headless run steps its own frames, also when it draws offscreen for the autoplay's shots.
  const long long frames = commandLine.Int("frames");
  if (renderer && !(options.headless && autoplayShots)) {
    int code = renderer->Run(frames);
    const bool dumped = session.Finish();
    engine.Shutdown();
    return dumped ? code : 1;
  }

  const auto frameTime = std::chrono::duration<double>(1.0 / 60.0);
  auto next = std::chrono::steady_clock::now();
  for (long long frame = 0; frames == 0 || frame < frames; ++frame) {
    if (gStop || engine.quitRequested() || engine::Platform::QuitRequested()) break;
    engine.Step();
    if (!options.headless) {
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
      std::this_thread::sleep_until(next);
    }
  }
  const bool booted = core::BootFinished();
  const bool dumped = session.Finish();
  engine.Shutdown();
  return booted && dumped ? 0 : 1;
}
