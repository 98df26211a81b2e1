/*
 * Draws weighted yes-or-no answers: RandomBool(3, 5) draws 1 to 4 and accepts 1 or 2.
 */
#include "game/utils/Extension.h"

#include "engine/Clock.h"

namespace game::Extension {

bool RandomBool(int chance, int options) {
  if (options < 2) return false;
  return engine::Random::Range(1, options) < chance;
}

}  // namespace game::Extension
