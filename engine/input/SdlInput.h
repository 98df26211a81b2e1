// SDL's window events as input events: window pixels flipped to y up, fingers scaled from
// SDL's 0..1 to pixels, mouse events that SDL makes up from touches dropped (the touch itself
// arrives), and the Android back key as Escape.
#pragma once
#include <optional>

#include "engine/input/InputEvent.h"

union SDL_Event;

namespace engine {

std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& event, int windowWidth, int windowHeight);
// Translates and queues into the running engine's input system; false when not an input event.
bool FeedSdlEvent(const SDL_Event& event, int windowWidth, int windowHeight);

}  // namespace engine
