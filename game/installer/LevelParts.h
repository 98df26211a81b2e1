// What the level installer wires, as it sees each part: the voxel model, the slingshot, the
// wallet and the coin flight. The level scene's real components implement these; tests pass
// recording ones.
#pragma once
#include <memory>
#include <string>

#include "engine/Event.h"
#include "game/IGameState.h"
#include "game/Tick.h"
#include "game/installer/PlayerManager.h"
#include "game/screens/ScreenPorts.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace game {

class ILevelModel {
 public:
  virtual ~ILevelModel() = default;
  // The destroyed fraction divided by the win fraction, at every change.
  virtual engine::Event<float>& OnProgressDestroyObjectEvent() = 0;
  // Once the destroyed fraction passes the win fraction.
  virtual engine::Event<>& OnFullDestroyModelEvent() = 0;
  virtual void Setup() = 0;
  // The fraction of the voxels destroyed so far, 0..1.
  virtual float DestroyedFraction() const = 0;
};

class ILevelSlingshot : public IScreenSlingshot, public IPlayerSlingshot {
 public:
  // When a projectile ends with none alive and no ammunition left.
  virtual engine::Event<>& OnEmptyAmmoMagazineEvent() = 0;
};

// The wallet the installer builds with the state machine.
class ILevelWallet : public IScreenWallet {
 public:
  virtual void Destroy() = 0;
};

// The coin flight: voxels turned into coins that fly to the HUD's coin icon.
class ICoinFlight : public IConsolationCoins {
 public:
  virtual void Setup(IUpdater& updater, IGameStateChanger& stateChanger, engine::RectTransform* iconCoins,
                     IScreenWallet& wallet, engine::Canvas& canvas) = 0;
  // The ticker the flight registered, to take it out at teardown.
  virtual ITickable* Ticker() = 0;
};

struct PreLaunchItem {
  std::string Template;  // a named object template
  int Amount = 0;
};

}  // namespace game
