// The engine's input service: takes device events (thread-safe), and at the start of each
// frame applies them in order to the keyboard, mouse and touchscreen and to every enabled
// action. It keeps this frame's pointer events, typed text and key presses for the UI.
// The mouse also acts as the primary touch unless switched off, so the desktop plays like
// the phone. The Android back key arrives as Escape.
#pragma once
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputEvent.h"

namespace engine {

class InputActionAsset;

class InputSystem {
 public:
  InputSystem();
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  static InputSystem& Get();
  static InputSystem* Find();

  // Takes effect at the start of the next frame, in the order queued.
  void Queue(InputEvent event);
  // A press and release at one point, both in the next frame.
  void QueueTap(Vec2 position);

  bool IsKeyDown(Key key) const { return keys_[static_cast<size_t>(key)]; }
  bool WasKeyPressedThisFrame(Key key) const;
  Vec2 MousePosition() const { return mousePosition_; }
  bool IsMouseDown(MouseButton b) const { return mouseButtons_[static_cast<size_t>(b)]; }
  bool IsTouching() const { return touchPrimaryDown_; }
  Vec2 PrimaryTouchPosition() const { return touchPosition_; }
  // The pointer used last: the mouse or the primary touch.
  Vec2 PointerPosition() const { return pointerPosition_; }
  bool IsPointerDown() const { return pointerDown_; }
  int ActivePointerId() const { return pointerId_; }

  bool HasDevice(InputDevice device) const;
  void SetDevicePresent(InputDevice device, bool present);
  bool mouseSimulatesTouch = true;

  const std::vector<PointerEvent>& PointerEventsThisFrame() const { return pointerEvents_; }
  const std::vector<std::string>& TextThisFrame() const { return text_; }
  const std::vector<Key>& KeysPressedThisFrame() const { return keysPressed_; }
  const std::vector<UiInputEvent>& UiEventsThisFrame() const { return uiEvents_; }

  float ReadButton(const InputControl& control) const;
  Vec2 ReadVector(const InputControl& control) const;

  void Register(InputActionAsset* asset);
  void Unregister(InputActionAsset* asset);

  // The frame's input step (the engine runs it in its input phase).
  void ProcessFrame();

 private:
  void Apply(const InputEvent& e);
  void AddPointerEvent(PointerPhase phase, int id, Vec2 p, MouseButton button);
  void Changed(const InputControl& control);
  void TouchChanged(int id, Vec2 p, PointerPhase phase, bool simulated);

  std::mutex queueMutex_;
  std::vector<InputEvent> queue_;
  std::array<bool, static_cast<size_t>(Key::Count)> keys_{};
  std::array<bool, 3> mouseButtons_{};
  Vec2 mousePosition_, mouseDelta_;
  bool touchPrimaryDown_ = false;
  int touchPrimaryId_ = -1;
  bool touchSimulated_ = false;
  Vec2 touchPosition_, touchDelta_;
  Vec2 pointerPosition_, pointerDelta_;
  bool pointerDown_ = false;
  int pointerId_ = kMousePointerId;
  bool hasTouchscreen_ = false;
  bool hasKeyboard_ = true;
  bool hasMouse_ = true;
  std::vector<PointerEvent> pointerEvents_;
  std::vector<std::string> text_;
  std::vector<Key> keysPressed_;
  std::vector<UiInputEvent> uiEvents_;
  std::vector<InputActionAsset*> assets_;
  ListenerToken system_ = 0;
};

}  // namespace engine
