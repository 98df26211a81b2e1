/*
 * Routes the frame's input to UI components. Update first drops lifted touches and dead or
 * inactive selections, then updates the canvases, and then plays the events in order: pointer
 * events go through Process, text and keys to the selected, focused InputField. Process raycasts,
 * finds a handler at or above the front graphic and sends enter, exit, down, drag, up and click.
 * Each pointer keeps its own hover and press as handles, since a handler may destroy what they
 * refer to.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {
// The first enabled pointer handler on the object or above it.
Component* HandlerFor(GameObject* go) {
  // Climbing lets a label inside a button pass its clicks to the button. The nearest handler wins,
  // and a disabled one is skipped in favour of those above.
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (c->enabled() && !c->IsBeingDestroyed() && dynamic_cast<IPointerHandler*>(c.get())) return c.get();
  return nullptr;
}

IPointerHandler* AsHandler(const Ref<Component>& ref) {
  Component* c = ref.Get();
  return c ? dynamic_cast<IPointerHandler*>(c) : nullptr;
}
}  // namespace

EventSystem::EventSystem() {
  // The callback captures this, so the destructor has to remove it.
  system_ = Engine::Current().AddSystem(SystemPhase::Ui, [this] { Update(); });
}

EventSystem::~EventSystem() {
  if (Engine* e = Engine::CurrentOrNull()) e->RemoveSystem(SystemPhase::Ui, system_);
}

EventSystem& EventSystem::Get() { return Engine::Current().Service<EventSystem>(); }

EventSystem* EventSystem::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindService<EventSystem>() : nullptr;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screen) const {
  std::vector<Graphic*> hits;
  WalkUiGraphics([&](const UiVisit& v) {
    if (!v.graphic->raycastTarget || !v.blocksRaycasts) return;
    if (v.clip && !v.clip->Contains(screen)) return;
    if (v.graphic->rectTransform().ContainsScreenPoint(screen)) hits.push_back(v.graphic);
  });
  // The walk's last graphic becomes the first hit, the one Raycast returns.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

Graphic* EventSystem::Raycast(Vec2 screen) const {
  auto hits = RaycastAll(screen);
  // Only the front graphic counts: one without a handler still covers what lies behind it.
  return hits.empty() ? nullptr : hits.front();
}

const EventSystem::Pointer* EventSystem::FindPointer(int id) const {
  for (const Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  // Growing the vector can move its elements, so a Pointer reference held from before must be
  // fetched again.
  pointers_.push_back(Pointer{});
  pointers_.back().id = id;
  return pointers_.back();
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  return p && p->overUi;
}

bool EventSystem::IsPointerOverUi() const {
  InputSystem* input = InputSystem::Find();
  return IsPointerOverUi(input ? input->ActivePointerId() : kMousePointerId);
}

void EventSystem::CancelPress(int pointerId) {
  Pointer* p = nullptr;
  for (Pointer& candidate : pointers_)
    if (candidate.id == pointerId) p = &candidate;
  if (!p || p->press.IsEmpty()) return;
  Ref<Component> pressed = p->press;
  // Cleared before OnPointerUp, so the later release finds no press and sends neither a second up
  // nor a click.
  p->press.Reset();
  PointerEventData data{pointerId, p->position, p->pressPosition, {}, p->button};
  if (IPointerHandler* h = AsHandler(pressed)) h->OnPointerUp(data);
}

GameObject* EventSystem::currentSelected() const { return selected_.Get(); }

void EventSystem::SetSelected(GameObject* go) {
  if (selected_.Get() == go) return;
  GameObject* old = selected_.Get();
  // Stored before the callbacks, so a handler that asks for the selection sees the new one.
  selected_ = go;
  if (old)
    for (Selectable* s : old->GetComponents<Selectable>()) s->OnDeselect();
  // OnDeselect may have selected something else or destroyed go; OnSelect is then not sent.
  if (go && selected_.Get() == go)
    for (Selectable* s : go->GetComponents<Selectable>()) s->OnSelect();
}

void EventSystem::Process(const PointerEvent& e, std::uint64_t frame) {
  // Handlers may destroy objects or change the tree: everything is re-read through handles.
  Pointer* p = &PointerFor(e.pointerId);
  p->position = e.position;
  p->ended = false;
  p->seenFrame = frame;
  Graphic* hit = Raycast(e.position);
  p->overUi = hit != nullptr;
  Ref<Component> handler(HandlerFor(hit ? hit->gameObject() : nullptr));
  PointerEventData data{e.pointerId, e.position, p->pressPosition, {}, e.button};

  if (!(handler == p->hover)) {
    Ref<Component> old = p->hover;
    // Updated before the handlers run, so exit and enter are sent once per change.
    p->hover = handler;
    if (IPointerHandler* h = AsHandler(old)) h->OnPointerExit(data);
    if (IPointerHandler* h = AsHandler(handler)) h->OnPointerEnter(data);
    // The handlers may have added pointers, which would leave p dangling.
    p = &PointerFor(e.pointerId);
  }

  switch (e.phase) {
    case PointerPhase::Move:
      if (p->down)
        if (IPointerHandler* h = AsHandler(p->press)) h->OnDrag(data);
      break;
    case PointerPhase::Down: {
      p->down = true;
      p->button = e.button;
      // Drags and the release go to this handler even after the pointer has moved off it.
      p->press = handler;
      p->pressPosition = e.position;
      data.pressPosition = e.position;
      Component* hc = handler.Get();
      Selectable* selectable = hc ? dynamic_cast<Selectable*>(hc) : nullptr;
      if (IPointerHandler* h = AsHandler(handler)) h->OnPointerDown(data);
      // Runs after OnPointerDown, so the handle is checked before selectable is used. A left press
      // on empty space or on a control that is not interactable clears the selection; other
      // buttons leave it alone.
      if (e.button == MouseButton::Left)
        SetSelected(selectable && handler.Alive() && selectable->IsInteractable() ? selectable->gameObject() : nullptr);
      break;
    }
    case PointerPhase::Up: {
      Ref<Component> pressed = p->press;
      p->down = false;
      p->press.Reset();
      data.pressPosition = p->pressPosition;
      if (IPointerHandler* h = AsHandler(pressed)) h->OnPointerUp(data);
      // A click needs press and release on the same handler: pressing one button and releasing
      // over another sends only the up, to the first. The empty check keeps two empty handles from
      // counting as a match.
      if (!pressed.IsEmpty() && pressed == handler)
        if (IPointerHandler* h = AsHandler(handler)) h->OnPointerClick(data);
      if (e.pointerId != kMousePointerId) {
        // A lifted finger leaves: it stays over the UI for the rest of this frame only.
        p = &PointerFor(e.pointerId);
        p->ended = true;
        Ref<Component> old = p->hover;
        p->hover.Reset();
        if (IPointerHandler* h = AsHandler(old)) h->OnPointerExit(data);
      }
      break;
    }
  }
}

void EventSystem::Update() {
  Engine& engine = Engine::Current();
  const std::uint64_t frame = engine.time().frameCount;
  // Touches that ended last frame go now, so IsPointerOverUi could still answer for them until
  // this point.
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.ended; }),
                  pointers_.end());
  if (GameObject* s = selected_.Get(); s && !s->activeInHierarchy()) SetSelected(nullptr);
  // The selected object was destroyed, so there is nothing left to send OnDeselect to.
  if (!selected_.Get() && !selected_.IsEmpty()) selected_.Reset();

  // Comes before the events, so raycasts use the updated layout.
  Ui::UpdateCanvases();
  InputSystem& input = InputSystem::Get();
  // In the order they happened: text typed before a click does not reach the field it focuses.
  const std::vector<UiInputEvent> events = input.UiEventsThisFrame();
  for (const UiInputEvent& e : events) {
    if (e.kind == UiInputEvent::Kind::Pointer) {
      Process(e.pointer, frame);
      continue;
    }
    // Read again for each event: after a click on another field, text later in the same frame goes
    // to that field.
    GameObject* s = selected_.Get();
    InputField* field = s ? s->GetComponent<InputField>() : nullptr;
    if (!field || !field->isFocused()) continue;
    if (e.kind == UiInputEvent::Kind::Text) field->ProcessTyped(e.text);
    else field->ProcessKey(e.key);
  }
  // The UI may have moved under a pointer that did not move.
  for (Pointer& p : pointers_)
    if (p.seenFrame != frame && !p.ended) p.overUi = Raycast(p.position) != nullptr;
}

}  // namespace engine
