/*
 * Accumulates the scroll in a member and writes it to the image, so the member overrides other
 * changes to the material offset.
 */
#include "game/view/RepeatImage.h"

#include <stdexcept>

#include "engine/Time.h"

namespace game {

void RepeatImage::OnUpdate() {
  engine::Image* image = _backImage.Get();
  if (!image) return;
  const float step = engine::Time::smoothDeltaTime() * _speedRepeat;
  switch (_repeatType) {
    case TypeRepeatMaterial::OffsetX: _materialOffset.x += step; break;
    case TypeRepeatMaterial::OffsetY: _materialOffset.y += step; break;
    case TypeRepeatMaterial::AllAxis:
      _materialOffset.x += step;
      _materialOffset.y += step;
      break;
    // Thrown before the image is written, so the shown offset stays as it was.
    default: throw std::out_of_range("RepeatImage: repeat type " + std::to_string(static_cast<int>(_repeatType)));
  }
  image->materialOffset = _materialOffset;
}

}  // namespace game
