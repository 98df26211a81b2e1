// Showing, hiding and testing groups of interface elements.
#pragma once
#include <vector>

#include "engine/ui/Canvas.h"

namespace core {

class ExtensionCanvas {
 public:
  // Opacity 1 when active and 0 otherwise; interactable and pointer blocking follow isActive.
  static void SetActive(engine::CanvasGroup& group, bool isActive);
  // False for a missing or empty array; otherwise whether every group is interactable (a missing
  // group counts as not interactable).
  static bool Interactable(const std::vector<engine::CanvasGroup*>* groups);
};

}  // namespace core
