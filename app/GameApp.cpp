/*
 * Turns the command line into one run of the game and its exit result. The session's constructor
 * opens the event log and registers sprites as needed, then, with autoplay on, takes one of three
 * paths: the rewarded round alone, the account round followed by the bot, or the bot without an
 * account round. Both bot paths first wait for the survey round. The callbacks and Finish meet in
 * the shared State, where a failed round leaves its mark.
 */
#include "app/GameApp.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "analytics/EventLogFile.h"
#include "app/AccountRound.h"
#include "app/AppPackage.h"
#include "app/RewardedRound.h"
#include "autoplay/AutoplayRun.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/UiDump.h"
#include "game/skins/SkinArt.h"

namespace app {

void AddGameOptions(engine::CommandLine& cl) {
  cl.AddFlag("autoplay", "a bot plays through the game's screens and input");
  cl.AddInt("levels", "N", "with --autoplay: quit after N finished attempts, won or failed (0: after shopping in the lobby)", 3, 0, 100000);
  cl.AddInt("seed", "S", "with --autoplay: the seed of the bot and of the game's random draws", 1, 0);
  cl.AddString("shots", "DIR", "with --autoplay: write lobby.png, shot.png and result.png into DIR");
  AddAccountRoundOptions(cl);
  AddRewardedRoundOptions(cl);
  cl.AddString("dump-ui", "FILE", "write the UI tree as JSON at exit");
  cl.AddString("analytics-log", "FILE", "append every analytics event to FILE, one JSON line each");
}

bool WantsOffscreenShots(const engine::CommandLine& cl) { return cl.Flag("autoplay") && cl.Given("shots"); }

struct GameSession::State {
  std::string dumpUi;
  std::unique_ptr<analytics::EventLogFile> analyticsLog;
  engine::Ref<autoplay::AutoplayBot> bot;
  // Also set when the rewarded round cannot start, so Finish reports either failure the same way.
  bool accountRoundFailed = false;
};

GameSession::GameSession(engine::Engine&, const engine::CommandLine& cl) : state_(std::make_unique<State>()) {
  state_->dumpUi = cl.String("dump-ui");
  if (cl.Given("analytics-log")) {
    state_->analyticsLog = std::make_unique<analytics::EventLogFile>(cl.String("analytics-log"));
    if (!state_->analyticsLog->IsOpen())
      engine::Log::Error("vorlakin: cannot open the analytics log " + cl.String("analytics-log"));
  }
  if (engine::render::SceneRenderer::Current()) game::SkinArt::RegisterSprites();
  if (!cl.Flag("autoplay")) return;
  autoplay::AutoplayOptions options;
  options.attempts = static_cast<int>(cl.Int("levels"));
  options.seed = static_cast<std::uint32_t>(cl.Int("seed"));
  if (cl.Given("shots")) options.shotsDir = cl.String("shots");
  // Tested before the account round, so it wins when both are asked for, and no bot is started
  // after it.
  if (WantsRewardedRound(cl)) {
    if (!StartRewardedRound(cl)) {
      state_->accountRoundFailed = true;
      engine::Platform::RequestQuit();
    }
    return;
  }
  if (WantsAccountRound(cl)) {
    // The callbacks may run later and hold this plain pointer, so the session has to outlive them;
    // options is copied because it is local.
    State* state = state_.get();
    StartAccountRound(options.seed, [state, options](bool succeeded) {
      if (succeeded) {
        AfterSurveyRound([state, options] { state->bot = autoplay::StartAutoplay(options); });
        return;
      }
      // The pages are left open over the lobby, so the game's bot could not play: the run ends
      // and says it failed.
      state->accountRoundFailed = true;
      engine::Platform::RequestQuit();
    });
    return;
  }
  State* state = state_.get();
  AfterSurveyRound([state, options] { state->bot = autoplay::StartAutoplay(options); });
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
GameSession::~GameSession() = default;

bool GameSession::Finish() {
  bool ok = !state_->accountRoundFailed && RewardedRoundSucceeded();
  if (state_->dumpUi.empty()) return ok;
  std::string error;
  // A written dump returns ok rather than true, so it cannot hide a failed round.
  if (engine::UiDump::Write(state_->dumpUi, error)) return ok;
  std::fprintf(stderr, "vorlakin: %s\n", error.c_str());
  return false;
}

}  // namespace app
