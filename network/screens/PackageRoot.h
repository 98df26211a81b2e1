// The package's root: one object holding everything of the package, its canvas drawn over the
// game's UI, registered as an object template of the run so that every level scene can carry
// an inactive copy of it beside a keeper.
#pragma once
#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class PackageInstanceKeeper;

class PackageRoot {
 public:
  static constexpr const char* kTemplateName = "QuosaGames";
  static constexpr const char* kKeeperName = "PackageInstanceKeeper";
  static constexpr const char* kCanvasName = "PackageCanvas";
  // Above the game's canvas (sorting order 0), so the package's popup covers the game.
  static constexpr int kCanvasSortingOrder = 100;

  // Registers the template with the current run (idempotent).
  static void RegisterTemplate();
  // Builds the root's components and canvas on root, leaving root inactive.
  static void Build(engine::GameObject& root);
  // Places a keeper and an inactive copy of the root under parent: the keeper first, so that
  // it wakes before the copy. The keeper's rule decides the copy's fate when the two wake.
  static PackageInstanceKeeper* PlaceWithKeeper(engine::Transform* parent);
};

}  // namespace network
