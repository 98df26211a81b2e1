// Something a canvas draws: a colour, and whether pointers can hit it. Selectables tint the
// graphic they target (colour states); the drawn colour is the colour times that tint.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  Color tint = Color::White();

  RectTransform& rectTransform();
  const RectTransform& rectTransform() const;
  Canvas* canvas() const;  // the nearest canvas above
  void SetAlpha(float a) { color.a = a; }
  float alpha() const { return color.a; }
  Color drawnColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

  void OnCreate() override;
};

}  // namespace engine
