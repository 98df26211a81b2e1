// The core's one-argument events, bound in scene or asset data or in code.
#pragma once
#include <string>

#include "engine/Event.h"

namespace core {

using QelvEventHandleBool = engine::Event<bool>;
using QelvEventHandleFloat = engine::Event<float>;
using QelvEventHandleString = engine::Event<const std::string&>;

}  // namespace core
