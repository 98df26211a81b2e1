// Automatic layout: horizontal and vertical groups that size and place their children in a
// row or a column, size hints for an element, and a fitter that sizes an element to its
// content. Layouts rebuild once a frame before the UI takes pointers and before it draws;
// LayoutRebuilder rebuilds a subtree at once when code needs the positions now.
#pragma once
#include "engine/Component.h"
#include "engine/ui/Text.h"

namespace engine {

class RectTransform;

// Size hints; a negative value means "no hint".
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  virtual bool isVertical() const = 0;
  // Sizes and places the children in this element's rectangle.
  void SetChildren();
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  bool isVertical() const override { return true; }
};

class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
};

struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};

class LayoutRebuilder {
 public:
  // Rebuilds the layouts of an element and everything under it now.
  static void ForceRebuildLayoutImmediate(RectTransform& root);
  // The min, preferred and flexible size of an element along an axis (0 x, 1 y).
  static LayoutSizes SizesOf(RectTransform& rect, int axis);
};

}  // namespace engine
