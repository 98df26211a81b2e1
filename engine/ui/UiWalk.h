// Walking the canvases in drawing order, carrying what the canvas groups and masks above an
// object say about it. Shared by drawing and raycasts so both see the same tree.
#pragma once
#include <functional>
#include <optional>

#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

struct UiVisit {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  float alpha = 1;
  bool blocksRaycasts = true;
  std::optional<Rect> clip;
};

// Every enabled graphic on an active object under the root canvases: the bottom canvas first,
// each in hierarchy order.
void WalkUiGraphics(const std::function<void(const UiVisit&)>& fn);
// Every object under the root canvases, inactive ones too, in hierarchy order.
void WalkUiObjects(const std::function<void(GameObject&)>& fn);

}  // namespace engine
