/*
 * Keeps a physics body and its object's transform in agreement, in both directions. The settings
 * live in desc_, so they can be changed before the body exists, and OnCreate builds the body from
 * them. SyncFromTransform carries a transform change into the body and WriteToTransform carries
 * the body's pose back; writtenVersion_ tells the component's own writes from changes made
 * elsewhere. Once the body exists, its pose and velocities are read from the world, not cached
 * here.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

using physics::PhysicsSystem;

Rigidbody::~Rigidbody() {
  if (body_.IsNull()) return;
  if (PhysicsSystem* system = PhysicsSystem::Find()) {
    // Unregister goes first, while body_ still names a live body.
    system->Unregister(*this);
    system->World().DestroyBody(body_);  // its colliders stay, as static ones
  }
}

void Rigidbody::OnCreate() {
  PhysicsSystem& system = PhysicsSystem::Get();
  Transform& t = transform();
  physics::BodyDesc d = desc_;
  d.position = t.position();
  d.rotation = t.rotation();
  body_ = system.World().CreateBody(d);
  system.Register(*this);
  t.Watch(TransformWatch::Physics);
  // Taken after the body got this pose, so the starting pose does not count as a move by hand in
  // the next SyncFromTransform.
  writtenVersion_ = t.changeVersion();
  // Colliders made before the body join it.
  for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true))
    if (!c->handle().IsNull() && c->gameObject()->GetComponentInParent<Rigidbody>() == this) c->AttachTo(this);
}

void Rigidbody::OnEnable() {
  if (body_.IsNull()) return;
  physics::PhysicsWorld& world = PhysicsSystem::Get().World();
  if (world.IsBodyActive(body_)) return;
  SyncFromTransform();  // it may have been placed while away
  world.SetBodyActive(body_, true);
}

void Rigidbody::OnDisable() {
  if (body_.IsNull()) return;
  hasMove_ = false;
  PhysicsSystem::Get().World().SetBodyActive(body_, false);
}

void Rigidbody::SetMass(float mass) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(mass > 0)) {
    Log::Error("Rigidbody: the mass must be a positive number; it is unchanged");
    return;
  }
  desc_.mass = mass;
  if (!body_.IsNull()) PhysicsSystem::Get().World().SetMass(body_, mass);
}

void Rigidbody::SetKinematic(bool kinematic) {
  desc_.kinematic = kinematic;
  hasMove_ = false;
  if (!body_.IsNull()) PhysicsSystem::Get().World().SetKinematic(body_, kinematic);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  desc_.useGravity = useGravity;
  if (!body_.IsNull()) PhysicsSystem::Get().World().SetUseGravity(body_, useGravity);
}

void Rigidbody::SetDrag(float drag) {
  desc_.linearDamping = drag;
  // SetDamping takes both values at once, so the angular one is passed again from desc_.
  if (!body_.IsNull()) PhysicsSystem::Get().World().SetDamping(body_, desc_.linearDamping, desc_.angularDamping);
}

void Rigidbody::SetAngularDrag(float drag) {
  desc_.angularDamping = drag;
  if (!body_.IsNull()) PhysicsSystem::Get().World().SetDamping(body_, desc_.linearDamping, desc_.angularDamping);
}

Vec3 Rigidbody::velocity() const {
  return body_.IsNull() ? Vec3{} : PhysicsSystem::Get().World().LinearVelocity(body_);
}

// Unlike the settings in desc_, a velocity set before the body exists is dropped, not kept for
// OnCreate.
void Rigidbody::SetVelocity(Vec3 velocity) {
  if (!body_.IsNull()) PhysicsSystem::Get().World().SetLinearVelocity(body_, velocity);
}

Vec3 Rigidbody::angularVelocity() const {
  return body_.IsNull() ? Vec3{} : PhysicsSystem::Get().World().AngularVelocity(body_);
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
  if (!body_.IsNull()) PhysicsSystem::Get().World().SetAngularVelocity(body_, velocity);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!body_.IsNull()) PhysicsSystem::Get().World().AddForce(body_, force, mode);
}

Vec3 Rigidbody::position() const {
  return body_.IsNull() ? transform().position() : PhysicsSystem::Get().World().BodyPosition(body_);
}

Quat Rigidbody::rotation() const {
  return body_.IsNull() ? transform().rotation() : PhysicsSystem::Get().World().BodyRotation(body_);
}

void Rigidbody::MovePosition(Vec3 position) {
  if (body_.IsNull()) {
    // Without a body the transform holds the pose, and OnCreate starts the body from it.
    transform().SetPosition(position);
    return;
  }
  Move(&position, nullptr);
}

void Rigidbody::MoveRotation(Quat rotation) {
  if (body_.IsNull()) {
    transform().SetRotation(rotation);
    return;
  }
  Move(nullptr, &rotation);
}

// A position and a rotation moved in the same frame make one target.
void Rigidbody::Move(const Vec3* position, const Quat* rotation) {
  physics::PhysicsWorld& world = PhysicsSystem::Get().World();
  // The body's pose seeds the target only for the first move. After MovePosition to (1, 0, 0) on a
  // kinematic body at the origin, a MoveRotation must keep that (1, 0, 0); reading the body again
  // would give the origin and undo the first move.
  if (!hasMove_) {
    movePosition_ = world.BodyPosition(body_);
    moveRotation_ = world.BodyRotation(body_);
  }
  if (position) movePosition_ = *position;
  if (rotation) moveRotation_ = *rotation;
  // Only a kinematic body has a pending target; a dynamic one is placed at once, so its next move
  // reads the new pose from the world.
  hasMove_ = desc_.kinematic;
  world.MoveKinematic(body_, movePosition_, moveRotation_);
}

// A transform moved by hand places the body there; the body's own write-back is no move.
void Rigidbody::SyncFromTransform() {
  if (body_.IsNull()) return;
  Transform& t = transform();
  if (t.changeVersion() == writtenVersion_) return;
  PhysicsSystem::Get().World().SetBodyPose(body_, t.position(), t.rotation());
  writtenVersion_ = t.changeVersion();
  // The new placement replaces a pending target, so a later Move starts from the placed pose.
  hasMove_ = false;
}

void Rigidbody::WriteToTransform() {
  hasMove_ = false;
  if (body_.IsNull()) return;
  physics::PhysicsWorld& world = PhysicsSystem::Get().World();
  if (!world.IsBodyActive(body_)) return;
  Transform& t = transform();
  const Vec3 p = world.BodyPosition(body_);
  const Quat q = world.BodyRotation(body_);
  // A resting body leaves the transform alone, so its version does not change for nothing. A
  // version changed by someone else still forces the write.
  if (t.changeVersion() == writtenVersion_ && writtenPosition_ == p && writtenRotation_ == q) return;
  t.SetPositionAndRotation(p, q);
  // Read back after the write; otherwise SyncFromTransform would take this write for a move by
  // hand and place the body again.
  writtenVersion_ = t.changeVersion();
  writtenPosition_ = p;
  writtenRotation_ = q;
}

}  // namespace engine
