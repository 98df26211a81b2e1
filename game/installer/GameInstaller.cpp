/*
 * Records its own object as the root before the build reads it.
 */
#include "game/installer/GameInstaller.h"

namespace game {

void GameInstaller::OnCreate() {
  scene.root = gameObject();
  build_.Build(scene);
  if (onBuilt) onBuilt(*this);
}

}  // namespace game
