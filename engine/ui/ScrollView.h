// A vertical scroll view. Its object is the viewport (a RectMask on it clips what it shows);
// content is a child whose top stays at the viewport's top when not scrolled and whose height
// is what it holds (a ContentSizeFitter or a layout group sizes it). A pointer pressed in the
// viewport and moved further than dragThreshold drags the content with it and takes the press
// from the control under it, so a dragged list row is not clicked when it is let go. The
// content stays within its ends: at most its height less the viewport's is hidden above.
#pragma once
#include "engine/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollView : public Component {
 public:
  Ref<RectTransform> content;
  float dragThreshold = 12;  // screen pixels

  // How far the content is scrolled up, in the viewport's units: 0 at the top.
  float offset() const;
  // The largest offset: the part of the content that does not fit in the viewport.
  float maxOffset() const;
  void ScrollTo(float offset);
  void ScrollBy(float delta) { ScrollTo(offset() + delta); }

  void OnEnable() override;
  void OnUpdate() override;

 private:
  float ContentHeight() const;
  bool tracking_ = false;
  bool dragging_ = false;
  int pointer_ = 0;
  float pressY_ = 0, lastY_ = 0;
};

}  // namespace engine
