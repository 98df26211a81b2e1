// Controls named by description paths: "<Device>/control", such as "<Keyboard>/escape",
// "<Mouse>/position", "<Touchscreen>/primaryTouch/press", "<Pointer>/delta".
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/InputEvent.h"

namespace engine {

enum class InputDevice : std::uint8_t { Keyboard, Mouse, Touchscreen, Pointer };

enum class ControlKind : std::uint8_t { Key, Position, Delta, Press, RightButton, MiddleButton };

struct InputControl {
  InputDevice device = InputDevice::Keyboard;
  ControlKind kind = ControlKind::Key;
  Key key = Key::None;
  bool IsVector() const { return kind == ControlKind::Position || kind == ControlKind::Delta; }
  bool operator==(const InputControl&) const = default;
};

// Null for a path that names no control we have.
std::optional<InputControl> ParseControlPath(std::string_view path);
std::string ControlPath(const InputControl& control);
std::string_view DeviceName(InputDevice device);
// "<Touchscreen>" or "Touchscreen" to the device; null when unknown.
std::optional<InputDevice> ParseDevice(std::string_view text);

}  // namespace engine
