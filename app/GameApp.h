// The game's part of the program: its registrations (the level loader, the between-levels
// scene, the level scenes with their templates, the generated pictures), the autoplay bot and
// the UI dump, with their command-line options.
#pragma once
#include <memory>
#include <string>

#include "engine/CommandLine.h"
#include "engine/Engine.h"

namespace app {

// --autoplay, --levels N, --seed S, --shots DIR and --dump-ui FILE.
void AddGameOptions(engine::CommandLine& commandLine);
// Before the boot, after the game's own registrations: the level scenes (replacing the
// stand-ins of the same names) and their templates.
void RegisterGameContent(engine::Engine& engine);
// With a renderer: the pictures the UI names.
void RegisterGamePictures();
// True when the command line asks for a renderer that draws offscreen for --shots.
bool WantsOffscreenShots(const engine::CommandLine& commandLine);

class GameSession {
 public:
  GameSession(engine::Engine& engine, const engine::CommandLine& commandLine);
  ~GameSession();
  // At exit: writes the UI dump when asked. False when a requested dump could not be written.
  bool Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace app
