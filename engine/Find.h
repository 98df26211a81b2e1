// Finding components across the loaded scenes.
#pragma once
#include <vector>

#include "engine/Engine.h"

namespace engine {

// Visits every loaded scene in load order, then the persistent scene.
template <typename Fn>
void ForEachOpenScene(Fn&& fn) {
  SceneManager& sm = Engine::Current().scenes();
  for (const Scene& s : sm.LoadedScenes())
    if (SceneData* d = s.Data()) fn(*d);
  fn(*sm.PersistentData());
}

// The first active and enabled component of type T in the loaded scenes, in hierarchy order.
template <typename T>
T* FindFirstComponent() {
  T* found = nullptr;
  ForEachOpenScene([&](SceneData& d) {
    for (size_t i = 0; i < d.roots.size() && !found; ++i)
      d.roots[i]->VisitPreOrder(false, [&](GameObject& go) {
        for (T* c : go.GetComponents<T>())
          if (c->isActiveAndEnabled()) {
            found = c;
            return false;
          }
        return true;
      });
  });
  return found;
}

template <typename T>
std::vector<T*> FindAllComponents(bool includeInactive = false) {
  std::vector<T*> out;
  ForEachOpenScene([&](SceneData& d) {
    for (size_t i = 0; i < d.roots.size(); ++i)
      d.roots[i]->VisitPreOrder(includeInactive, [&](GameObject& go) {
        for (T* c : go.GetComponents<T>())
          if (includeInactive || c->isActiveAndEnabled()) out.push_back(c);
        return true;
      });
  });
  return out;
}

// The first object of that name in the open scenes (active ones only).
GameObject* FindObject(const std::string& name);

}  // namespace engine
