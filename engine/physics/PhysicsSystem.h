// The engine's physics service: one PhysicsWorld per engine, stepped at every fixed step after
// OnFixedUpdate. Before a step it takes the transforms moved by hand (change notices) into the
// world; during it, it hands each trigger enter to the components of both objects as
// OnTriggerEnter; after it, it writes the bodies' poses back to their transforms.
//
// A handler sees the bodies where they touch the trigger, and what it moves reaches the world
// before the step goes on, so the next enter of the same step sees it.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Collider;
class Component;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace engine::physics {

class PhysicsSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The current engine's, made on first use.
  static PhysicsSystem& Get();
  // The current engine's when it has one; for teardown paths that must not make one.
  static PhysicsSystem* Find();

  PhysicsWorld& World() { return world_; }
  // The component of a body in the world; null for none.
  Rigidbody* BodyOf(BodyHandle body) const;
  // What one fixed step does: transforms in, step, poses out.
  void FixedStep();
  // Takes the physics change notices of moved transforms into the world.
  void SyncTransforms();

 private:
  friend class engine::Rigidbody;
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void OnEnter(const TriggerEnter& e);
  void NotifySide(Collider& side, Collider& argument);
  void NotifyObject(GameObject& object, Ref<Collider> argument);
  void WriteBack();

  PhysicsWorld world_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Ref<Component>> receivers_;
  ListenerToken system_ = 0;
};

}  // namespace engine::physics
