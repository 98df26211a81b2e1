// A text label: plain UTF-8 text at a font size, in a colour, aligned in the element's
// rectangle. The fonts are the DejaVu faces; the renderer measures and draws them.
#pragma once
#include <functional>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 36;
  std::string font = "DejaVuSans";
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines to the rectangle's width
  float lineSpacing = 1;

  // The size the text wants, in the element's units; with a width, wrapped to it.
  Vec2 PreferredSize(float maxWidth = 0) const;

  // The renderer measures with the real font; until it does, an estimate from the font size.
  using Measurer = std::function<Vec2(const Text& text, float maxWidth)>;
  static void SetMeasurer(Measurer measurer);
};

}  // namespace engine
