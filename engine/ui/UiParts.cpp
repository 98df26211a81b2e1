#include "engine/ui/UiParts.h"

#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
struct Seen {
  const Component* component;
  std::uint32_t generation;
};
struct Entry {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  std::vector<Seen> snapshot;
  UiParts parts;
};
// The run's cache, by object-table slot: an entry answers only for the object of its slot and
// generation, so a later object in the same slot (or at the same address) is built afresh.
// Main thread only, like the rest of the UI.
struct UiPartsRun {
  std::unordered_map<std::uint32_t, Entry> cache;
  size_t insertions = 0;
};

// Generations tell a new object (or component) apart from a destroyed one at the same address.
bool Current(const Entry& e, const GameObject& go) {
  if (e.slot != go.InstanceId() || e.generation != go.Generation()) return false;
  const auto& comps = go.components();
  size_t live = 0;
  for (const auto& c : comps) {
    if (c->IsBeingDestroyed()) continue;
    if (live >= e.snapshot.size() || e.snapshot[live].component != c.get() ||
        e.snapshot[live].generation != c->Generation())
      return false;
    ++live;
  }
  return live == e.snapshot.size();
}

void Build(Entry& e, const GameObject& go) {
  e.slot = go.InstanceId();
  e.generation = go.Generation();
  e.snapshot.clear();
  e.parts = UiParts{};
  UiParts& p = e.parts;
  for (const auto& owned : go.components()) {
    Component* c = owned.get();
    if (c->IsBeingDestroyed()) continue;
    e.snapshot.push_back({c, c->Generation()});
    if (auto* r = dynamic_cast<RectTransform*>(c)) {
      if (!p.rect) p.rect = r;
    } else if (auto* g = dynamic_cast<Graphic*>(c)) {
      p.graphics.push_back(g);
      if (auto* t = dynamic_cast<Text*>(g); t && !p.text) p.text = t;
    } else if (auto* s = dynamic_cast<Selectable*>(c)) {
      p.selectables.push_back(s);
    } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
      p.groups.push_back(cg);
    } else if (auto* lg = dynamic_cast<LayoutGroup*>(c)) {
      if (!p.layoutGroup) p.layoutGroup = lg;
    } else if (auto* le = dynamic_cast<LayoutElement*>(c)) {
      if (!p.layoutElement) p.layoutElement = le;
    } else if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) {
      if (!p.fitter) p.fitter = f;
    } else if (auto* cv = dynamic_cast<Canvas*>(c)) {
      if (!p.canvas) p.canvas = cv;
    } else if (auto* m = dynamic_cast<RectMask*>(c)) {
      if (!p.mask) p.mask = m;
    }
  }
}
}  // namespace

const UiParts& UiParts::Of(const GameObject& go) {
  auto& run = RunState<UiPartsRun>();
  auto& cache = run.cache;
  auto it = cache.find(go.InstanceId());
  if (it != cache.end() && Current(it->second, go)) return it->second.parts;
  if (it == cache.end()) {
    if (++run.insertions % 4096 == 0)
      for (auto i = cache.begin(); i != cache.end();)
        i = Object::Lookup(i->second.slot, i->second.generation) ? std::next(i) : cache.erase(i);
    it = cache.emplace(go.InstanceId(), Entry{}).first;
  }
  Build(it->second, go);
  return it->second.parts;
}

}  // namespace engine
