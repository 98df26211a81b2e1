// Reading the UI tree without pixels: find an element by name or path, list what it holds,
// and click it the way a finger would (a tap at its centre, through the event system, so
// whatever covers it gets the tap instead). For tests and diagnostics.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Rect.h"

namespace engine {

class GameObject;

struct UiNodeInfo {
  std::string name;
  std::string path;  // names from the root canvas, joined by '/'
  int depth = 0;
  bool activeSelf = true;
  bool activeInHierarchy = true;
  Rect screenRect;
  std::vector<std::string> kinds;  // "Image", "Text", "Button", "Toggle", ...
  std::string text;                // a Text's text, or an input field's shown text
  bool interactable = false;       // for controls
  float fillAmount = -1;           // for images
  float alpha = 1;                 // canvas groups above and its own colour, multiplied
  bool raycastTarget = false;
};

class UiTree {
 public:
  // "Canvas/Lobby/Start" from a root canvas, or a first name found anywhere under the root
  // canvases ("Start", "Lobby/Start"); inactive objects included. Null when missing.
  static GameObject* Find(std::string_view path);
  static GameObject* Find(GameObject& from, std::string_view path);
  static std::string PathOf(const GameObject& go);

  static std::vector<UiNodeInfo> Inspect(GameObject& root);
  static std::string Dump(GameObject& root);
  static std::string Dump();  // every root canvas
  // The text of the first Text on the object or under it.
  static std::string TextOf(GameObject& go);

  // Queues a tap at the element's centre for the next frame; false when it is inactive.
  static bool Click(GameObject& go);
  static bool Click(std::string_view path);
  static Vec2 CenterOf(GameObject& go);
};

}  // namespace engine
