// A screen-space canvas: the root of a UI tree, laid out at a reference resolution (1080 x
// 1920 portrait) and scaled to the viewport. Its world space is screen pixels, y up. Root
// canvases draw and take pointers in sortingOrder, the higher on top.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  // Scale with the screen: the reference resolution fills it, matching its width (0), its
  // height (1) or between them in log space. Off: one unit is one pixel.
  bool scaleWithScreenSize = true;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;

  float scaleFactor() const;
  bool isRootCanvas() const;
  RectTransform& rectTransform();
  // Places the canvas over the viewport: its centre at the screen's centre, scaled.
  void FitToScreen();

  // Enabled root canvases, bottom first (sorting order, then the order they were enabled).
  static std::vector<Canvas*> RootCanvases();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t enableOrder_ = 0;
};

// Fades, disables and lets pointers through a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  // Visible, interactable and blocking, or none of them.
  void SetActive(bool active) {
    alpha = active ? 1.0f : 0.0f;
    interactable = active;
    blocksRaycasts = active;
  }
};

// Clips its subtree, drawing and pointers, to its own rectangle.
class RectMask : public Component {};

}  // namespace engine
