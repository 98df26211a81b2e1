/*
 * Runs the physics world in step with the engine. After each fixed step's updates, changed
 * transforms are pushed into the world, the world steps, and body poses are written back. While it
 * steps, the world reports trigger enters to OnEnter, which notifies the components on both sides
 * and pushes transforms again. Bodies are held as plain pointers, so each must be unregistered
 * before it is destroyed.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics {

namespace {
PhysicsSettings SettingsOfCurrentEngine() {
  PhysicsSettings s;
  // With no current engine the step length keeps its default from PhysicsSettings.
  if (Engine* e = Engine::CurrentOrNull()) s.fixedStep = static_cast<float>(e->time().fixedDeltaTime);
  return s;
}
}  // namespace

PhysicsSystem::PhysicsSystem() : world_(SettingsOfCurrentEngine()) {
  // Both callbacks capture this, so the system must stay at one address while they are registered.
  world_.SetTriggerHandler([this](const TriggerEnter& e) { OnEnter(e); });
  // After OnFixedUpdate: what the fixed updates set takes effect in this step, and the trigger
  // notices come after the fixed updates.
  system_ = Engine::Current().AddSystem(SystemPhase::AfterFixedStep, [this] { FixedStep(); });
}

PhysicsSystem::~PhysicsSystem() {
  // The engine may be gone by now, so its absence is allowed for here, unlike in the constructor.
  if (Engine* e = Engine::CurrentOrNull()) e->RemoveSystem(SystemPhase::AfterFixedStep, system_);
}

PhysicsSystem& PhysicsSystem::Get() { return Engine::Current().Service<PhysicsSystem>(); }

PhysicsSystem* PhysicsSystem::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindService<PhysicsSystem>() : nullptr;
}

// The order matters: writing back before the step would put old body poses over what gameplay has
// just set.
void PhysicsSystem::FixedStep() {
  SyncTransforms();
  world_.Step();
  WriteBack();
}

void PhysicsSystem::SyncTransforms() {
  std::vector<Ref<GameObject>> changed = Transform::TakeChanged(TransformWatch::Physics);
  for (const Ref<GameObject>& ref : changed) {
    GameObject* go = ref.Get();
    if (!go) continue;
    go->transform().ClearQueued(TransformWatch::Physics);
    for (const auto& component : go->components()) {
      // Switched-off bodies and colliders catch up when they are switched on again.
      if (component->IsBeingDestroyed() || !component->isActiveAndEnabled()) continue;
      if (auto* body = dynamic_cast<Rigidbody*>(component.get()))
        body->SyncFromTransform();
      else if (auto* collider = dynamic_cast<Collider*>(component.get()))
        collider->SyncFromTransform();
    }
  }
}

void PhysicsSystem::WriteBack() {
  for (Rigidbody* body : bodies_) body->WriteToTransform();
}

void PhysicsSystem::Register(Rigidbody& body) { bodies_.push_back(&body); }

Rigidbody* PhysicsSystem::BodyOf(BodyHandle body) const {
  if (body.IsNull()) return nullptr;
  for (Rigidbody* b : bodies_)
    if (b->handle() == body) return b;
  return nullptr;
}

void PhysicsSystem::Unregister(Rigidbody& body) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &body), bodies_.end());
}

void PhysicsSystem::OnEnter(const TriggerEnter& e) {
  auto* trigger = static_cast<Collider*>(world_.ColliderUser(e.trigger));
  auto* other = static_cast<Collider*>(world_.ColliderUser(e.other));
  if (!trigger || !other) return;
  // Handlers on the first side may destroy either collider, so both are held by Ref and checked
  // again before the second side is told.
  Ref<Collider> triggerRef(trigger), otherRef(other);
  // Handlers read the bodies where they touch.
  for (Collider* side : {trigger, other})
    if (Rigidbody* body = side->attachedRigidbody()) body->WriteToTransform();
  NotifySide(*trigger, *other);
  if (triggerRef && otherRef) NotifySide(*otherRef, *triggerRef);
  // What the handlers moved reaches the world before the step goes on.
  SyncTransforms();
}

// Tells the collider's own object first, then its body's object if that is a different one, so an
// object carrying both is told once.
void PhysicsSystem::NotifySide(Collider& side, Collider& argument) {
  Ref<Collider> arg(&argument);
  GameObject* object = side.gameObject();
  Rigidbody* body = side.attachedRigidbody();
  GameObject* bodyObject = body ? body->gameObject() : nullptr;
  NotifyObject(*object, arg);
  if (bodyObject && bodyObject != object) NotifyObject(*bodyObject, arg);
}

void PhysicsSystem::NotifyObject(GameObject& object, Ref<Collider> argument) {
  // A snapshot: a handler may add or remove components on the object.
  std::vector<Ref<Component>> receivers;
  // The shared list is swapped out, not used in place: a handler can cause another notification,
  // which would otherwise overwrite the list being walked. Swapping it back keeps its capacity for
  // later calls.
  receivers.swap(receivers_);
  receivers.clear();
  for (const auto& c : object.components()) receivers.emplace_back(c.get());
  Engine* engine = Engine::CurrentOrNull();
  for (const Ref<Component>& ref : receivers) {
    // Looked up afresh on each turn, since an earlier receiver may have destroyed this component
    // or the argument.
    Component* c = ref.Get();
    Collider* arg = argument.Get();
    if (!c || !arg) continue;
    if (c->IsBeingDestroyed()) continue;
    if (engine)
      engine->SafeCall("OnTriggerEnter", [&] { c->OnTriggerEnter(*arg); });
    else
      c->OnTriggerEnter(*arg);
  }
  // Emptied before it goes back, so no Refs linger between notifications.
  receivers.clear();
  receivers_.swap(receivers);
}

}  // namespace engine::physics
