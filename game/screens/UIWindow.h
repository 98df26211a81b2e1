// The base of every screen of a level. The window manager hands itself to each window once
// (Setup); Show and Hide switch the window's object and raise their notices every time, also
// when the object already was in that state. Teardown runs when the window's object is
// destroyed and removes everything Setup added.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"

namespace game {

class UIManager;

class UIWindow : public engine::Component {
 public:
  engine::Event<> OnShowing;
  engine::Event<> OnHide;

  void Show();
  void Hide();

  virtual void Setup(UIManager& uiManager) = 0;
  // Removes every subscription and listener of Setup and kills the window's tweens. May run
  // after the window manager is gone, so it touches only the window's own objects and scoped
  // connections.
  virtual void Teardown() = 0;
  // The window's type name, for diagnostics and the UI dump.
  virtual const char* WindowName() const = 0;

  void OnDestroy() override { Teardown(); }
};

}  // namespace game
