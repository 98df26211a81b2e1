/*
 * Forwards visibility to the engine's canvas group and tests a list of groups, stopping at the
 * first that is null or not interactable.
 */
#include "core/ExtensionCanvas.h"

namespace core {

void ExtensionCanvas::SetActive(engine::CanvasGroup& group, bool isActive) { group.SetActive(isActive); }

bool ExtensionCanvas::Interactable(const std::vector<engine::CanvasGroup*>* groups) {
  if (!groups || groups->empty()) return false;
  for (const engine::CanvasGroup* g : *groups)
    if (!g || !g->interactable) return false;
  return true;
}

}  // namespace core
