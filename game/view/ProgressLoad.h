// A loading bar that fills with time: empty at its first frame, then growing by the smoothed
// frame time times the speed (20 seconds to full at the default speed).
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace game {

class ProgressLoad : public engine::Component {
 public:
  engine::Ref<engine::Image> _progress;
  float _speedLoad = 0.05f;

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace game
