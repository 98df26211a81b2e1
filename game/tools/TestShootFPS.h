// A level-editing tool for checking hits by hand: with its own input, every frame in which the
// touch was pressed it casts a ray from the main camera through the touch position, 100 units
// long, against its layers. The hit is kept for inspection; the game does not use it.
#pragma once
#include <memory>
#include <optional>

#include "engine/Component.h"
#include "engine/physics/Physics.h"
#include "game/input/PlayerInput.h"

namespace game {

class TestShootFPS : public engine::Component {
 public:
  static constexpr float kRayLength = 100;

  engine::LayerMask _layer = engine::kAllLayers;

  const std::optional<engine::RaycastHit>& LastHit() const { return lastHit_; }
  int Shots() const { return shots_; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<PlayerInput> _input;
  std::optional<engine::RaycastHit> lastHit_;
  int shots_ = 0;
};

}  // namespace game
