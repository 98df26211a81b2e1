/*
 * Switches the object first and raises the notice after, so listeners find it already switched.
 */
#include "game/screens/UIWindow.h"

#include "engine/GameObject.h"

namespace game {

void UIWindow::Show() {
  gameObject()->SetActive(true);
  OnShowing.Raise();
}

void UIWindow::Hide() {
  gameObject()->SetActive(false);
  OnHide.Raise();
}

}  // namespace game
