// Device events as the input system takes them: from SDL in the program, injected by tests.
// Screen coordinates are pixels from the bottom-left corner of the window, y up.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

enum class Key : std::uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Escape, Enter, Space, Backspace, Tab, Delete, Home, End,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Count
};

// The control name of a key in description paths ("w", "escape", "leftArrow", "1"); empty for None.
std::string_view KeyControlName(Key key);
Key KeyFromControlName(std::string_view name);  // None when unknown (case-insensitive)

enum class MouseButton : std::uint8_t { Left, Right, Middle };

enum class InputEventType : std::uint8_t { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, TouchDown, TouchMove, TouchUp, Text };

struct InputEvent {
  InputEventType type = InputEventType::MouseMove;
  Key key = Key::None;
  MouseButton button = MouseButton::Left;
  int touchId = 0;
  Vec2 position;     // pixels, y up
  std::string text;  // UTF-8, for Text

  static InputEvent KeyDown(Key k) { return {InputEventType::KeyDown, k, {}, 0, {}, {}}; }
  static InputEvent KeyUp(Key k) { return {InputEventType::KeyUp, k, {}, 0, {}, {}}; }
  static InputEvent MouseMove(Vec2 p) { return {InputEventType::MouseMove, Key::None, {}, 0, p, {}}; }
  static InputEvent MouseDown(Vec2 p, MouseButton b = MouseButton::Left) { return {InputEventType::MouseDown, Key::None, b, 0, p, {}}; }
  static InputEvent MouseUp(Vec2 p, MouseButton b = MouseButton::Left) { return {InputEventType::MouseUp, Key::None, b, 0, p, {}}; }
  static InputEvent TouchDown(int id, Vec2 p) { return {InputEventType::TouchDown, Key::None, {}, id, p, {}}; }
  static InputEvent TouchMove(int id, Vec2 p) { return {InputEventType::TouchMove, Key::None, {}, id, p, {}}; }
  static InputEvent TouchUp(int id, Vec2 p) { return {InputEventType::TouchUp, Key::None, {}, id, p, {}}; }
  static InputEvent Text(std::string utf8) { return {InputEventType::Text, Key::None, {}, 0, {}, std::move(utf8)}; }
};

// A pointer's part in a frame, in the order it happened, for the UI event system. The mouse is
// pointer -1; touches are their finger ids.
enum class PointerPhase : std::uint8_t { Move, Down, Up };
inline constexpr int kMousePointerId = -1;

struct PointerEvent {
  PointerPhase phase = PointerPhase::Move;
  int pointerId = kMousePointerId;
  Vec2 position;
  MouseButton button = MouseButton::Left;
};

// What the UI takes from a frame, in the order it happened: pointers, typed text, key presses.
struct UiInputEvent {
  enum class Kind : std::uint8_t { Pointer, Text, Key };
  Kind kind = Kind::Pointer;
  PointerEvent pointer;
  std::string text;
  Key key = Key::None;
};

}  // namespace engine
