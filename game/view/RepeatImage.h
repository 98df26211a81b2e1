// An image whose texture scrolls endlessly along x, y or both, at a speed in texture units
// per second of smoothed frame time.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace game {

enum class TypeRepeatMaterial { OffsetX = 0, OffsetY = 1, AllAxis = 2 };

class RepeatImage : public engine::Component {
 public:
  engine::Ref<engine::Image> _backImage;
  TypeRepeatMaterial _repeatType = TypeRepeatMaterial::OffsetX;
  float _speedRepeat = 0;

  engine::Vec2 MaterialOffset() const { return _materialOffset; }
  // A repeat type outside the enumeration is an out-of-range error.
  void OnUpdate() override;

 private:
  engine::Vec2 _materialOffset{0, 0};
};

}  // namespace game
