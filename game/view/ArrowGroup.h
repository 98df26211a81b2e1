// A pointer that pulses: from its first frame its scale swings to 1.2 and back every 0.5
// seconds, forever; the swing stops with the object.
#pragma once
#include "engine/Component.h"

namespace game {

class ArrowGroup : public engine::Component {
 public:
  static constexpr float kPulseScale = 1.2f;
  static constexpr float kPulseSeconds = 0.5f;

  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace game
