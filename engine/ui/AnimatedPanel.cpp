/*
 * Drives a panel's scale and its CanvasGroup's alpha through one sequence, held in tween_. Show
 * and Hide compare the request with shown_ and leave the animation to Play, which replaces any
 * running sequence; the immediate versions kill it and set the end state without raising an event.
 */
#include "engine/ui/AnimatedPanel.h"

#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"

namespace engine {

CanvasGroup& AnimatedPanel::Group() {
  if (auto* g = GetComponent<CanvasGroup>()) return *g;
  return *gameObject()->AddComponent<CanvasGroup>();
}

void AnimatedPanel::Play(bool show) {
  GameObject& go = *gameObject();
  tween_.Kill();
  CanvasGroup& group = Group();
  // Start values are set only for an inactive object. A panel caught while hiding is still active,
  // so it animates back from its current scale and alpha.
  if (show && !go.activeSelf()) {
    group.alpha = 0;
    go.transform().SetLocalScale({hiddenScale, hiddenScale, 1});
    go.SetActive(true);
  }
  // Set before the animation, so a panel on its way out stops taking input at once.
  group.interactable = show;
  group.blocksRaycasts = show;
  // The callback holds a handle, not this, because the panel may be destroyed first.
  Ref<AnimatedPanel> self(this);
  const float scale = show ? 1.0f : hiddenScale;
  tween_ = Tweens::NewSequence();
  tween_.Append(Tweens::Scale(go.transform(), Vec3{scale, scale, 1}, duration).SetEase(show ? showEase : hideEase))
      .Join(Tweens::Fade(group, show ? 1.0f : 0.0f, duration).SetEase(Ease::Linear))
      .SetUnscaledTime(unscaledTime)
      .SetTarget(this)
      .OnComplete([self, show] {
        AnimatedPanel* p = self.Get();
        if (!p) return;
        if (show) {
          p->shown.Raise();
        } else {
          p->gameObject()->SetActive(false);
          p->hidden.Raise();
        }
      });
}

void AnimatedPanel::Learn() {
  // Reads the object's state once; after that shown_ follows the calls.
  if (known_) return;
  known_ = true;
  shown_ = gameObject()->activeSelf();
}

void AnimatedPanel::Show() {
  Learn();
  // The activeSelf check lets Show work again after other code has deactivated the object.
  if (shown_ && gameObject()->activeSelf()) return;  // shown, or on the way in
  shown_ = true;
  Play(true);
}

void AnimatedPanel::Hide() {
  Learn();
  if (!shown_) return;  // hidden, or on the way out
  shown_ = false;
  Play(false);
}

void AnimatedPanel::ShowImmediate() {
  tween_.Kill();
  known_ = true;
  shown_ = true;
  CanvasGroup& group = Group();
  group.SetActive(true);
  gameObject()->transform().SetLocalScale({1, 1, 1});
  gameObject()->SetActive(true);
}

void AnimatedPanel::HideImmediate() {
  tween_.Kill();
  known_ = true;
  shown_ = false;
  Group().SetActive(false);
  gameObject()->SetActive(false);
}

void AnimatedPanel::OnDestroy() { tween_.Kill(); }

}  // namespace engine
