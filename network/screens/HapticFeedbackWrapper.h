// A vibration a scene's button can be bound to: one buzz of vibrationStrength milliseconds.
#pragma once
#include <cstdint>

#include "engine/Component.h"

namespace network {

class HapticFeedbackWrapper : public engine::Component {
 public:
  bool canVibrate = true;                // scene data
  std::int64_t vibrationStrength = 30;   // scene data, milliseconds

  void Vibrate();
};

}  // namespace network
