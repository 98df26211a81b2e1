// Immediate-mode labels: a component's immediate-mode hook calls Label every frame it wants
// the text on screen (the frame-rate counter does). Rectangles are in screen pixels from the
// top-left corner, y down, as immediate-mode interfaces take them; the renderer draws the
// labels of the latest pass.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

struct ImmediateLabel {
  Rect guiRect;     // as given: from the top-left, y down
  Rect screenRect;  // the same place from the bottom-left, y up
  std::string text;
  int fontSize = 14;
  Color color = Color::White();
};

class ImmediateUi {
 public:
  static void Label(const Rect& guiRect, std::string text, int fontSize = 14, Color color = Color::White());
  // The labels of the latest frame that drew any; empty once a frame passed without them.
  static std::vector<ImmediateLabel> Labels();
};

}  // namespace engine
