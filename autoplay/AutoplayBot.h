// The autoplay bot: plays like a person through the UI and the input actions. It taps the
// lobby's upgrade buttons it can afford, picks an unlocked skin in the shop, starts, does the
// tutorial's pull, aim and release, shoots at the model with finger drags, takes the result
// screens' buttons (continue after a win, restart after a fail), and reports every finished
// attempt. After the last attempt it leaves the result screen and quits in the next lobby, so
// the level's fail is reported and the wallet saved. It accepts the result screens' video
// offer, waits out the full-screen ad and closes it, and closes the web-ad panel. The package's
// prompts come first: it
// closes the how-to panel, answers the rating prompt with Later and presses OK on any other
// popup (a version popup's OK leaves the game), taps TRY AGAIN while the offline panel is up,
// and in the lobby it waits while a notification card is up. Asked to, it opens the notification page once, for a look, and closes it.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "autoplay/AimPlanner.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "game/GameState.h"

namespace engine {
class GameObject;
}
namespace game {
class GameInstaller;
}
namespace network {
class AAdsController;
class NotificationUIController;
class PopupManager;
}

namespace autoplay {

struct AttemptResult {
  int level = 0;
  bool won = false;
  int shots = 0;
  float destroyed = 0;
  int coins = 0;
  // "level 3 won shots 5 destroyed 0.93 coins 0"
  std::string Line() const;
};

// What the bot needs of a level to aim: the slingshot's aim model and the voxels still standing.
struct AutoplayAim {
  std::function<std::optional<AimModel>()> model;
  std::function<std::vector<AimTarget>()> standing;
  // The ammunition left; a person does not pull an empty slingshot.
  std::function<int()> ammo;
  // The share of the standing stone a shot cannot break.
  std::function<float()> strongShare;
};

class AutoplayBot : public engine::Component {
 public:
  int attempts = 3;  // finished attempts, won or failed, before quitting (0: shop in the lobby and quit)
  std::uint32_t seed = 1;
  AutoplayAim aim;
  std::function<void(const AttemptResult&)> onAttempt;
  // Called each frame the bot takes a screenshot moment ("lobby", "shot", "result", "video",
  // "reward": the granted points on the result screen).
  std::function<void(const std::string&)> onMoment;
  // Opens the notification page once in a lobby (its moment "notifications"); a card on
  // screen is the moment "card".
  bool lookAtNotifications = false;

  const std::vector<AttemptResult>& Results() const { return results_; }
  bool Finished() const { return finished_; }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  enum class Phase { Idle, Down, Drag, Hold, Release, Wait };
  // True while a package prompt keeps the bot from the game this frame.
  bool PackagePrompts(game::GameState state);
  // The package's parts the bot looks at every frame, found once per package root: searching
  // the root's large tree by name each frame cost more than the rest of the bot.
  struct PackageParts {
    engine::Ref<engine::GameObject> root;
    engine::Ref<network::PopupManager> popup;
    engine::Ref<engine::GameObject> offline, howTo, bonusPopIn;
    engine::Ref<network::NotificationUIController> page;
    engine::Ref<network::AAdsController> webAd;
  };
  const PackageParts* Package();
  PackageParts package_;
  void Lobby(game::GameInstaller& level);
  void Tutorial(game::GameInstaller& level);
  void Play(game::GameInstaller& level);
  void Result(game::GameInstaller& level, bool won);
  void BeginAttempt(game::GameInstaller& level);
  void Shoot(engine::Vec2 drag, int holdFrames, int waitFrames);
  void StepGesture();
  // The full-screen ad, while one is up: true when it took this frame.
  bool WatchAd();
  // A package popup on screen is answered with OK: true when it took this frame.
  bool AnswerPopup();
  engine::Vec2 PlayPoint() const;

  std::mt19937 rng_;
  std::optional<AimPlanner> planner_;
  std::optional<engine::Vec3> lastTarget_;  // the last shot's target, until its outcome is seen
  size_t standingBefore_ = 0;               // standing voxels when it was fired
  std::vector<AttemptResult> results_;
  // The level the bookkeeping below is for (a handle: a new level may reuse the old address).
  engine::Ref<game::GameInstaller> level_;
  game::GameState lastState_ = game::GameState::None;
  AttemptResult current_;
  bool recorded_ = false;
  bool shopVisited_ = false;
  bool lobbyShot_ = false, playShot_ = false, resultShot_ = false, videoShot_ = false, rewardShot_ = false;
  int upgradesTried_ = 0;
  int ammoBeforeShot_ = -1;
  int cooldown_ = 0;
  bool finished_ = false;
  bool leaving_ = false;
  bool cardShot_ = false;
  int pageLook_ = 0;  // 0 not yet, 1 opening, 2 seen, 3 closed
  static constexpr std::chrono::seconds kListWait{20};
  std::chrono::steady_clock::time_point listWaitStart_{};
  // The gesture in progress.
  Phase phase_ = Phase::Idle;
  engine::Vec2 down_{}, drag_{};
  int phaseFrames_ = 0, dragFrames_ = 8, holdFrames_ = 40, waitFrames_ = 90;
};

}  // namespace autoplay
