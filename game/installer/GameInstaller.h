// The level scene's installer: the scene builder sets its references, and when the scene
// wakes it builds the level's objects (LevelBuild), sets Setup on its first frame, runs the
// tick passes each frame, and tears everything down with its scene.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "game/Tick.h"
#include "game/installer/LevelBuild.h"

namespace game {

class GameInstaller : public engine::Component, public IUpdater {
 public:
  // Scene data; root is this object.
  LevelScene scene;
  // Objects the scene's references point into (adapters, assets): they live exactly as long as
  // the installer, so its teardown never meets one already gone.
  std::vector<std::shared_ptr<void>> owned;
  // Runs once, right after the build (built or not: Build() says which).
  std::function<void(GameInstaller&)> onBuilt;

  void AddTo(ITickable& tick) override { build_.Ticks().AddTo(tick); }
  void RemoveFrom(ITickable& tick) override { build_.Ticks().RemoveFrom(tick); }
  LevelBuild& Build() { return build_; }

  void OnCreate() override;
  void OnStart() override { build_.Start(); }
  void OnUpdate() override { build_.Ticks().TickPass(); }
  void OnFixedUpdate() override { build_.Ticks().TickFixedPass(); }
  void OnLateUpdate() override { build_.Ticks().TickLatePass(); }
  void OnDestroy() override { build_.Teardown(); }

 private:
  LevelBuild build_;
};

}  // namespace game
