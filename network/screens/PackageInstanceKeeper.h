// Keeps the package's one root for the run. Every level scene brings a keeper and, beside it,
// a copy of the root that has never been active. The first keeper to wake registers its copy
// and activates it (the root then keeps itself across scene loads); every later one destroys
// its own copy unwoken, so none of that copy's hooks ever run, and raises
// OnLevelCompletedOrFailed. A registered root that was destroyed counts as none. The
// registration and the event are the run's: a new engine starts with neither. Main thread only.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class GameObject;
}

namespace network {

class PackageInstanceKeeper : public engine::Component {
 public:
  // Scene data: the inactive root placed beside this keeper.
  engine::Ref<engine::GameObject> CurrentQuosaGamesInstance;

  // The registered root; null before the first keeper or once it was destroyed.
  static engine::GameObject* instance();
  // Raised when a keeper after the first wakes, once per level scene load.
  static engine::Event<>& OnLevelCompletedOrFailed();

  void OnCreate() override;
};

}  // namespace network
