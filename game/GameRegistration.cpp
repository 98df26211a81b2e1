#include "game/GameRegistration.h"

#include "game/loader/GameLoader.h"
#include "game/scenes/PlaceholderLevel.h"
#include "game/scenes/SplashScreen.h"

namespace game {

void RegisterGame(engine::Engine& engine) {
  engine.AddStartupAction(engine::StartupPhase::Earliest, [] { GameLoader::RegisterAtEarliestPhase(); });
  RegisterSplashScreenScene();
  RegisterPlaceholderLevelScenes();
}

}  // namespace game
