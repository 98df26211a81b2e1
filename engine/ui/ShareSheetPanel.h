// The desktop's share sheet: a panel over everything with the title and the text to share,
// a button that copies the text to the clipboard and one that closes the panel. A new share
// replaces the panel on screen. The panel lives across scene changes until it is closed.
// Main thread only, inside a running engine.
#pragma once
#include <string>

namespace engine {

class GameObject;

class ShareSheetPanel {
 public:
  static constexpr const char* kName = "ShareSheet";
  static constexpr int kSortingOrder = 1000;  // over every canvas of the game and the package

  static void Show(const std::string& title, const std::string& text);
  // The panel on screen, or null.
  static GameObject* Current();
  static void Close();
};

}  // namespace engine
