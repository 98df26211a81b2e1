// The small in-game menu's visibility: hidden once the lobby starts a level, shown again at the
// next level load (the package's level-change event). Its listeners learn each change through
// OnMenuEnabled, also when no menu elements are placed. The subscriptions last the run, as the
// root that holds this controller does. Main thread only.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace engine {
class AnimatedPanel;
class GameObject;
}  // namespace engine

namespace network {

class GameuUIController : public engine::Component {
 public:
  // Scene data: the small menu's elements, shown and hidden together.
  std::vector<engine::Ref<engine::GameObject>> smallMenuElements;
  // Scene data: the full-screen loader panel; may be empty.
  engine::Ref<engine::AnimatedPanel> solidLoader;
  static constexpr double kDebugLevelSeconds = 5.0;

  // Raised with the small menu's new visibility. One per run.
  static engine::Event<bool>& OnMenuEnabled();

  void SetMenu(bool shown);
  // A debug button's stand-in for a level change: the loader covers the package and the small
  // menu hides for five seconds of game time, then both come back as they were.
  void GoNextLevelDebug();

  void OnCreate() override;
};

}  // namespace network
