/*
 * Animates a transform's scale with a single tween, which a restart kills first. OnEnable records
 * the target scale before anything shrinks it, and OnDisable puts it back, so the next enable does
 * not take a half-grown scale as the target.
 */
#include "network/screens/ScaleInAnimation.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/tween/Tweens.h"

namespace network {

void ScaleInAnimation::OnEnable() {
  initialScale = transform().localScale();
  // Shrunk before the growth starts, so a growth of no duration still ends at the own scale.
  if (startWithMinScale) transform().SetLocalScale({0, 0, 0});
  if (playsOnEnable) Animate();
}

void ScaleInAnimation::OnDisable() {
  tween_.Kill();
  transform().SetLocalScale(initialScale);
}

void ScaleInAnimation::OnDestroy() { tween_.Kill(); }

void ScaleInAnimation::Animate() {
  tween_.Kill();
  transform().SetLocalScale({0, 0, 0});
  // No tween is made for a duration of zero or less; the end scale and the clip come within this
  // call.
  if (duration <= 0) {
    Finish();
    return;
  }
  engine::Ref<ScaleInAnimation> self(this);
  tween_ = engine::Tweens::Float(0, 1, duration,
                                 [self](float fraction) {
                                   if (ScaleInAnimation* s = self.Get()) {
                                     engine::Transform& t = s->transform();
                                     // The start is the current scale, not zero, so steps
                                     // compound: fractions 0.25 and then 0.5 give 0.25 and then
                                     // 0.625 of the target.
                                     t.SetLocalScale(engine::Vec3::Lerp(t.localScale(), s->initialScale, fraction));
                                   }
                                 })
               .SetEase(engine::Ease::Linear)
               .SetUnscaledTime()
               .SetTarget(this)
               .OnComplete([self] {
                 if (ScaleInAnimation* s = self.Get()) s->Finish();
               });
}

void ScaleInAnimation::Finish() {
  transform().SetLocalScale(initialScale);
  if (!clip) return;
  if (auto* source = GetComponent<engine::AudioSource>()) {
    source->clip = clip;
    source->Play();
  }
}

}  // namespace network
