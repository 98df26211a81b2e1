// The UI components of an object, found once and kept until its component list changes, so
// the walks the UI makes every frame (layout, raycasts, drawing) need no type lookups.
#pragma once
#include <vector>

namespace engine {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class GameObject;
class Graphic;
class LayoutElement;
class LayoutGroup;
class RectMask;
class RectTransform;
class Selectable;
class Text;

struct UiParts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  RectMask* mask = nullptr;
  LayoutGroup* layoutGroup = nullptr;
  LayoutElement* layoutElement = nullptr;
  ContentSizeFitter* fitter = nullptr;
  Text* text = nullptr;
  std::vector<Graphic*> graphics;
  std::vector<CanvasGroup*> groups;
  std::vector<Selectable*> selectables;

  // Valid until the object's components change; whether each one is enabled is not cached.
  static const UiParts& Of(const GameObject& go);
};

}  // namespace engine
