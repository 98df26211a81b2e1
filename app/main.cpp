// The vorlakin program: parses the command line, opens the stores under the data directory,
// makes every subsystem's start-up registrations explicitly, boots through the boot scene and
// runs the frame loop.
#include <chrono>
#include <csignal>
#include <thread>

#include "analytics/QelvAnalyticsApplication.h"
#include "core/QelvBootScene.h"
#include "core/QelvGameCore.h"
#include "engine/CommandLine.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Stores.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine commandLine("vorlakin", "Vorlakin, a slingshot voxel-destruction game.");
  commandLine.AddFlag("headless", "run without a window, as fast as possible, in frames of 1/60 s");
  commandLine.AddInt("frames", "N", "stop after N frames (0: run until quit)", 0, 0);
  if (auto exitCode = commandLine.ParseOrExit(argc, argv)) return *exitCode;
  commandLine.InstallClock();
  engine::Stores::Open(commandLine.DataDir());

  engine::Engine::Options options;
  options.headless = commandLine.Flag("headless");
  engine::Engine engine(options);

  // Start-up registrations, in the order the phases need them: the core first, then the
  // subsystems that take part in the boot, then the boot scene.
  core::QelvGameCore::RegisterStartup(engine);
  analytics::QelvAnalyticsApplication::RegisterWithCore();
  engine::SceneRegistry::Register(core::kBootSceneName, core::BuildBootScene);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!engine.Boot(core::kBootSceneName)) return 1;

  const long long frames = commandLine.Int("frames");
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
  engine.Shutdown();
  return booted ? 0 : 1;
}
