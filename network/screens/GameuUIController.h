// The small in-game menu's visibility: hidden once the lobby starts a level, shown again at the
// next level load (the package's level-change event). Its listeners learn each change through
// OnMenuEnabled, also when no menu elements are placed. The subscriptions last the run, as the
// root that holds this controller does. Main thread only.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class GameObject;
}

namespace network {

class GameuUIController : public engine::Component {
 public:
  // Scene data: the small menu's elements, shown and hidden together.
  std::vector<engine::Ref<engine::GameObject>> smallMenuElements;

  // Raised with the small menu's new visibility. One per run.
  static engine::Event<bool>& OnMenuEnabled();

  void SetMenu(bool shown);

  void OnCreate() override;
};

}  // namespace network
