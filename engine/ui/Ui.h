// The UI as a whole: canvases laid out for the frame, and what they draw. The renderer draws
// the draw list; nothing here touches the screen.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Transform;

// x' = a x + c y + tx, y' = b x + d y + ty: an element's local units to screen pixels.
struct UiAffine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

enum class UiDrawKind { Image, Text };

// One thing to draw, in drawing order (hierarchy order within a canvas, canvases by sorting order).
struct UiDrawItem {
  UiDrawKind kind = UiDrawKind::Image;
  Ref<Graphic> graphic;
  int order = 0;
  int canvasSortingOrder = 0;
  Rect localRect;         // in the element's own units, around its pivot
  UiAffine toScreen;      // local units to screen pixels
  Rect screenRect;        // bounds on the screen
  Color color;            // the graphic's colour, tinted by its control's state
  float alpha = 1;        // the canvas groups' alpha above it, multiplied
  std::optional<Rect> clip;  // screen rectangle of the masks above it
  // Images.
  std::string sprite;  // empty: a plain rectangle
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;
  bool preserveAspect = false;
  Vec2 uvOffset{0, 0};
  Vec2 uvScale{1, 1};
  // Texts.
  std::string text;  // as shown (a password field's is masked)
  int fontSize = 0;
  std::string font;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;
};

class Ui {
 public:
  // Fits the root canvases to the screen, rebuilds their layouts and settles every rectangle.
  static void UpdateCanvases();
  // Everything visible, in drawing order (it updates the canvases first).
  static std::vector<UiDrawItem> CollectDrawList();

  // A new UI object with a RectTransform (under parent when given).
  static GameObject* CreateElement(std::string name, Transform* parent = nullptr);
  // A UI object anchored at one point of its parent (0..1 each way), placed by its centre.
  static GameObject* CreateAnchored(std::string name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size);
  // A UI object that fills its parent.
  static GameObject* CreateStretched(std::string name, Transform* parent);
  // A root object with a Canvas.
  static Canvas* CreateCanvas(std::string name = "Canvas", int sortingOrder = 0);
};

}  // namespace engine
