// What the program adds to every level scene once the scene's installer has built the level:
// the earning-network package places its keeper and its root there, without the game knowing
// the package. One list per run, an engine service, so a fresh engine starts with none.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class GameInstaller;

// A level scene as a hook sees it, right after its installer's build.
struct BuiltLevelScene {
  std::string sceneName;
  // The scene's root object: what a hook makes under it goes with the scene.
  engine::GameObject* root = nullptr;
  // Its Build() tells whether the level came up, and holds the level's state machine and UI.
  GameInstaller* installer = nullptr;
};

class LevelSceneHooks {
 public:
  using Hook = std::function<void(const BuiltLevelScene&)>;

  // Runs for every level scene loaded from now on, after the hooks added before it.
  void Add(Hook hook);
  // Once per level scene load, from the installer's build, in the order added. A hook that
  // throws is logged and the ones after it still run: the level stays up.
  void RunAfterBuild(const BuiltLevelScene& scene) const;
  std::size_t Count() const { return hooks_.size(); }

 private:
  std::vector<Hook> hooks_;
};

}  // namespace game
