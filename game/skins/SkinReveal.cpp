/*
 * Turns a stored skin progress and a level score into the figures a result screen animates. For
 * picks the skin and hands its progress to Plan, which does the arithmetic.
 */
#include "game/skins/SkinReveal.h"

#include <algorithm>

#include "game/skins/SkinController.h"

namespace game {

SkinReveal SkinReveal::Plan(int num, float stored, float score) {
  SkinReveal r;
  r.num = num;
  r.from = stored;
  float b = stored + score;
  r.residue = b - 1;
  r.unlocks = Skins::IsUnlocked(std::clamp(b, 0.0f, 1.0f));
  if (r.unlocks) {
    r.to = 1;
    // Overshoot shortens the tween: 0.9 stored plus 0.25 gives residue 0.15 and duration 0.85.
    r.duration = std::max(0.0f, 1 - r.residue);
  } else {
    r.to = b;
    r.duration = 1;
  }
  return r;
}

std::optional<SkinReveal> SkinReveal::For(const SkinController& skins, std::size_t imageSetCount) {
  int num = skins.GetNewSkin();
  if (num < 0 || static_cast<std::size_t>(num) >= imageSetCount || num >= Skins::kCount) return std::nullopt;
  return Plan(num, skins.SkinData().Progress[num], skins.Score());
}

}  // namespace game
