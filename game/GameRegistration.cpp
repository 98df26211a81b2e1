/*
 * Queues the loader's hook to run later, in the engine's earliest phase, but registers scene and
 * template at once.
 */
#include "game/GameRegistration.h"

#include "game/loader/GameLoader.h"
#include "game/scenes/SplashScreen.h"
#include "game/view/SlingshotBand.h"

namespace game {

void RegisterGame(engine::Engine& engine) {
  engine.AddStartupAction(engine::StartupPhase::Earliest, [] { GameLoader::RegisterAtEarliestPhase(); });
  RegisterSplashScreenScene();
  RegisterSlingshotBandTemplate();
}

}  // namespace game
