// Object pools keyed by object name, so effects, coins and projectiles are recycled instead of
// made and destroyed during play. Templates are the engine's named object templates; a made
// instance carries the template's name, which is how it finds its list when returned. Each
// list hands out the most recently returned entry first. An entry is an object or a
// component on one; entries destroyed while idle are skipped and dropped.
#pragma once
#include <list>
#include <string>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace game {

class PoolManager {
 public:
  // An idle object of that name, activated and placed, or a new instance of the template.
  // Without a rotation the template's own (identity for a named template) is used.
  static engine::GameObject* GetPool(const std::string& templateName, engine::Vec3 position, engine::Quat rotation);
  static engine::GameObject* GetPool(const std::string& templateName, engine::Vec3 position);
  // Takes the first live idle entry of that name (its object when the entry is a component),
  // activates it, sets its rotation and then its position. Null when none is idle.
  static engine::GameObject* GetPoolFirst(const std::string& name, engine::Vec3 position, engine::Quat rotation);
  // Makes count idle instances under container.
  static void PoolPreLaunch(const std::string& templateName, int count, engine::Transform* container);
  // Returns an object to its list (first, then deactivated), or destroys it when no list of
  // its name exists: that is how objects returned after a clear are disposed of.
  static void SetPool(engine::GameObject* object);
  static void SetPool(engine::Transform* transform);
  // Forgets every list; the idle objects belong to their scenes and go when those unload.
  static void ClearPool();

  // The same for a component type T: entries are components, handed out as T.
  template <typename T>
  static T* GetPool(const std::string& templateName, engine::Vec3 position, engine::Quat rotation);
  template <typename T>
  static T* GetPool(const std::string& templateName, engine::Vec3 position) {
    return GetPool<T>(templateName, position, engine::Quat::Identity());
  }
  template <typename T>
  static T* GetPoolFirst(const std::string& name, engine::Vec3 position, engine::Quat rotation);
  template <typename T>
  static void PoolPreLaunch(const std::string& templateName, int count, engine::Transform* container);
  template <typename T>
  static void SetPool(T* component);

  // Idle live entries under a name (tests and diagnostics); -1 when no list exists.
  static int IdleCount(const std::string& name);

 private:
  using Entry = engine::Ref<engine::Object>;
  static std::list<Entry>& Ensure(const std::string& name);
  static std::list<Entry>* Find(const std::string& name);
  // Pops entries until a live one: its object, and the entry itself.
  static engine::GameObject* TakeFirst(const std::string& name, engine::Object** entry);
  static void Place(engine::GameObject& object, engine::Vec3 position, engine::Quat rotation);
  static engine::GameObject* Make(const std::string& templateName, engine::Vec3 position, engine::Quat rotation);
  static void Return(engine::GameObject& object, Entry entry);
  static engine::GameObject* ObjectOf(engine::Object* entry);
  static void WrongTemplate(const std::string& templateName, engine::GameObject& made);

  // The run's pools (per run state: a fresh engine starts with none).
  static std::unordered_map<std::string, std::list<Entry>>& Pools();
};

template <typename T>
T* PoolManager::GetPool(const std::string& templateName, engine::Vec3 position, engine::Quat rotation) {
  Ensure(templateName);
  if (T* pooled = GetPoolFirst<T>(templateName, position, rotation)) return pooled;
  engine::GameObject* made = Make(templateName, position, rotation);
  if (!made) return nullptr;
  if (T* component = made->GetComponent<T>()) return component;
  // A template without the asked component would leave a stray object behind.
  WrongTemplate(templateName, *made);
  return nullptr;
}

template <typename T>
T* PoolManager::GetPoolFirst(const std::string& name, engine::Vec3 position, engine::Quat rotation) {
  engine::Object* entry = nullptr;
  engine::GameObject* object = TakeFirst(name, &entry);
  if (!object) return nullptr;
  Place(*object, position, rotation);
  if (auto* t = dynamic_cast<T*>(entry)) return t;
  return object->GetComponent<T>();
}

template <typename T>
void PoolManager::PoolPreLaunch(const std::string& templateName, int count, engine::Transform* container) {
  auto& list = Ensure(templateName);
  for (int i = 0; i < count; ++i) {
    engine::GameObject* made = Make(templateName, {}, engine::Quat::Identity());
    if (!made) return;
    T* component = made->GetComponent<T>();
    list.push_front(component ? Entry(component) : Entry(made));
    made->SetActive(false);
    if (container) made->transform().SetParent(container);
  }
}

template <typename T>
void PoolManager::SetPool(T* component) {
  if (!component || !component->gameObject()) return;
  Return(*component->gameObject(), Entry(static_cast<engine::Object*>(component)));
}

}  // namespace game
