// What the event system tells the element under a pointer. The first enabled handler on the
// hit object or above it receives the pointer's events; a click is a press and a release over
// the same handler.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/input/InputEvent.h"

namespace engine {

struct PointerEventData {
  int pointerId = kMousePointerId;
  Vec2 position;
  Vec2 pressPosition;
  Vec2 delta;
  MouseButton button = MouseButton::Left;
};

class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerEnter(const PointerEventData&) {}
  virtual void OnPointerExit(const PointerEventData&) {}
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
};

// Pointer events of an element as notices, for code that wants them without a control.
class PointerTrigger : public Component, public IPointerHandler {
 public:
  Event<const PointerEventData&> pointerDown;
  Event<const PointerEventData&> pointerUp;
  Event<const PointerEventData&> click;
  void OnPointerDown(const PointerEventData& e) override { pointerDown.Raise(e); }
  void OnPointerUp(const PointerEventData& e) override { pointerUp.Raise(e); }
  void OnPointerClick(const PointerEventData& e) override { click.Raise(e); }
};

}  // namespace engine
