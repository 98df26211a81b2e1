// The boot scene's camera as the loader sees it: a background colour to paint during loading,
// and an object to remove after the hand-over. This stands in for the engine's camera component
// until that is in; QelvCoreCamera names the type the loader holds.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace core {

class QelvBootCamera : public engine::Component {
 public:
  engine::Color backgroundColor{0, 0, 0, 1};
};

using QelvCoreCamera = QelvBootCamera;

inline void PaintCameraBackground(QelvCoreCamera& camera, engine::Color color) { camera.backgroundColor = color; }

}  // namespace core
