// The first-run prompts, decided once per run when the cards of the first notification update
// are done: the how-to panel on the first opening, nothing on the second, and from the third
// on a try of the rating prompt offering points. Each run that decides counts one more
// opening under "AppOpenCount"; a run whose server call never completes decides nothing, nor
// does one whose version the version gate turned away.
#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class GameObject;
}

namespace network {

class RatingPopupTimer;
class UserController;

class SpecialPopupController : public engine::Component {
 public:
  // Scene data. Without a user controller set, the package root's is used.
  engine::Ref<UserController> userController;
  engine::Ref<engine::GameObject> howToPopup;  // carries an animated panel
  engine::Ref<RatingPopupTimer> ratingPopupController;
  bool hasCheckedSpecialPopup = false;
  std::int32_t POINTS_TO_REWARD_FOR_RATING = 100;

  static int AppOpenCount();  // 0 while absent

  void OnStart() override;
  void OnSpecialPopupCheck();

 private:
  void RewardRating();
  engine::ScopedConnection cardsDone_;
};

}  // namespace network
