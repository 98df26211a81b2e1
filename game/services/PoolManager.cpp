/*
 * Hands out idle objects by name and builds new ones when none is left. GetPool ensures the name
 * has a list, tries TakeFirst and Place, and falls back to Make; SetPool goes through Return to
 * the front of that list. Lists are created only by GetPool and PoolPreLaunch, and Return uses
 * their presence to tell whether to keep an object. Entries can die while idle, so ObjectOf
 * decides which still count.
 */
#include "game/services/PoolManager.h"

#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Templates.h"

namespace game {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {
struct PoolRun {
  std::unordered_map<std::string, std::list<engine::Ref<engine::Object>>> pools;
};
}  // namespace

std::unordered_map<std::string, std::list<PoolManager::Entry>>& PoolManager::Pools() {
  return engine::RunState<PoolRun>().pools;
}

std::list<PoolManager::Entry>& PoolManager::Ensure(const std::string& name) { return Pools()[name]; }

// Unlike Ensure, this never creates a list, so Return can see that a name has none.
std::list<PoolManager::Entry>* PoolManager::Find(const std::string& name) {
  auto it = Pools().find(name);
  return it == Pools().end() ? nullptr : &it->second;
}

// A component entry is live only if both it and its object are; either one being destroyed gives
// null.
GameObject* PoolManager::ObjectOf(engine::Object* entry) {
  if (!entry) return nullptr;
  if (auto* go = dynamic_cast<GameObject*>(entry)) return go->IsBeingDestroyed() ? nullptr : go;
  if (auto* c = dynamic_cast<engine::Component*>(entry)) {
    GameObject* go = c->gameObject();
    if (c->IsBeingDestroyed() || !go || go->IsBeingDestroyed()) return nullptr;
    return go;
  }
  return nullptr;
}

// With two dead entries ahead of a live one, both are dropped and the third is returned. A list of
// dead entries ends up empty and gives null.
GameObject* PoolManager::TakeFirst(const std::string& name, engine::Object** entry) {
  auto* list = Find(name);
  if (!list) return nullptr;
  while (!list->empty()) {
    engine::Object* e = list->front().Get();
    list->pop_front();
    // An entry destroyed while it was idle (its scene went, or someone destroyed it) is dropped.
    if (GameObject* go = ObjectOf(e)) {
      if (entry) *entry = e;
      return go;
    }
  }
  return nullptr;
}

void PoolManager::Place(GameObject& object, Vec3 position, Quat rotation) {
  object.SetActive(true);
  object.transform().SetRotation(rotation);
  object.transform().SetPosition(position);
}

GameObject* PoolManager::Make(const std::string& templateName, Vec3 position, Quat rotation) {
  GameObject* made = engine::Templates::Instantiate(templateName, nullptr, position, rotation);
  // Return finds the list by this name, so renaming a pooled object would send it to another list
  // or get it destroyed.
  if (made) made->name = templateName;
  return made;
}

GameObject* PoolManager::GetPool(const std::string& templateName, Vec3 position, Quat rotation) {
  Ensure(templateName);
  if (GameObject* pooled = GetPoolFirst(templateName, position, rotation)) return pooled;
  return Make(templateName, position, rotation);
}

GameObject* PoolManager::GetPool(const std::string& templateName, Vec3 position) {
  return GetPool(templateName, position, Quat::Identity());
}

GameObject* PoolManager::GetPoolFirst(const std::string& name, Vec3 position, Quat rotation) {
  GameObject* object = TakeFirst(name, nullptr);
  if (object) Place(*object, position, rotation);
  return object;
}

// A count of 0 still creates the list. If the template cannot be made, the loop stops and keeps
// those already added.
void PoolManager::PoolPreLaunch(const std::string& templateName, int count, engine::Transform* container) {
  auto& list = Ensure(templateName);
  for (int i = 0; i < count; ++i) {
    GameObject* made = Make(templateName, {}, Quat::Identity());
    if (!made) return;
    list.push_front(Entry(made));
    made->SetActive(false);
    if (container) made->transform().SetParent(container);
  }
}

// Return an object once per take: a second return would list it twice and hand it to two callers.
void PoolManager::Return(GameObject& object, Entry entry) {
  if (object.IsBeingDestroyed()) return;
  auto* list = Find(object.name);
  if (!list) {
    engine::Destroy(&object);
    return;
  }
  list->push_front(entry);
  object.SetActive(false);
}

void PoolManager::SetPool(GameObject* object) {
  if (!object) return;
  Return(*object, Entry(object));
}

void PoolManager::SetPool(engine::Transform* transform) {
  if (!transform) return;
  SetPool(&transform->gameObject());
}

void PoolManager::WrongTemplate(const std::string& templateName, GameObject& made) {
  engine::Log::Error("PoolManager: template \"" + templateName + "\" lacks the pooled component");
  // Destroyed at once, so the stray object is gone before GetPool returns null.
  engine::DestroyImmediate(&made);
}

// Objects in use are untouched; on return they are destroyed unless their name has gained a list
// again by then.
void PoolManager::ClearPool() { Pools().clear(); }

// Dead entries are skipped but not removed, so counting leaves the list unchanged. A list with no
// live entry gives 0, not -1.
int PoolManager::IdleCount(const std::string& name) {
  auto* list = Find(name);
  if (!list) return -1;
  int n = 0;
  for (const auto& e : *list)
    if (ObjectOf(e.Get())) ++n;
  return n;
}

}  // namespace game
