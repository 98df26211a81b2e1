// A pooled particle effect: it plays each time its object is switched on and returns its
// object to the pools when the run is over.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace engine::render {
class ParticleSystem;
}

namespace game {

class ParticleController : public engine::Component {
 public:
  void OnCreate() override;
  void OnEnable() override;

 private:
  engine::Ref<engine::render::ParticleSystem> _particleSystem;
  engine::ScopedConnection stopped_;
};

}  // namespace game
