#include "core/ExtensionCanvas.h"

namespace core {

void ExtensionCanvas::SetActive(QelvCanvasGroup& group, bool isActive) {
  group.alpha = isActive ? 1.0f : 0.0f;
  group.interactable = isActive;
  group.blocksRaycasts = isActive;
}

bool ExtensionCanvas::Interactable(const std::vector<QelvCanvasGroup*>* groups) {
  if (!groups || groups->empty()) return false;
  for (const QelvCanvasGroup* g : *groups)
    if (!g || !g->interactable) return false;
  return true;
}

}  // namespace core
