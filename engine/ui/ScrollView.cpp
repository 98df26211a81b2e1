/*
 * Turns a vertical pointer drag over a viewport into movement of the content. OnUpdate goes
 * through the frame's pointer events and follows one pointer from press to release, feeding its
 * steps to ScrollBy. The scroll position has no field of its own: it is the content's anchored y,
 * which offset reads and ScrollTo writes, held between 0 and maxOffset.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"

namespace engine {

float ScrollView::ContentHeight() const {
  RectTransform* c = content.Get();
  if (!c) return 0;
  return std::max(c->size().y, LayoutRebuilder::SizesOf(*c, 1).preferred);
}

float ScrollView::maxOffset() const {
  RectTransform* viewport = RectTransform::Of(gameObject());
  return viewport ? std::max(0.0f, ContentHeight() - viewport->size().y) : 0.0f;
}

float ScrollView::offset() const {
  RectTransform* c = content.Get();
  return c ? c->anchoredPosition().y : 0.0f;
}

void ScrollView::ScrollTo(float to) {
  RectTransform* c = content.Get();
  if (!c) return;
  // maxOffset is at least 0, so clamp gets ordered bounds even when the content is shorter than
  // the viewport.
  const float clamped = std::clamp(to, 0.0f, maxOffset());
  c->SetAnchoredPosition({c->anchoredPosition().x, clamped});
}

void ScrollView::OnEnable() {
  tracking_ = dragging_ = false;
  ScrollTo(offset());  // content that shrank while hidden comes back within its ends
}

void ScrollView::OnUpdate() {
  RectTransform* viewport = RectTransform::Of(gameObject());
  InputSystem* input = InputSystem::Find();
  if (!viewport || !input || !content.Get()) return;
  // Screen pixels to the viewport's units (a scaled canvas draws them at another size).
  const float height = viewport->size().y;
  // A viewport 500 units high drawn over 1000 pixels gives 2, so a drag of 30 pixels scrolls 15
  // units.
  const float scale = height > 0 ? viewport->ScreenRect().height / height : 1.0f;
  for (const PointerEvent& e : input->PointerEventsThisFrame()) {
    switch (e.phase) {
      case PointerPhase::Down:
        if (tracking_ || !viewport->ContainsScreenPoint(e.position)) break;
        tracking_ = true;
        dragging_ = false;
        pointer_ = e.pointerId;
        pressY_ = lastY_ = e.position.y;
        break;
      case PointerPhase::Move:
        if (!tracking_ || e.pointerId != pointer_) break;
        if (!dragging_ && std::abs(e.position.y - pressY_) >= dragThreshold) {
          dragging_ = true;
          if (EventSystem* events = EventSystem::Find()) events->CancelPress(pointer_);
        }
        // Scrolls by the step since the last Move, not since the press. Pressed at 100 with Moves
        // to 108 and 113, the drag starts at 13 pixels but scrolls by 5, so the content does not
        // jump.
        if (dragging_ && scale > 0) ScrollBy((e.position.y - lastY_) / scale);
        lastY_ = e.position.y;
        break;
      case PointerPhase::Up:
        if (tracking_ && e.pointerId == pointer_) tracking_ = dragging_ = false;
        break;
    }
  }
  if (offset() > maxOffset()) ScrollTo(maxOffset());  // the content shrank
}

}  // namespace engine
