/*
 * Converts between control path text such as "<Mouse>/delta" and the InputControl value that the
 * input system reads and reports. Parsing resolves the device between the angle brackets first,
 * because the device decides whether the rest is looked up as a key or as a pointer control.
 * Matching ignores case, and unknown text gives an empty optional or Key::None, not an exception.
 * ControlPath writes one fixed spelling per control, so aliases and short forms do not survive a
 * round trip.
 */
#include "engine/input/InputControl.h"

#include <iterator>
#include <cctype>

namespace engine {

namespace {
// The index is the Key's numeric value, so the order must follow the enum: "a" is 1, "0" is 27,
// "escape" is 37.
constexpr std::string_view kKeyNames[] = {
    "",          "a",          "b",         "c",       "d",         "e",        "f",        "g",
    "h",         "i",          "j",         "k",       "l",         "m",        "n",        "o",
    "p",         "q",          "r",         "s",       "t",         "u",        "v",        "w",
    "x",         "y",          "z",         "0",       "1",         "2",        "3",        "4",
    "5",         "6",          "7",         "8",       "9",         "escape",   "enter",    "space",
    "backspace", "tab",        "delete",    "home",    "end",       "leftArrow", "rightArrow", "upArrow",
    "downArrow", "leftShift",  "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
};
// This catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "a name for every key");

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // std::tolower is undefined for negative values, which a plain char can hold, hence the casts.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

std::string_view KeyControlName(Key key) {
  auto i = static_cast<size_t>(key);
  return i < std::size(kKeyNames) ? kKeyNames[i] : std::string_view{};
}

Key KeyFromControlName(std::string_view name) {
  if (name.empty()) return Key::None;
  for (size_t i = 1; i < std::size(kKeyNames); ++i)
    if (EqualsNoCase(kKeyNames[i], name)) return static_cast<Key>(i);
  // "digit7" recurses with "7" and gives index 34, Key::Digit7. The one-character name cannot
  // match this line again, so the recursion ends there.
  if (name.size() == 6 && EqualsNoCase(name.substr(0, 5), "digit")) return KeyFromControlName(name.substr(5));
  if (EqualsNoCase(name, "esc")) return Key::Escape;
  if (EqualsNoCase(name, "return")) return Key::Enter;
  return Key::None;
}

std::string_view DeviceName(InputDevice device) {
  switch (device) {
    case InputDevice::Keyboard: return "Keyboard";
    case InputDevice::Mouse: return "Mouse";
    case InputDevice::Touchscreen: return "Touchscreen";
    case InputDevice::Pointer: return "Pointer";
  }
  return "";
}

std::optional<InputDevice> ParseDevice(std::string_view text) {
  if (text.size() >= 2 && text.front() == '<' && text.back() == '>') text = text.substr(1, text.size() - 2);
  for (InputDevice d : {InputDevice::Keyboard, InputDevice::Mouse, InputDevice::Touchscreen, InputDevice::Pointer})
    if (EqualsNoCase(DeviceName(d), text)) return d;
  return std::nullopt;
}

std::optional<InputControl> ParseControlPath(std::string_view path) {
  if (path.size() < 3 || path.front() != '<') return std::nullopt;
  size_t close = path.find('>');
  // The slash must come right after the bracket, and a bare "<Mouse>" is rejected here. "<Mouse>/"
  // gets past, but its empty control matches nothing below.
  if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/') return std::nullopt;
  std::optional<InputDevice> device = ParseDevice(path.substr(0, close + 1));
  if (!device) return std::nullopt;
  std::string_view control = path.substr(close + 2);
  InputControl c;
  c.device = *device;
  if (*device == InputDevice::Keyboard) {
    c.kind = ControlKind::Key;
    c.key = KeyFromControlName(control);
    if (c.key == Key::None) return std::nullopt;
    return c;
  }
  // Touchscreens name their first finger "primaryTouch"; the short forms mean the same.
  if (*device == InputDevice::Touchscreen && control.size() > 13 && EqualsNoCase(control.substr(0, 13), "primaryTouch/"))
    control = control.substr(13);
  // Position, delta and press work on each device that reaches this point, while the named buttons
  // need a mouse: "<Pointer>/leftButton" is rejected. For a mouse, "press" and "leftButton" give
  // equal controls.
  if (EqualsNoCase(control, "position")) c.kind = ControlKind::Position;
  else if (EqualsNoCase(control, "delta")) c.kind = ControlKind::Delta;
  else if (EqualsNoCase(control, "press")) c.kind = ControlKind::Press;
  else if (*device == InputDevice::Mouse && EqualsNoCase(control, "leftButton")) c.kind = ControlKind::Press;
  else if (*device == InputDevice::Mouse && EqualsNoCase(control, "rightButton")) c.kind = ControlKind::RightButton;
  else if (*device == InputDevice::Mouse && EqualsNoCase(control, "middleButton")) c.kind = ControlKind::MiddleButton;
  else return std::nullopt;
  return c;
}

std::string ControlPath(const InputControl& c) {
  std::string out = "<" + std::string(DeviceName(c.device)) + ">/";
  if (c.device == InputDevice::Touchscreen) out += "primaryTouch/";
  switch (c.kind) {
    case ControlKind::Key: out += KeyControlName(c.key); break;
    case ControlKind::Position: out += "position"; break;
    case ControlKind::Delta: out += "delta"; break;
    // So "<Mouse>/press" comes back as "<Mouse>/leftButton", and "<Touchscreen>/press" as
    // "<Touchscreen>/primaryTouch/press".
    case ControlKind::Press: out += c.device == InputDevice::Mouse ? "leftButton" : "press"; break;
    case ControlKind::RightButton: out += "rightButton"; break;
    case ControlKind::MiddleButton: out += "middleButton"; break;
  }
  return out;
}

}  // namespace engine
