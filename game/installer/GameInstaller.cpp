#include "game/installer/GameInstaller.h"

namespace game {

void GameInstaller::OnCreate() {
  scene.root = gameObject();
  build_.Build(scene);
}

}  // namespace game
