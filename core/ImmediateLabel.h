// The immediate-mode label of the core's overlays. Until the engine's immediate-mode interface
// is in, the label is kept as the frame's last drawn text, which is what tests inspect.
#pragma once
#include <string>

namespace core {

struct LabelRect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct DrawnLabel {
  LabelRect rect;
  std::string text;
  int fontSize = 0;
};

void DrawImmediateLabel(LabelRect rect, const std::string& text, int fontSize);
const DrawnLabel& LastImmediateLabel();

}  // namespace core
