// A scene object: a name, an active flag, a layer, a Transform and components.
// Creation hooks run when the object is first active (inside AddComponent for an active
// object outside a scene build, on first activation otherwise); an object destroyed
// without ever being active runs no hooks.
#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentList.h"
#include "engine/Object.h"
#include "engine/SharedName.h"
#include "engine/Transform.h"

namespace engine {

class SceneData;

class GameObject final : public Object {
 public:
  // Creates an object in the scene being built or woken, else the active scene, else the
  // persistent scene; under parent when given (then in the parent's scene).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  ~GameObject() override;

  SharedName name;
  SharedName tag;
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c), detail::HookMaskOf<T>());
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // Depth-first from this object; inactive objects are skipped unless includeInactive.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) {
    T* found = nullptr;
    VisitPreOrder(includeInactive, [&](GameObject& go) {
      if (!found) found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    VisitPreOrder(includeInactive, [&](GameObject& go) {
      for (T* t : go.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <typename T>
  T* GetComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const ComponentList& components() const { return components_; }

  // The scene this object belongs to (its root's scene).
  SceneData* scene() const { return scene_; }
  void SetSceneRecursive(SceneData* scene);
  bool IsBeingDestroyed() const { return destroyPending_; }

  // Visits this object and its descendants in hierarchy order; fn returns false to stop.
  template <typename Fn>
  bool VisitPreOrder(bool includeInactive, Fn&& fn) {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (size_t i = 0; i < transform_.children().size(); ++i)
      if (!transform_.children()[i]->gameObject().VisitPreOrder(includeInactive, fn)) return false;
    return true;
  }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend class SceneData;
  explicit GameObject(std::string n);
  void AttachComponent(std::unique_ptr<Component> c, std::uint8_t mask);
  void UpdateActiveInHierarchy(bool parentActive, bool runHooks);

  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool woken_ = false;  // its components' creation hooks may run (scene woken)
  Transform transform_;
  ComponentList components_;
  SceneData* scene_ = nullptr;
};

template <typename T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

// Deferred destruction at the end of the frame, or after a delay.
void Destroy(GameObject* obj, float delaySeconds = 0);
void Destroy(Component* component);
void DestroyImmediate(GameObject* obj);
void DestroyImmediate(Component* component);
// Moves an object (a root) to the persistent scene that survives scene loads.
void KeepAcrossScenes(GameObject* obj);

}  // namespace engine
