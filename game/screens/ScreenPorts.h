// What the screens use of the level's other objects: the level loader's counters and scene
// road, the coin wallet, the slingshot's ammunition, the consolation coins, and the earning
// network's rewarded video. Small interfaces, so the level installer adapts the real objects
// and tests pass fakes.
#pragma once
#include <functional>
#include <string>

#include "engine/Event.h"

namespace game {

class ILevelProgression {
 public:
  virtual ~ILevelProgression() = default;
  virtual int CurrentUserGameLevel() const = 0;
  virtual int CurrentUserLevelCount() const = 0;
  virtual int CurrentUserGameLevelAttempt() const = 0;
  // Counts one more attempt and play and loads the current level again.
  virtual void RestartCurrentLevel() = 0;
  // Loads the current level (already advanced at completion), with no callback.
  virtual void LoadingLevel() = 0;
  // Advances and saves the level at a win: the next level, attempt 1, one more play.
  virtual void CompleteCurrentUserGameLevel() = 0;
};

class IScreenWallet {
 public:
  virtual ~IScreenWallet() = default;
  virtual int Coins() const = 0;
  virtual engine::Event<int>& OnCoinsChanged() = 0;
};

class IScreenSlingshot {
 public:
  virtual ~IScreenSlingshot() = default;
  virtual engine::Event<int>& OnUpdateAmmoEvent() = 0;
  virtual int Ammo() const = 0;
};

// The coin flight asset as the fail screen uses it.
class IConsolationCoins {
 public:
  virtual ~IConsolationCoins() = default;
  // Credits coins to the wallet and counts them in this level's reward.
  virtual void AddCoin(int coins) = 0;
  virtual int LevelCoinsReward() const = 0;
};

// The earning network's rewarded video for Game Points: the callback receives the points
// granted, 0 on any failure, exactly once.
class IRewardedVideo {
 public:
  virtual ~IRewardedVideo() = default;
  virtual void ShowRewardedVideo(bool isForPoints, std::function<void(int)> onPoints) = 0;
};

class UIManager;

// A lobby upgrade button (ammunition, size, power, accuracy) as the lobby drives it: set up
// with the level's wallet and slingshot, it raises its click with the stat's key and a callback
// for the new price.
class IUpgradeButton {
 public:
  virtual ~IUpgradeButton() = default;
  virtual void Setup(UIManager& uiManager) = 0;
  virtual engine::Event<const std::string&, const std::function<void(int)>&>& OnClickUpgradeButton() = 0;
  virtual void Destroy() = 0;
};

// Finds the package's ad controller under its registered root; none without the package. The
// finder is the run's: the program sets it for its run, and a fresh engine has none.
class RewardedVideoSource {
 public:
  using Finder = std::function<IRewardedVideo*()>;
  static IRewardedVideo* Find();
  static void SetFinder(Finder finder);
};

}  // namespace game
