// The UI's event system, run in the frame's UI phase (before the updates): it lays out the
// canvases, takes this frame's pointer events in order, finds the topmost graphic under each
// pointer that takes raycasts, and gives presses, releases, clicks, drags and hovering to the
// handler on it or above it. It also knows which control is selected (a focused input field
// gets the typed text) and whether a pointer is over the UI, already in the frame of a press.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/input/InputEvent.h"

namespace engine {

class Component;
class GameObject;
class Graphic;

class EventSystem {
 public:
  EventSystem();
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  static EventSystem& Get();
  static EventSystem* Find();

  // The pointer used last (the mouse, or the primary touch) is over a graphic that takes raycasts.
  bool IsPointerOverUi() const;
  bool IsPointerOverUi(int pointerId) const;
  // The topmost graphic under a screen point that takes raycasts, and all of them, top first.
  Graphic* Raycast(Vec2 screen) const;
  std::vector<Graphic*> RaycastAll(Vec2 screen) const;

  // Takes a pointer's press from the element it went down on: the element hears the pointer
  // go up now and no click follows when the pointer is lifted (a drag that scrolls a list).
  void CancelPress(int pointerId);

  GameObject* currentSelected() const;
  void SetSelected(GameObject* go);

  void Update();

 private:
  struct Pointer {
    int id = kMousePointerId;
    Vec2 position;
    bool down = false;
    bool overUi = false;
    bool ended = false;  // a touch that lifted; forgotten after its frame
    std::uint64_t seenFrame = 0;
    Ref<Component> hover;
    Ref<Component> press;
    Vec2 pressPosition;
    MouseButton button = MouseButton::Left;
  };
  Pointer& PointerFor(int id);
  const Pointer* FindPointer(int id) const;
  void Process(const PointerEvent& e, std::uint64_t frame);

  std::vector<Pointer> pointers_;
  Ref<GameObject> selected_;
  ListenerToken system_ = 0;
};

}  // namespace engine
