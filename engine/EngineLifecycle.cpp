// The engine's part in the lives of objects and components: creation and enable hooks as an
// object becomes active (joining the hook lists), disable hooks (leaving them), waking a scene
// built with its hooks held back, and destruction, deferred or at once, parents before children.
#include <algorithm>

#include "engine/Engine.h"

namespace engine {

void Engine::OnComponentAttached(Component& c) {
  GameObject* go = c.gameObject();
  if (!go->woken_ || !go->activeInHierarchy() || go->destroyPending_) return;
  ActivateComponent(c);
}

void Engine::ActivateComponent(Component& c) {
  if (c.destroyPending_) return;
  GameObject* go = c.gameObject();
  Ref<Component> alive(&c);
  if (!c.created_) {
    c.created_ = true;
    SafeCall("OnCreate", [&] { c.OnCreate(); });
    if (!alive) return;
  }
  if (!c.enabled_ || c.enableRan_ || !go->activeInHierarchy() || c.destroyPending_) return;
  c.enableRan_ = true;
  hooks_.Join(c);
  SafeCall("OnEnable", [&] { c.OnEnable(); });
}

void Engine::DeactivateComponent(Component& c, bool objectDeactivated) {
  if (objectDeactivated && c.routineCount_ > 0) StopRoutinesOf(c);
  if (!c.enableRan_) return;
  c.enableRan_ = false;
  hooks_.Leave(c);
  SafeCall("OnDisable", [&] { c.OnDisable(); });
}

void Engine::Wake(SceneData& scene) {
  // Index loops: wake hooks may add roots and children.
  for (size_t r = 0; r < scene.roots.size(); ++r) {
    GameObject* root = scene.roots[r];
    std::vector<Ref<GameObject>> order;
    root->VisitPreOrder(true, [&](GameObject& go) {
      order.emplace_back(&go);
      return true;
    });
    for (auto& ref : order) {
      GameObject* go = ref.Get();
      if (!go || go->woken_) continue;
      go->woken_ = true;
      if (!go->activeInHierarchy() || go->destroyPending_) continue;
      for (size_t i = 0; i < go->components_.size(); ++i) {
        ActivateComponent(*go->components_[i]);
        if (!ref) break;
      }
    }
  }
}

void Engine::DestroyLater(GameObject* obj, double delay) {
  if (delay > 0) {
    destroys_.DelayObject(obj, time_.time + delay);
    return;
  }
  if (obj->destroyPending_) return;
  obj->destroyPending_ = true;
  destroys_.DeferObject(obj);
}

void Engine::DestroyLater(Component* c) {
  if (c->destroyPending_) return;
  destroys_.DeferComponent(c);
}

void Engine::DestroyNow(Component* c) {
  Ref<Component> alive(c);
  GameObject* go = c->gameObject();
  if (c->routineCount_ > 0) StopRoutinesOf(*c);
  if (c->enableRan_) DeactivateComponent(*c, false);
  if (!alive) return;
  c->destroyPending_ = true;
  if (c->created_) SafeCall("OnDestroy", [&] { c->OnDestroy(); });
  if (!alive) return;
  hooks_.Leave(*c);
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
  if (it != comps.end()) {
    std::unique_ptr<Component> doomed = std::move(*it);
    comps.erase(it);
  }
}

void Engine::DestroyNow(GameObject* obj) {
  Ref<GameObject> root(obj);
  if (!root) return;
  // Hooks first, parents before children, while the tree is still whole.
  std::vector<Ref<GameObject>> order;
  obj->VisitPreOrder(true, [&](GameObject& go) {
    order.emplace_back(&go);
    return true;
  });
  for (auto& ref : order) {
    GameObject* go = ref.Get();
    if (!go) continue;
    go->destroyPending_ = true;
    for (size_t i = 0; i < go->components_.size() && ref; ++i) {
      Component* c = go->components_[i].get();
      Ref<Component> alive(c);
      if (c->routineCount_ > 0) StopRoutinesOf(*c);
      if (c->enableRan_) DeactivateComponent(*c, true);
      if (alive && c->created_ && !c->destroyPending_) {
        c->destroyPending_ = true;
        SafeCall("OnDestroy", [&] { c->OnDestroy(); });
      }
      c->destroyPending_ = true;
    }
  }
  if (!root) return;
  DestroyObjectTree(obj);
}

void Engine::DestroyObjectTree(GameObject* obj) {
  Transform& t = obj->transform();
  if (t.parent()) t.DetachFromParent();
  else if (obj->scene()) obj->scene()->RemoveRoot(obj);
  // Children still attached go with it.
  while (!t.children().empty()) {
    Transform* child = t.children().back();
    GameObject& cg = child->gameObject();
    for (auto& c : cg.components_) {
      if (c->enableRan_) DeactivateComponent(*c, true);
      hooks_.Leave(*c);
    }
    DestroyObjectTree(&cg);
  }
  for (auto& c : obj->components_)
    hooks_.Leave(*c);
  delete obj;  // the one place objects are freed
}

}  // namespace engine
