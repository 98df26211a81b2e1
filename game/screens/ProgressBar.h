// A fill bar that follows the voxel model's progress (values above 1 show a full bar).
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Image;
}

namespace game {

class ProgressBar : public engine::Component {
 public:
  engine::Ref<engine::Image> _progressLine;  // a filled image, 0 empty to 1 full

  void Setup(float initialValue) { ChangeValue(initialValue); }
  void ChangeValue(float value);
};

// Marks the HUD's coin icon, where the coins fly.
class CoinsIconScaled : public engine::Component {};

// A loading indicator: the image turns about its z axis at a steady speed.
class Loading : public engine::Component {
 public:
  float rotateSpeed = 200;  // degrees per second
  bool up = false;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace game
