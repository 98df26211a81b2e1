// A panel that shows and hides itself with an animation: showing activates its object and
// scales and fades it in; hiding plays it out and then deactivates the object (which stops
// the routines of everything on it). Showing a shown panel keeps it shown. Animates in real
// time by default, so a paused game still gets its menus.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;

class AnimatedPanel : public Component {
 public:
  float duration = 0.25f;
  float hiddenScale = 0.85f;
  Ease showEase = Ease::OutBack;
  Ease hideEase = Ease::InQuad;
  bool unscaledTime = true;

  void Show();
  void Hide();
  void ShowImmediate();
  void HideImmediate();
  // Shown or on the way in.
  bool isShown() const { return shown_; }
  bool isAnimating() const { return tween_.IsActive(); }

  Event<> shown;   // the show animation ended
  Event<> hidden;  // the hide animation ended and the object went inactive

  void OnDestroy() override;

 private:
  CanvasGroup& Group();
  void Learn();
  void Play(bool show);
  Sequence tween_;
  bool shown_ = false;
  bool known_ = false;  // shown_ has been set by a call, not guessed from the object's state
};

}  // namespace engine
