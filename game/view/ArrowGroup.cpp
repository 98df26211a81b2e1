/*
 * Ties an endless scale tween to the transform, which is also the key that kills it.
 */
#include "game/view/ArrowGroup.h"

#include "engine/tween/Tweens.h"

namespace game {

void ArrowGroup::OnStart() {
  engine::Tweens::Scale(transform(), kPulseScale, kPulseSeconds).SetLoops(-1, engine::LoopType::Yoyo);
}

void ArrowGroup::OnDestroy() { engine::Tweens::Kill(transform()); }

}  // namespace game
