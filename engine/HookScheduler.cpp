/*
 * Keeps one list of components per hook and calls that hook down the list in hierarchy order. Join
 * and Leave edit the lists, Merge places the waiting components by the keys TreeKeys builds, and
 * Run and RunStarts merge before they walk. Each component records its slot per list: an index
 * into items, -2 while pending, -1 when absent, and whatever moves a component must update it. The
 * lists hold plain pointers, so a component has to Leave before it is destroyed.
 */
#include "engine/HookScheduler.h"

#include <algorithm>
#include <bit>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace engine {

namespace {
// Indexed by ListId, as is kHookCalls below: both tables must keep the enum's order, or a
// component joins one list and is called through another's hook.
constexpr std::uint8_t kListBits[HookScheduler::kListCount] = {kHookStart, kHookUpdate, kHookFixedUpdate,
                                                               kHookLateUpdate, kHookImmediateUi};
struct HookCall {
  void (Component::*hook)();
  const char* what;
};
constexpr HookCall kHookCalls[HookScheduler::kListCount] = {
    {&Component::OnStart, "OnStart"},
    {&Component::OnUpdate, "OnUpdate"},
    {&Component::OnFixedUpdate, "OnFixedUpdate"},
    {&Component::OnLateUpdate, "OnLateUpdate"},
    {&Component::OnImmediateUi, "OnImmediateUi"},
};

}  // namespace

// A component's place in the tree as a key that sorts in hierarchy order: the scene's rank,
// the root's order stamp, then for each level down 1 + the child's stamp, and last 0 and the
// component's index on its object (the 0 puts an object's own components before its children's).
class HookScheduler::TreeKeys {
 public:
  // Takes a snapshot of the scene order, which is why Merge builds a new TreeKeys each time.
  explicit TreeKeys(SceneManager& scenes) : persistent_(scenes.PersistentData()) {
    for (int i = 0; i < scenes.sceneCount(); ++i) scenes_.push_back(scenes.GetSceneAt(i).Data());
  }

  // Adds to out without clearing it, so many keys can share one buffer. In the scene of rank 0,
  // the second component on a child stamped 0 under a root stamped 3 gets the key 0, 3, 1, 0, 1.
  // The 1 + keeps a child's stamp of 0 from tying with the 0 that ends the path.
  void Append(const Component& c, std::vector<std::uint64_t>& out) {
    const GameObject* go = c.gameObject();
    chain_.clear();
    for (const Transform* t = &go->transform(); t; t = t->parent()) chain_.push_back(t);
    out.push_back(SceneRank(chain_.back()->gameObject().scene()));
    out.push_back(HookScheduler::SiblingOrder(*chain_.back()));
    for (size_t j = chain_.size() - 1; j-- > 0;) out.push_back(1 + std::uint64_t{HookScheduler::SiblingOrder(*chain_[j])});
    out.push_back(0);
    const auto& comps = go->components();
    std::uint64_t index = 0;
    while (index < comps.size() && comps[index].get() != &c) ++index;
    out.push_back(index);
  }

  bool Less(const Component& a, const Component& b) {
    ka_.clear();
    kb_.clear();
    Append(a, ka_);
    Append(b, kb_);
    return std::lexicographical_compare(ka_.begin(), ka_.end(), kb_.begin(), kb_.end());
  }

 private:
  // The persistent scene sorts after all others; a scene absent from the snapshot ranks just past
  // the last listed one.
  std::uint64_t SceneRank(const SceneData* scene) const {
    if (scene == persistent_) return UINT64_MAX;
    return static_cast<std::uint64_t>(std::find(scenes_.begin(), scenes_.end(), scene) - scenes_.begin());
  }

  std::vector<const SceneData*> scenes_;
  const SceneData* persistent_;
  std::vector<const Transform*> chain_;
  std::vector<std::uint64_t> ka_, kb_;
};

void HookScheduler::Join(Component& c) {
  for (int i = kUpdate; i < kListCount; ++i)
    if (c.hookMask_ & kListBits[i]) Add(i, c);
  if ((c.hookMask_ & kHookStart) && !c.started_) Add(kStart, c);
}

void HookScheduler::Leave(Component& c) {
  if (!c.listRecord_) return;  // on no list
  for (int i = 0; i < kListCount; ++i) Remove(i, c);
}

void HookScheduler::TreeReordered() {
  for (HookList& l : lists_)
    if (l.items.size() > 1) l.reordered = true;
}

void HookScheduler::Add(int index, Component& c) {
  HookList& l = lists_[index];
  if (c.ListIndex(index) != -1) return;
  c.SetListIndex(index, -2);  // joins before the list's next pass
  l.pending.push_back(&c);
}

// A pending component is erased outright, but a listed one leaves a null slot: erasing it would
// shift the others away from their recorded indices and upset a pass that is walking the list.
void HookScheduler::Remove(int index, Component& c) {
  HookList& l = lists_[index];
  std::int32_t i = c.ListIndex(index);
  if (i == -1) return;
  if (i == -2) {
    l.pending.erase(std::remove(l.pending.begin(), l.pending.end(), &c), l.pending.end());
  } else {
    l.items[static_cast<size_t>(i)] = nullptr;
    l.holes = true;
  }
  c.SetListIndex(index, -1);
  if (!l.iterating) Compact(index);
}

void HookScheduler::Compact(int index) {
  HookList& l = lists_[index];
  if (!l.holes) return;
  size_t w = 0;
  for (size_t r = 0; r < l.items.size(); ++r)
    if (Component* c = l.items[r]) {
      c->SetListIndex(index, static_cast<std::int32_t>(w));
      l.items[w++] = c;
    }
  l.items.resize(w);
  l.holes = false;
}

void HookScheduler::Merge(int index) {
  HookList& l = lists_[index];
  // Gaps must go first, because the search and the sort below dereference every item.
  Compact(index);
  if (!l.reordered && l.pending.empty()) return;
  TreeKeys keys(scenes_);
  size_t firstMoved = l.items.size();
  const size_t n = l.items.size(), k = l.pending.size();
  // With 100 items bit_width gives 7, so 14 joins are inserted one by one (112 < 114) and 15 bring
  // on the sort (120 >= 115). Joins to an empty list are always sorted.
  if (l.reordered || k * (std::bit_width(n) + 1) >= n + k) {
    // The tree moved, or so many joined that finding each one's place costs more than a sort.
    l.items.insert(l.items.end(), l.pending.begin(), l.pending.end());
    SortByTree(keys, l.items);
    firstMoved = 0;
  } else {
    // A few joins into a list in order: each goes in after the last one before it.
    for (Component* c : l.pending) {
      auto at = std::upper_bound(l.items.begin(), l.items.end(), c,
                                 [&](Component* a, Component* b) { return keys.Less(*a, *b); });
      firstMoved = std::min(firstMoved, static_cast<size_t>(at - l.items.begin()));
      l.items.insert(at, c);
    }
  }
  l.pending.clear();
  l.reordered = false;
  // Slots before the earliest insertion did not shift, so their recorded indices still hold.
  for (size_t i = firstMoved; i < l.items.size(); ++i) l.items[i]->SetListIndex(index, static_cast<std::int32_t>(i));
}

void HookScheduler::SortByTree(TreeKeys& keys, std::vector<Component*>& items) {
  ++sorts_;
  struct Keyed {
    Component* c;
    std::uint32_t at, end;
  };
  // Each key is built once, not at every comparison. Keys lie end to end and are found by offset,
  // since the buffer may move as it grows.
  std::vector<std::uint64_t> buffer;
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  for (Component* c : items) {
    const auto at = static_cast<std::uint32_t>(buffer.size());
    keys.Append(*c, buffer);
    keyed.push_back({c, at, static_cast<std::uint32_t>(buffer.size())});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    return std::lexicographical_compare(buffer.begin() + a.at, buffer.begin() + a.end, buffer.begin() + b.at,
                                        buffer.begin() + b.end);
  });
  for (size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].c;
}

std::uint32_t HookScheduler::SiblingOrder(const Transform& t) { return t.siblingOrder_; }

void HookScheduler::Run(ListId index) {
  HookList& l = lists_[index];
  if (l.items.empty() && l.pending.empty()) return;
  Merge(index);
  const HookCall call = kHookCalls[index];
  l.iterating = true;
  // The length cannot change during the pass: Add only touches pending, and Remove only nulls a
  // slot.
  const size_t n = l.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = l.items[i];
    if (!c) continue;
    try {
      (c->*call.hook)();
    } catch (...) {
      Log::CurrentException(call.what);
    }
  }
  l.iterating = false;
  Compact(index);
}

void HookScheduler::RunStarts() {
  HookList& l = lists_[kStart];
  if (l.items.empty() && l.pending.empty()) return;
  Merge(kStart);
  // Components that join during the pass start in the next one; one that leaves is skipped.
  l.iterating = true;
  for (size_t i = 0; i < l.items.size(); ++i) {
    Component* c = l.items[i];
    if (!c || c->started_ || !c->enableRan_) continue;
    // Set before the call, so a component disabled and enabled again inside its own OnStart does
    // not queue for a second start.
    c->started_ = true;
    try {
      c->OnStart();
    } catch (...) {
      Log::CurrentException("OnStart");
    }
  }
  l.iterating = false;
  // Every entry leaves the list, called or not. One that left and rejoined during the pass has a
  // null slot here and waits in pending, so its -2 is not overwritten.
  for (Component* c : l.items)
    if (c) c->SetListIndex(kStart, -1);
  l.items.clear();
  l.holes = false;
}

}  // namespace engine
