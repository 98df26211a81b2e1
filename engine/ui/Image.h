// A sprite (or, without one, a plain rectangle) in an element's rectangle: stretched, sliced
// by the sprite's borders, or filled part way horizontally, vertically or radially.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: 0 from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
// Radial: 0 bottom, 1 right, 2 top, 3 left.
using FillOrigin = int;

class Image : public Graphic {
 public:
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // The texture's offset and scale for this image alone (a scrolling, repeating picture).
  Vec2 materialOffset{0, 0};
  Vec2 materialScale{1, 1};

  const std::string& sprite() const { return sprite_; }
  // A name the sprite catalogue does not know is logged once and draws nothing.
  void SetSprite(std::string name);
  bool spriteMissing() const { return spriteMissing_; }

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1; NaN counts as 0

  // Tells images which sprite names exist (the renderer installs it); without it every name does.
  static void SetSpriteCatalogue(std::function<bool(std::string_view)> exists);

 private:
  std::string sprite_;
  bool spriteMissing_ = false;
  float fillAmount_ = 1;
};

}  // namespace engine
