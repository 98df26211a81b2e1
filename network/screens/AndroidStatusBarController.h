// The status bar's colour on a phone. This platform has no status bar to colour, so the
// component has no first-frame work (and takes no place in the frame's hook lists).
#pragma once
#include "engine/Component.h"

namespace network {

class AndroidStatusBarController : public engine::Component {};

}  // namespace network
