/*
 * Turns one SDL event at a time into an engine input event. TranslateSdlEvent switches on the
 * event type, maps key and button codes through the helpers above it, converts positions, and
 * gives nullopt for whatever has no counterpart. It keeps no state, so the window size comes in
 * with each call. FeedSdlEvent runs that translation and hands the result to the InputSystem
 * queue.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include "engine/input/InputSystem.h"

namespace engine {

namespace {
// Letters and digits map by offset, so Key must keep A to Z and Digit0 to Digit9 contiguous and in
// order: SDLK_c is SDLK_a + 2 and becomes Key::A + 2. None marks a key without a mapping.
Key FromKeycode(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::None;
  }
}

// Finger ids stay clear of the mouse's pointer id (-1).
int FingerId(SDL_FingerID id) { return static_cast<int>(id & 0x7fffffff); }

// Other buttons, such as the side buttons, give nullopt, and their events are then dropped.
std::optional<MouseButton> FromButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
  }
}
}  // namespace

std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& e, int w, int h) {
  // With h = 600, a mouse y of 450 becomes 150. h must be in the units of SDL's mouse positions.
  auto flip = [h](int x, int y) { return Vec2{static_cast<float>(x), static_cast<float>(h - y)}; };
  // In an 800 by 600 window a finger at (0.25, 0.25) lands on (200, 450).
  auto finger = [w, h](float x, float y) { return Vec2{x * static_cast<float>(w), (1.0f - y) * static_cast<float>(h)}; };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k = FromKeycode(e.key.keysym.sym);
      if (k == Key::None) return std::nullopt;
      return e.type == SDL_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k);
    }
    case SDL_TEXTINPUT:
      return InputEvent::Text(e.text.text);
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      return InputEvent::MouseMove(flip(e.motion.x, e.motion.y));
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      std::optional<MouseButton> b = FromButton(e.button.button);
      if (!b) return std::nullopt;
      Vec2 p = flip(e.button.x, e.button.y);
      return e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(p, *b) : InputEvent::MouseUp(p, *b);
    }
    case SDL_FINGERDOWN:
      return InputEvent::TouchDown(FingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y));
    case SDL_FINGERMOTION:
      return InputEvent::TouchMove(FingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y));
    case SDL_FINGERUP:
      return InputEvent::TouchUp(FingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y));
    default:
      return std::nullopt;
  }
}

// False also covers key and button events whose code has no mapping.
bool FeedSdlEvent(const SDL_Event& event, int windowWidth, int windowHeight) {
  std::optional<InputEvent> e = TranslateSdlEvent(event, windowWidth, windowHeight);
  if (!e) return false;
  InputSystem::Get().Queue(std::move(*e));
  return true;
}

}  // namespace engine
