// The per-frame hook lists: start, update, fixed update, late update and immediate UI. A
// component joins the lists of the hooks it overrides when its enable hook runs and leaves
// them when it is disabled or destroyed, so one without per-frame hooks costs nothing here.
//
// Each list runs in hierarchy order: scene by scene, then the scene's roots in order, each
// object before its children and the children in sibling order, the components of one object
// in the order they were added. A component's place is read from order stamps its transform
// and its ancestors carry among their siblings (rising along a sibling list, so removing a
// sibling leaves the others' stamps in order). The order is worked out only when it may have
// changed: components that joined are put in their places by binary search (or, when many
// joined, the list is sorted), and a reorder of the tree (a reparent, a sibling move, an object
// kept across scenes) sorts the lists once before their next pass. A frame at rest, and a frame
// that only destroys or makes objects without per-frame hooks, sorts nothing.
//
// A component that joins a list during that list's pass runs from the next pass; one that
// leaves during a pass is not called again.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class Component;
class SceneManager;
class Transform;

class HookScheduler {
 public:
  enum ListId : int { kStart, kUpdate, kFixedUpdate, kLateUpdate, kImmediateUi, kListCount };

  explicit HookScheduler(SceneManager& scenes) : scenes_(scenes) {}

  // The lists of the hooks c overrides (start only when it has not started yet).
  void Join(Component& c);
  void Leave(Component& c);
  // The tree's order changed: the lists are sorted again before their next pass.
  void TreeReordered();

  // OnStart of the components that joined since the last start pass (each once, if still enabled).
  void RunStarts();
  // OnUpdate, OnFixedUpdate, OnLateUpdate or OnImmediateUi over its list.
  void Run(ListId list);

  // How often a whole list was sorted (for tests of the order's upkeep).
  std::uint64_t sorts() const { return sorts_; }

 private:
  struct HookList {
    std::vector<Component*> items;    // in hierarchy order
    std::vector<Component*> pending;  // joined since the last pass; they go in before the next one
    bool iterating = false;
    bool holes = false;
    bool reordered = false;  // the tree moved: sort the whole list
  };
  class TreeKeys;

  void Add(int list, Component& c);
  void Remove(int list, Component& c);
  void Compact(int list);
  // Puts the joined components in their places, or sorts the whole list after a reorder.
  void Merge(int list);
  void SortByTree(TreeKeys& keys, std::vector<Component*>& items);
  static std::uint32_t SiblingOrder(const Transform& t);

  SceneManager& scenes_;
  HookList lists_[kListCount];
  std::uint64_t sorts_ = 0;
};

}  // namespace engine
