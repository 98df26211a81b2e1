// The game's part of the program: its command-line options and what they start for one run
// (the analytics log, the UI's pictures when drawing, the autoplay bot, the UI dump at exit).
#pragma once
#include <memory>
#include <string>

#include "engine/CommandLine.h"
#include "engine/Engine.h"

namespace app {

// --autoplay, --levels N, --seed S, --shots DIR, --dump-ui FILE and --analytics-log FILE.
void AddGameOptions(engine::CommandLine& commandLine);
// True when the command line asks for a renderer that draws offscreen for --shots.
bool WantsOffscreenShots(const engine::CommandLine& commandLine);

class GameSession {
 public:
  GameSession(engine::Engine& engine, const engine::CommandLine& commandLine);
  ~GameSession();
  // At exit: writes the UI dump when asked. False when a requested dump could not be written
  // or the autoplay's account round failed.
  bool Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace app
