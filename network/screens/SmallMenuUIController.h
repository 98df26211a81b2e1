// The small menu's buttons: a guest who has not yet seen the intro menu gets only Get Started;
// everybody else the notification and menu buttons. Applied whenever the menu is enabled and
// after Get Started is pressed, which remembers the intro as seen for good. Main thread only.
#pragma once
#include "engine/Component.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace network {

class SmallMenuUIController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::RectTransform> menuLayout;
  engine::Ref<engine::GameObject> notificationButton;
  engine::Ref<engine::GameObject> MenuButton;
  engine::Ref<engine::GameObject> GetStartedButton;

  void SetSmallMenuButtons();
  void MarkMenuAsSeen();

  void OnEnable() override { SetSmallMenuButtons(); }
};

// Builds the small menu on the package's canvas, its controller on it, and returns the menu's
// object. Small and at the top edge, between the energy label and the coins, so that it covers
// none of the lobby's buttons; it shows from the first lobby on.
engine::GameObject* BuildSmallMenu(engine::Transform& canvas);

}  // namespace network
