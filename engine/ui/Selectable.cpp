/*
 * Works out which state a control is in and colours its target graphic to match. The pointer
 * callbacks set two flags; currentState combines them with the interactable checks and the event
 * system's selection each time it is asked, so the combined state is not stored. ApplyTint has to
 * run again after a change for the graphic to show it.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiParts.h"

namespace engine {

void Selectable::OnCreate() {
  if (targetGraphic.IsEmpty()) targetGraphic = GetComponent<Graphic>();
}

// Clears both flags, so a control disabled in the middle of a press does not come back as pressed.
void Selectable::OnDisable() {
  pointerInside_ = false;
  pointerDown_ = false;
}

bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  // The walk starts at the control's own object and ends at the first enabled group that ignores
  // its parents, once that group's own switch has been checked.
  for (Transform* t = &gameObject()->transform(); t; t = t->parent()) {
    for (CanvasGroup* g : UiParts::Of(t->gameObject()).groups) {
      if (!g->enabled()) continue;
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

bool Selectable::IsSelected() const {
  EventSystem* es = EventSystem::Find();
  return es && es->currentSelected() == gameObject();
}

// The order of the tests is the priority: a selected control that is held down reports Pressed,
// and one that is not interactable reports Disabled whatever the pointer does.
SelectionState Selectable::currentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (IsSelected()) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyTint() {
  // A graphic added after the control still gets tinted unless another one was chosen.
  if (targetGraphic.IsEmpty()) targetGraphic = GetComponent<Graphic>();
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  if (transition != Transition::ColorTint) {
    g->tint = Color::White();
    return;
  }
  Color c;
  switch (currentState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  float m = colors.colorMultiplier;
  // Alpha is multiplied too: with a multiplier of 2 the default disabled alpha of 0.5 becomes 1,
  // and 0.78 is cut to 1.
  g->tint = {math::Clamp01(c.r * m), math::Clamp01(c.g * m), math::Clamp01(c.b * m), math::Clamp01(c.a * m)};
}

void Selectable::OnPointerEnter(const PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(const PointerEventData&) { pointerInside_ = false; }

void Selectable::OnPointerDown(const PointerEventData& e) {
  if (e.button != MouseButton::Left || !IsInteractable()) return;
  pointerDown_ = true;
}

// Does not ask IsInteractable, so a control turned off during a press still lets go of it.
void Selectable::OnPointerUp(const PointerEventData& e) {
  if (e.button == MouseButton::Left) pointerDown_ = false;
}

}  // namespace engine
