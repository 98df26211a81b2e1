#include "engine/HookScheduler.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace engine {

namespace {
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

// A component's place in the tree as a key that sorts in hierarchy order: the scene's rank,
// the root's index among the scene's roots, then for each level down 1 + the sibling index,
// and last 0 and the component's index on its object (the 0 puts an object's own components
// before its children's).
class TreeKeys {
 public:
  explicit TreeKeys(SceneManager& scenes) : persistent_(scenes.PersistentData()) {
    for (int i = 0; i < scenes.sceneCount(); ++i) scenes_.push_back(scenes.GetSceneAt(i).Data());
  }

  void Append(const Component& c, std::vector<std::uint32_t>& out) {
    const GameObject* go = c.gameObject();
    chain_.clear();
    for (const Transform* t = &go->transform(); t; t = t->parent()) chain_.push_back(t);
    const GameObject& root = chain_.back()->gameObject();
    const SceneData* scene = root.scene();
    out.push_back(SceneRank(scene));
    out.push_back(scene ? IndexIn(scene->roots, &root, scene) : 0);
    for (size_t j = chain_.size() - 1; j-- > 0;) {
      const Transform* parent = chain_[j + 1];
      out.push_back(1 + IndexIn(parent->children(), &chain_[j]->gameObject(), parent));
    }
    out.push_back(0);
    const auto& comps = go->components();
    std::uint32_t index = 0;
    while (index < comps.size() && comps[index].get() != &c) ++index;
    out.push_back(index);
  }

 private:
  std::uint32_t SceneRank(const SceneData* scene) const {
    if (scene == persistent_) return UINT32_MAX;
    auto it = std::find(scenes_.begin(), scenes_.end(), scene);
    return static_cast<std::uint32_t>(it - scenes_.begin());
  }

  static const GameObject* ObjectOf(const GameObject* go) { return go; }
  static const GameObject* ObjectOf(const Transform* t) { return &t->gameObject(); }

  // Short sibling lists are searched (from the back: new objects are appended); long ones are
  // indexed once per sort.
  template <typename List>
  std::uint32_t IndexIn(const List& list, const GameObject* item, const void* owner) {
    if (list.size() <= 16) {
      for (size_t i = list.size(); i-- > 0;)
        if (ObjectOf(list[i]) == item) return static_cast<std::uint32_t>(i);
      return 0;
    }
    if (indexed_.insert(owner).second)
      for (size_t i = 0; i < list.size(); ++i) index_[ObjectOf(list[i])] = static_cast<std::uint32_t>(i);
    auto it = index_.find(item);
    return it == index_.end() ? 0 : it->second;
  }

  std::vector<const SceneData*> scenes_;
  const SceneData* persistent_;
  std::vector<const Transform*> chain_;
  std::unordered_set<const void*> indexed_;
  std::unordered_map<const GameObject*, std::uint32_t> index_;
};
}  // namespace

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
    if (l.items.size() + l.pending.size() > 1) l.unsorted = true;
}

void HookScheduler::Add(int index, Component& c) {
  HookList& l = lists_[index];
  if (c.ListIndex(index) != -1) return;
  if (l.iterating) {
    c.SetListIndex(index, -2);  // pending
    l.pending.push_back(&c);
  } else {
    c.SetListIndex(index, static_cast<std::int32_t>(l.items.size()));
    l.items.push_back(&c);
    if (l.items.size() > 1) l.unsorted = true;
  }
}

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
  if (l.holes) {
    size_t w = 0;
    for (size_t r = 0; r < l.items.size(); ++r)
      if (Component* c = l.items[r]) {
        c->SetListIndex(index, static_cast<std::int32_t>(w));
        l.items[w++] = c;
      }
    l.items.resize(w);
    l.holes = false;
  }
  if (l.pending.empty()) return;
  for (Component* c : l.pending) {
    c->SetListIndex(index, static_cast<std::int32_t>(l.items.size()));
    l.items.push_back(c);
  }
  l.pending.clear();
  if (l.items.size() > 1) l.unsorted = true;
}

void HookScheduler::SortIfNeeded(int index) {
  HookList& l = lists_[index];
  if (!l.unsorted) return;
  l.unsorted = false;
  Compact(index);
  if (l.items.size() < 2) return;
  SortByTree(l.items);
  for (size_t i = 0; i < l.items.size(); ++i) l.items[i]->SetListIndex(index, static_cast<std::int32_t>(i));
}

void HookScheduler::SortByTree(std::vector<Component*>& items) {
  ++sorts_;
  TreeKeys keys(scenes_);
  struct Keyed {
    Component* c;
    std::uint32_t at, end;
  };
  std::vector<std::uint32_t> buffer;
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

void HookScheduler::Run(ListId index) {
  HookList& l = lists_[index];
  if (l.items.empty() && l.pending.empty()) return;
  SortIfNeeded(index);
  const HookCall call = kHookCalls[index];
  l.iterating = true;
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
  if (l.items.empty()) return;
  SortIfNeeded(kStart);
  // Components that join during the pass start in the next one; one that leaves is skipped.
  l.iterating = true;
  for (size_t i = 0; i < l.items.size(); ++i) {
    Component* c = l.items[i];
    if (!c || c->started_ || !c->enableRan_) continue;
    c->started_ = true;
    try {
      c->OnStart();
    } catch (...) {
      Log::CurrentException("OnStart");
    }
  }
  l.iterating = false;
  for (Component* c : l.items)
    if (c) c->SetListIndex(kStart, -1);
  l.items.clear();
  l.holes = false;
  Compact(kStart);
}

}  // namespace engine
