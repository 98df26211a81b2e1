// Draws the UI tree into the 2D list: each draw item (images by sprite name, texts in their
// font) through its element's transform, clipped by the masks above it and faded by its
// canvas groups, in the tree's order, and the immediate-mode labels over them. UI screen
// space and the 2D list agree: pixels from the bottom-left corner, y up.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/ui/ImmediateUi.h"
#include "engine/ui/Ui.h"

namespace engine::render {

class UiRenderer {
 public:
  // The items in order, then the labels over them.
  void Draw(DrawList2D& list, const std::vector<UiDrawItem>& items, const std::vector<ImmediateLabel>& labels);
  void DrawItem(DrawList2D& list, const UiDrawItem& item);
  void DrawLabels(DrawList2D& list, const std::vector<ImmediateLabel>& labels);

  // The size a text takes in its element's units: what the layouts ask of Text.
  static Vec2 Measure(const Text& text, float maxWidth);
  // The face for a Text's font name and style ("DejaVuSans", "DejaVuSerif", ... with "-Bold"
  // for bold), loaded once; the default face for an unknown or unreadable name. Null only
  // when not even the default face can be read.
  static std::shared_ptr<Font> FontFor(std::string_view name, FontStyle style);

 private:
  void DrawImageItem(DrawList2D& list, const UiDrawItem& item);
  void DrawTextItem(DrawList2D& list, const UiDrawItem& item);

  std::set<std::string, std::less<>> reportedSprites_;
};

// The element's local units to screen pixels, as the 2D list takes it.
inline Affine2D ToAffine(const UiAffine& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

}  // namespace engine::render
