// What a result screen shows of this level's skin score: which skin fills, from where to where,
// over how long, and whether it unlocks. The unlock uses the record's own test (progress at
// least 1), with the same arithmetic as the distribution, so the screen and the saved record
// never disagree.
#pragma once
#include <cstddef>
#include <optional>

namespace game {

class SkinController;

struct SkinReveal {
  int num = 0;          // the skin revealed
  float from = 0;       // its stored progress
  float to = 0;         // the fill at the end of the tween
  float duration = 1;   // seconds
  float residue = 0;    // stored progress + score - 1
  bool unlocks = false;

  static SkinReveal Plan(int num, float stored, float score);
  // Nothing to reveal when every skin is unlocked or the skin has no picture set on the screen.
  static std::optional<SkinReveal> For(const SkinController& skins, std::size_t imageSetCount);
};

}  // namespace game
