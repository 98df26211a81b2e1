/*
 * Turns queued device events into keyboard, mouse, touch and pointer state once a frame, and tells
 * the registered action assets about each control that changed. Queue and the swap in ProcessFrame
 * share a mutex; the rest of the state has no lock and belongs to the thread that runs the frame.
 * ProcessFrame drops last frame's lists and deltas, runs the pending action checks, then hands
 * each event to Apply. State is always written before Changed is called, because actions read it
 * back through this object while they are evaluated.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/input/InputAction.h"

namespace engine {

namespace {
InputControl Control(InputDevice d, ControlKind k, Key key = Key::None) { return InputControl{d, k, key}; }
}  // namespace

InputSystem::InputSystem() {
  // The callback captures this, so the destructor has to remove it from the engine.
  system_ = Engine::Current().AddSystem(SystemPhase::Input, [this] { ProcessFrame(); });
}

InputSystem::~InputSystem() {
  // The engine may already be gone by now, and then there is nothing to remove the callback from.
  if (Engine* e = Engine::CurrentOrNull()) e->RemoveSystem(SystemPhase::Input, system_);
}

InputSystem& InputSystem::Get() { return Engine::Current().Service<InputSystem>(); }

InputSystem* InputSystem::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindService<InputSystem>() : nullptr;
}

void InputSystem::Queue(InputEvent event) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(std::move(event));
}

// The press carries the position, so Apply moves the mouse there first. With mouseSimulatesTouch
// on, the pair is a tap of the primary touch as well.
void InputSystem::QueueTap(Vec2 position) {
  Queue(InputEvent::MouseDown(position));
  Queue(InputEvent::MouseUp(position));
}

bool InputSystem::WasKeyPressedThisFrame(Key key) const {
  // The list records presses, not state: a key that went down and up within one frame is found
  // here although IsKeyDown is already false.
  return std::find(keysPressed_.begin(), keysPressed_.end(), key) != keysPressed_.end();
}

bool InputSystem::HasDevice(InputDevice device) const {
  switch (device) {
    case InputDevice::Keyboard: return hasKeyboard_;
    case InputDevice::Mouse: return hasMouse_;
    case InputDevice::Touchscreen: return hasTouchscreen_ || (hasMouse_ && mouseSimulatesTouch);
    case InputDevice::Pointer: return hasMouse_ || hasTouchscreen_;
  }
  return false;
}

void InputSystem::SetDevicePresent(InputDevice device, bool present) {
  switch (device) {
    case InputDevice::Keyboard: hasKeyboard_ = present; break;
    case InputDevice::Mouse: hasMouse_ = present; break;
    case InputDevice::Touchscreen: hasTouchscreen_ = present; break;
    // Pointer presence is worked out from the mouse and touchscreen flags, so there is nothing to
    // store.
    case InputDevice::Pointer: break;
  }
}

float InputSystem::ReadButton(const InputControl& c) const {
  switch (c.kind) {
    case ControlKind::Key: return keys_[static_cast<size_t>(c.key)] ? 1.0f : 0.0f;
    case ControlKind::Press:
      if (c.device == InputDevice::Mouse) return mouseButtons_[0] ? 1.0f : 0.0f;
      if (c.device == InputDevice::Touchscreen) return touchPrimaryDown_ ? 1.0f : 0.0f;
      return pointerDown_ ? 1.0f : 0.0f;
    case ControlKind::RightButton: return mouseButtons_[1] ? 1.0f : 0.0f;
    case ControlKind::MiddleButton: return mouseButtons_[2] ? 1.0f : 0.0f;
    // Position and Delta read as a button give the vector's length. ReadVector calls back here
    // only for the other kinds, so the two cannot loop.
    default: return ReadVector(c).Length();
  }
}

Vec2 InputSystem::ReadVector(const InputControl& c) const {
  const bool delta = c.kind == ControlKind::Delta;
  // A button read as a vector goes in x: a held key gives (1, 0).
  if (c.kind != ControlKind::Position && !delta) return {ReadButton(c), 0};
  switch (c.device) {
    case InputDevice::Mouse: return delta ? mouseDelta_ : mousePosition_;
    case InputDevice::Touchscreen: return delta ? touchDelta_ : touchPosition_;
    default: return delta ? pointerDelta_ : pointerPosition_;
  }
}

void InputSystem::Register(InputActionAsset* asset) {
  // A second registration is ignored, otherwise each change would evaluate the asset's actions
  // twice.
  if (std::find(assets_.begin(), assets_.end(), asset) == assets_.end()) assets_.push_back(asset);
}

void InputSystem::Unregister(InputActionAsset* asset) {
  assets_.erase(std::remove(assets_.begin(), assets_.end(), asset), assets_.end());
}

void InputSystem::Changed(const InputControl& control) {
  Engine& engine = Engine::Current();
  const std::uint64_t frame = engine.time().frameCount;
  const double time = engine.time().unscaledTime;
  // A listener may disable or destroy an asset, so each step checks it is still registered.
  std::vector<InputActionAsset*> snapshot = assets_;
  // The loop runs over the copy because registering or unregistering from a listener would
  // invalidate iterators into assets_.
  for (InputActionAsset* asset : snapshot) {
    if (std::find(assets_.begin(), assets_.end(), asset) == assets_.end()) continue;
    for (size_t m = 0; m < asset->actionMaps().size(); ++m) {
      InputActionMap& map = *asset->actionMaps()[m];
      for (size_t a = 0; a < map.actions().size(); ++a) {
        map.actions()[a]->Evaluate(*this, &control, frame, time);
        // The asset may be destroyed at this point, so both inner loops are left at once, before
        // map or the sizes are read again.
        if (std::find(assets_.begin(), assets_.end(), asset) == assets_.end()) goto nextAsset;
      }
    }
  nextAsset:;
  }
}

void InputSystem::TouchChanged(int id, Vec2 p, PointerPhase phase, bool simulated) {
  if (phase == PointerPhase::Down) {
    if (touchPrimaryDown_) return;  // a second finger is not the primary touch
    touchPrimaryDown_ = true;
    touchPrimaryId_ = id;
    touchSimulated_ = simulated;
    // Set without adding to touchDelta_, so the jump from where the last touch ended does not
    // count as movement.
    touchPosition_ = p;
    Changed(Control(InputDevice::Touchscreen, ControlKind::Position));
    Changed(Control(InputDevice::Touchscreen, ControlKind::Press));
    return;
  }
  // Ignores other fingers, moves without a touch, and a mouse-driven touch when a real one is
  // held, or the reverse.
  if (!touchPrimaryDown_ || id != touchPrimaryId_ || touchSimulated_ != simulated) return;
  // Several moves in a frame add up: from x 10 to 12 to 15 gives a delta of 5.
  touchDelta_ += p - touchPosition_;
  touchPosition_ = p;
  Changed(Control(InputDevice::Touchscreen, ControlKind::Position));
  Changed(Control(InputDevice::Touchscreen, ControlKind::Delta));
  if (phase == PointerPhase::Up) {
    // Cleared after the final position is reported but before Press, so actions reading Press get
    // 0.
    touchPrimaryDown_ = false;
    touchPrimaryId_ = -1;
    Changed(Control(InputDevice::Touchscreen, ControlKind::Press));
  }
}

void InputSystem::AddPointerEvent(PointerPhase phase, int id, Vec2 p, MouseButton button) {
  PointerEvent pe{phase, id, p, button};
  // The same event goes into both lists: this one holds pointers alone, uiEvents_ keeps their
  // order among text and keys.
  pointerEvents_.push_back(pe);
  UiInputEvent ui;
  ui.kind = UiInputEvent::Kind::Pointer;
  ui.pointer = pe;
  uiEvents_.push_back(std::move(ui));
}

void InputSystem::Apply(const InputEvent& e) {
  auto pointerTo = [this](Vec2 p, int id) {
    pointerDelta_ += p - pointerPosition_;
    pointerPosition_ = p;
    pointerId_ = id;
  };
  switch (e.type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp: {
      // The key is used as an index into keys_, so None and out-of-range values must stop here.
      if (e.key == Key::None || e.key >= Key::Count) return;
      bool down = e.type == InputEventType::KeyDown;
      bool& state = keys_[static_cast<size_t>(e.key)];
      if (state == down) return;  // key repeat
      state = down;
      if (down) {
        keysPressed_.push_back(e.key);
        UiInputEvent ui;
        ui.kind = UiInputEvent::Kind::Key;
        ui.key = e.key;
        uiEvents_.push_back(std::move(ui));
      }
      Changed(Control(InputDevice::Keyboard, ControlKind::Key, e.key));
      return;
    }
    case InputEventType::MouseMove:
    case InputEventType::MouseDown:
    case InputEventType::MouseUp: {
      hasMouse_ = true;
      // Button events carry a position too, so a press elsewhere is handled as a move first. With
      // the mouse at (0, 0), a press at (50, 20) gives Move, then Down, and a delta of (50, 20).
      if (e.position != mousePosition_) {
        mouseDelta_ += e.position - mousePosition_;
        mousePosition_ = e.position;
        pointerTo(e.position, kMousePointerId);
        AddPointerEvent(PointerPhase::Move, kMousePointerId, e.position, e.button);
        Changed(Control(InputDevice::Mouse, ControlKind::Position));
        Changed(Control(InputDevice::Mouse, ControlKind::Delta));
        Changed(Control(InputDevice::Pointer, ControlKind::Position));
        if (mouseSimulatesTouch) TouchChanged(kMousePointerId, e.position, PointerPhase::Move, true);
      }
      if (e.type == InputEventType::MouseMove) return;
      bool down = e.type == InputEventType::MouseDown;
      bool& state = mouseButtons_[static_cast<size_t>(e.button)];
      if (state == down) return;
      state = down;
      // Not redundant: if a touch used the pointer last and the mouse has not moved, this is what
      // hands the pointer back to the mouse.
      pointerTo(e.position, kMousePointerId);
      AddPointerEvent(down ? PointerPhase::Down : PointerPhase::Up, kMousePointerId, e.position, e.button);
      ControlKind kind = e.button == MouseButton::Left    ? ControlKind::Press
                         : e.button == MouseButton::Right ? ControlKind::RightButton
                                                          : ControlKind::MiddleButton;
      Changed(Control(InputDevice::Mouse, kind));
      // Only the left button drives the shared pointer press and the simulated touch.
      if (e.button == MouseButton::Left) {
        pointerDown_ = down;
        Changed(Control(InputDevice::Pointer, ControlKind::Press));
        if (mouseSimulatesTouch)
          TouchChanged(kMousePointerId, e.position, down ? PointerPhase::Down : PointerPhase::Up, true);
      }
      return;
    }
    case InputEventType::TouchDown:
    case InputEventType::TouchMove:
    case InputEventType::TouchUp: {
      hasTouchscreen_ = true;
      PointerPhase phase = e.type == InputEventType::TouchDown ? PointerPhase::Down
                           : e.type == InputEventType::TouchUp ? PointerPhase::Up
                                                               : PointerPhase::Move;
      AddPointerEvent(phase, e.touchId, e.position, MouseButton::Left);
      // Must be worked out before TouchChanged, which changes these fields: afterwards a first
      // finger going down would look like a second one, and a lifted primary finger like a
      // stranger.
      bool primary = phase == PointerPhase::Down ? !touchPrimaryDown_ : (touchPrimaryDown_ && e.touchId == touchPrimaryId_ && !touchSimulated_);
      TouchChanged(e.touchId, e.position, phase, false);
      if (primary) {
        pointerTo(e.position, e.touchId);
        Changed(Control(InputDevice::Pointer, ControlKind::Position));
        if (phase != PointerPhase::Move) {
          pointerDown_ = phase == PointerPhase::Down;
          Changed(Control(InputDevice::Pointer, ControlKind::Press));
        }
      }
      return;
    }
    case InputEventType::Text:
      if (!e.text.empty()) {
        text_.push_back(e.text);
        UiInputEvent ui;
        ui.kind = UiInputEvent::Kind::Text;
        ui.text = e.text;
        uiEvents_.push_back(std::move(ui));
      }
      return;
  }
}

void InputSystem::ProcessFrame() {
  // Clearing at the start, not the end, keeps these lists readable for the rest of the frame.
  pointerEvents_.clear();
  uiEvents_.clear();
  text_.clear();
  keysPressed_.clear();
  // Deltas are per frame: last frame's movement ends now.
  auto endDelta = [this](Vec2& d, InputDevice device) {
    // A device that did not move causes no Changed call.
    if (d == Vec2{}) return;
    d = {};
    Changed(Control(device, ControlKind::Delta));
  };
  endDelta(mouseDelta_, InputDevice::Mouse);
  endDelta(touchDelta_, InputDevice::Touchscreen);
  endDelta(pointerDelta_, InputDevice::Pointer);

  Engine& engine = Engine::Current();
  std::vector<InputActionAsset*> snapshot = assets_;
  for (InputActionAsset* asset : snapshot) {
    if (std::find(assets_.begin(), assets_.end(), asset) == assets_.end()) continue;
    for (InputAction* action : asset->Actions())
      if (action->needsCheck_) {
        // Cleared before Evaluate, so a request made while it runs is kept for a later pass. The
        // null control means that no particular control caused the check.
        action->needsCheck_ = false;
        action->Evaluate(*this, nullptr, engine.time().frameCount, engine.time().unscaledTime);
        if (std::find(assets_.begin(), assets_.end(), asset) == assets_.end()) break;
      }
  }

  std::vector<InputEvent> events;
  {
    std::lock_guard lock(queueMutex_);
    // Swapping lets the events be applied without the lock. A listener may then call Queue without
    // deadlocking, and its event waits for the next frame.
    events.swap(queue_);
  }
  for (const InputEvent& e : events) Apply(e);
}

}  // namespace engine
