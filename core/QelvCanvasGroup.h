// A group of interface elements whose opacity, interactivity and pointer blocking are set
// together. Stands in for the engine's canvas group until that is in; ExtensionCanvas works on
// this name only.
#pragma once

namespace core {

struct QelvCanvasGroup {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace core
