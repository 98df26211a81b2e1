/*
 * Holds the state changes of scene objects and their components: creation, attachment, switching
 * on and off, and moving to the persistent scene. The code here updates flags, lists and ownership
 * first and then calls the engine, which decides from those flags which hooks to run. Hooks can
 * call back into the same objects, so the order of these updates matters. Component calls for
 * routines, delayed calls and destruction are passed on to the current engine.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cstddef>
#include <array>

#include "engine/Engine.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(*this) {}

GameObject::~GameObject() = default;

// Finds the owner by stepping back from this Transform's own address, so it holds only for a
// Transform that is the transform_ member of a GameObject. One standing alone would yield an
// address where no object lives.
GameObject& Transform::gameObject() const {
  // GameObject is not standard-layout (it is polymorphic), but has no virtual base: the
  // member's offset is fixed, which is all this needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr std::size_t offset = offsetof(GameObject, transform_);
#pragma GCC diagnostic pop
  return *reinterpret_cast<GameObject*>(reinterpret_cast<char*>(const_cast<Transform*>(this)) - offset);
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Engine& engine = Engine::Current();
  // Objects are owned by the engine: deleted only by its destruction pass.
  auto* go = new GameObject(std::move(name));
  if (parent) {
    go->transform_.parent_ = parent;
    Transform::AppendSibling(parent->MutableChildren(), go->transform_);
    go->scene_ = parent->gameObject().scene_;
    // A new object has activeSelf_ set, so the parent's state alone decides its own. It has no
    // components yet, so no hooks are due.
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  } else {
    go->scene_ = engine.scenes().SceneForNewObjects();
    go->scene_->AddRoot(go);
  }
  // While the engine defers hooks the object stays unwoken: attached components run nothing until
  // Engine::Wake reaches it.
  go->woken_ = !engine.deferHooks();
  return go;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, std::uint8_t mask) {
  Component& ref = *c;
  ref.owner_ = this;
  ref.hookMask_ = mask;
  components_.push_back(std::move(c));
  // Comes last because the engine reads the owner at once, and a creation hook that looks up
  // components must already find this one. The hook may also destroy the component, so ref is not
  // used afterwards.
  Engine::Current().OnComponentAttached(ref);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  Transform* p = transform_.parent();
  // A root counts as having an active parent. Under an inactive parent, switching a child on only
  // records activeSelf_, and its hooks wait until the parent is activated.
  UpdateActiveInHierarchy(p ? p->gameObject().activeInHierarchy_ : true, true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive, bool runHooks) {
  bool now = parentActive && activeSelf_;
  // The descendants were worked out from this same value, so an unchanged result ends the walk
  // here.
  if (now == activeInHierarchy_) return;
  // Set before the hooks run, because ActivateComponent refuses a component whose object is not
  // active in the hierarchy.
  activeInHierarchy_ = now;
  if (runHooks && woken_ && !destroyPending_) {
    Engine& engine = Engine::Current();
    // Index loop: a hook may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (now) engine.ActivateComponent(c);
      else engine.DeactivateComponent(c, true);
      if (activeInHierarchy_ != now) return;  // a hook flipped us back; that call finished the job
    }
  }
  for (size_t i = 0; i < transform_.children().size(); ++i)
    transform_.children()[i]->gameObject().UpdateActiveInHierarchy(activeInHierarchy_, runHooks);
}

void GameObject::SetSceneRecursive(SceneData* scene) {
  scene_ = scene;
  for (Transform* c : transform_.children()) c->gameObject().SetSceneRecursive(scene);
}

namespace {
// The hook-list places of the components that have joined a list; record 0 is never used.
struct ListRecords {
  // Starts with one dummy record, so that a listRecord_ of 0 can mean that the component has none.
  std::vector<std::array<std::int32_t, Component::kHookLists>> records{{}};
  std::vector<std::uint32_t> free;
};
ListRecords& Records() {
  static ListRecords r;
  return r;
}
}  // namespace

Component::~Component() {
  // Only the record is handed back here. The engine takes a component out of the hook lists before
  // freeing it; otherwise a list would keep a dangling entry.
  if (listRecord_) Records().free.push_back(listRecord_);
}

std::int32_t Component::ListIndex(int list) const {
  return listRecord_ ? Records().records[listRecord_][static_cast<size_t>(list)] : -1;
}

void Component::SetListIndex(int list, std::int32_t index) {
  ListRecords& r = Records();
  if (!listRecord_) {
    // Clearing a place that was never set needs no record, so components that join no list never
    // take one.
    if (index == -1) return;
    if (!r.free.empty()) {
      listRecord_ = r.free.back();
      r.free.pop_back();
    } else {
      listRecord_ = static_cast<std::uint32_t>(r.records.size());
      r.records.emplace_back();
    }
    // A reused record may hold its former owner's places and a new one holds zeros, which would
    // read as place 0 in each list.
    r.records[listRecord_].fill(-1);
  }
  r.records[listRecord_][static_cast<size_t>(list)] = index;
}

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Nothing more is needed here: the flag is stored, and ActivateComponent reads it when the
  // object wakes or becomes active. There is no owner until AttachComponent has run, for instance
  // in a constructor.
  if (!owner_ || !owner_->woken_ || !owner_->activeInHierarchy()) return;
  Engine& engine = Engine::Current();
  if (value) engine.ActivateComponent(*this);
  else engine.DeactivateComponent(*this, false);
}

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(const RoutineHandle& handle) { Engine::Current().StopRoutine(handle.Id()); }

void Component::StopAllRoutines() { Engine::Current().StopRoutinesOf(*this); }

InvokeHandle Component::Invoke(std::function<void()> fn, float seconds, bool realTime) {
  return Engine::Current().Invoke(std::move(fn), seconds, realTime, Ref<Component>(this));
}

InvokeHandle Component::InvokeRepeating(std::function<void()> fn, float delay, float interval) {
  return Engine::Current().Invoke(std::move(fn), delay, false, Ref<Component>(this), interval);
}

void SceneData::AddRoot(GameObject* go) { Transform::AppendSibling(roots, go->transform()); }

// Keeps the order of the remaining roots, and does nothing if the object is not among them.
void SceneData::RemoveRoot(GameObject* go) { roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end()); }

void Destroy(GameObject* obj, float delaySeconds) {
  if (obj) Engine::Current().DestroyLater(obj, delaySeconds);
}
void Destroy(Component* component) {
  if (component) Engine::Current().DestroyLater(component);
}
void DestroyImmediate(GameObject* obj) {
  if (obj) Engine::Current().DestroyNow(obj);
}
void DestroyImmediate(Component* component) {
  if (component) Engine::Current().DestroyNow(component);
}

void KeepAcrossScenes(GameObject* obj) {
  if (!obj) return;
  Transform& t = obj->transform();
  // The persistent scene takes the object as a root, so a child is first detached from its parent.
  if (t.parent()) t.SetParent(nullptr, true);
  SceneData* persistent = Engine::Current().scenes().PersistentData();
  if (obj->scene() == persistent) return;
  // Must happen before the scene pointers are rewritten, since the old root list is reached
  // through obj->scene().
  if (obj->scene()) obj->scene()->RemoveRoot(obj);
  obj->SetSceneRecursive(persistent);
  persistent->AddRoot(obj);
  Engine::Current().HierarchyReordered();
}

}  // namespace engine
