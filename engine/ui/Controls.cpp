/*
 * Turns pointer and key events into changes of control state. For toggle, slider and input field,
 * one path stores the value, refreshes the linked visuals and then raises onValueChanged, so a
 * listener sees the control already updated; the WithoutNotify setters skip the event. User input
 * goes through the same setters as code, so clamping, filtering and limits apply to both. Input is
 * ignored while a control is not interactable, but the setters still work.
 */
#include "engine/ui/Controls.h"

#include <cctype>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

// ------------------------------------------------------------------ button

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData& e) {
  if (e.button == MouseButton::Left) Press();
}

// ------------------------------------------------------------------ toggle

void Toggle::OnCreate() {
  Selectable::OnCreate();
  UpdateGraphic();
}

void Toggle::SetIsOn(bool value) {
  // An unchanged value raises no event, which also ends the loop when a listener sets the same
  // value back.
  if (value == isOn_) return;
  isOn_ = value;
  UpdateGraphic();
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData& e) {
  if (e.button != MouseButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

// ------------------------------------------------------------------ slider

void Slider::OnCreate() {
  Selectable::OnCreate();
  // The limits may have been changed since construction, so the stored value is brought into range
  // before it is drawn.
  value_ = Clamp(value_);
  UpdateVisuals();
}

float Slider::Clamp(float v) const {
  // minValue may be the larger of the two; the bounds are sorted for clamping only.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through the clamp and never compare equal in SetValue.
  if (std::isnan(v)) v = lo;
  v = math::Clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (maxValue == minValue) return 0;
  return math::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetValue(float v) {
  float c = Clamp(v);
  if (c == value_) return;
  value_ = c;
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  if (RectTransform* fill = fillRect.Get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    // Picks the one anchor edge that moves. At t = 0.3, LeftToRight spans x from 0 to 0.3, and
    // RightToLeft from 0.7 to 1.
    float& a = horizontal ? (reversed ? lo.x : hi.x) : (reversed ? lo.y : hi.y);
    a = reversed ? 1 - t : t;
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    float at = reversed ? 1 - t : t;
    // Both anchors meet at the value, so the handle is placed there and not stretched.
    if (horizontal) lo.x = hi.x = at;
    else lo.y = hi.y = at;
    handle->SetAnchors(lo, hi);
  }
}

void Slider::FollowPointer(Vec2 screen) {
  RectTransform* area = GetComponent<RectTransform>();
  if (!area) return;
  Rect r = area->rect();
  Vec2 local = area->ScreenToLocal(screen);
  bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  // Measured from the rectangle's low edge, with 0 for an area of no size. Reversed directions are
  // flipped below, matching UpdateVisuals.
  float t = horizontal ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
  t = math::Clamp01(t);
  SetNormalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == MouseButton::Left && IsInteractable()) FollowPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  // The press must have begun on this slider, but the pointer may leave it: the position is
  // clamped to the ends.
  if (isPointerDown() && IsInteractable()) FollowPointer(e.position);
}

// ------------------------------------------------------------------ input field

void InputField::OnCreate() {
  Selectable::OnCreate();
  UpdateLabel();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Ends the edit, so onEndEdit is raised even when the field is disabled while focused.
  if (focused_) DeactivateInputField();
}

// Works byte by byte, which cannot split a character: the bytes tested are ASCII and do not occur
// inside a multi-byte UTF-8 sequence. current is the text already in front of the new input.
std::string InputField::Filter(std::string_view utf8, std::string_view current) const {
  std::string clean = Utf8::Sanitize(utf8);
  std::string out;
  for (size_t i = 0; i < clean.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(clean[i]);
    switch (contentType) {
      case ContentType::IntegerNumber:
        // A minus counts only as the very first character: "-1-2" typed into an empty field gives
        // "-12".
        if (std::isdigit(c) || (c == '-' && current.empty() && out.empty())) out += clean[i];
        continue;
      case ContentType::EmailAddress:
      case ContentType::Password:
        if (c == ' ' || c == '\t') continue;
        break;
      case ContentType::Standard:
        if (c == '\t') continue;
        break;
    }
    out += clean[i];
  }
  return out;
}

void InputField::Assign(std::string value, bool notify) {
  // Cuts the end off: with a limit of 5, typing "defg" after "abc" leaves "abcde".
  if (characterLimit > 0) value = std::string(Utf8::Prefix(value, static_cast<size_t>(characterLimit)));
  if (value == text_) {
    UpdateLabel();
    return;
  }
  text_ = std::move(value);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

// Passes an empty current because the whole text is replaced, so a leading minus is allowed.
void InputField::SetText(std::string value) { Assign(Filter(value, {}), true); }

void InputField::SetTextWithoutNotify(std::string value) { Assign(Filter(value, {}), false); }

std::string InputField::displayedText() const {
  if (contentType != ContentType::Password) return text_;
  std::string out;
  // One mask per code point, not per byte, so accented letters do not lengthen it.
  for (size_t i = 0, n = Utf8::CodepointCount(text_); i < n; ++i) out += asterisk;
  return out;
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent.Get()) t->text = displayedText();
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

// Sets the focus flag only; EventSystem sends typing to the selected object's field, so the object
// must be selected as well.
void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that deactivates the field again does not raise
  // onEndEdit twice.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::ProcessTyped(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  std::string add = Filter(utf8, text_);
  if (add.empty()) return;
  Assign(text_ + add, true);
}

void InputField::ProcessKey(Key key) {
  if (!focused_ || !IsInteractable()) return;
  if (key == Key::Backspace) {
    std::string next = text_;
    if (Utf8::PopBack(next)) Assign(std::move(next), true);
  } else if (key == Key::Enter) {
    onSubmit.Invoke(text_);
    // Deselecting calls OnDeselect, which ends the edit. Ending it directly would leave the object
    // selected, and SetSelected would then ignore the next click on it.
    if (EventSystem* es = EventSystem::Find(); es && es->currentSelected() == gameObject()) es->SetSelected(nullptr);
    else DeactivateInputField();
  }
}

}  // namespace engine
