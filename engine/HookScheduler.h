// The per-frame hook lists: start, update, fixed update, late update and immediate UI. A
// component joins the lists of the hooks it overrides when its enable hook runs and leaves
// them when it is disabled or destroyed, so one without per-frame hooks costs nothing here.
//
// Each list runs in hierarchy order: scene by scene, then the scene's roots in order, each
// object before its children and the children in sibling order, the components of one object
// in the order they were added. The order is worked out only when it may have changed: when
// components joined, or when the tree was reordered (a reparent, a sibling move, an object
// kept across scenes). Removing objects or appending new ones leaves the others' order as it
// was, so a frame at rest and a frame that only destroys sort nothing.
//
// A component that joins a list during that list's pass runs from the next pass; one that
// leaves during a pass is not called again.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class Component;
class SceneManager;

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

  // How often a list was sorted (for tests of the order's upkeep).
  std::uint64_t sorts() const { return sorts_; }

 private:
  struct HookList {
    std::vector<Component*> items;
    std::vector<Component*> pending;  // joined during a pass; they join after it
    bool iterating = false;
    bool holes = false;
    bool unsorted = false;
  };

  void Add(int list, Component& c);
  void Remove(int list, Component& c);
  void Compact(int list);
  void SortIfNeeded(int list);
  void SortByTree(std::vector<Component*>& items);

  SceneManager& scenes_;
  HookList lists_[kListCount];
  std::uint64_t sorts_ = 0;
};

}  // namespace engine
