#include "engine/physics/Collider.h"

#include "engine/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// The world knows which body holds the collider; the few bodies are searched for its
// component, so the many static colliders keep no link of their own.
Rigidbody* Collider::attachedRigidbody() const {
  if (handle_.IsNull()) return nullptr;
  physics::PhysicsSystem* system = physics::PhysicsSystem::Find();
  return system ? system->BodyOf(system->World().ColliderBody(handle_)) : nullptr;
}


using physics::PhysicsSystem;

namespace {
// Only a body that exists in the world can hold colliders; one not yet made adopts them later.
Rigidbody* LiveBody(Rigidbody* body) { return body && !body->handle().IsNull() ? body : nullptr; }
}  // namespace

Collider::~Collider() {
  if (handle_.IsNull()) return;
  if (PhysicsSystem* system = PhysicsSystem::Find()) system->World().DestroyCollider(handle_);
}

physics::ColliderDesc Collider::Desc() const {
  physics::ColliderDesc d;
  FillShape(d);
  d.center = center_;
  d.trigger = trigger_;
  d.enabled = false;
  d.layer = gameObject()->layer;
  d.user = const_cast<Collider*>(this);
  return d;
}

void Collider::OnCreate() {
  PhysicsSystem& system = PhysicsSystem::Get();
  Rigidbody* body = LiveBody(gameObject()->GetComponentInParent<Rigidbody>());
  Vec3 p, s;
  Quat q;
  FrameFor(body, p, q, s);
  handle_ = system.World().CreateCollider(Desc(), p, q, s, body ? body->handle() : physics::BodyHandle{});
  transform().Watch(TransformWatch::Physics);
}

void Collider::OnEnable() {
  if (handle_.IsNull()) return;
  RefreshLayer();
  PhysicsSystem::Get().World().SetColliderEnabled(handle_, true);
  // Moves while it was off were not synced.
  SyncFromTransform();
}

void Collider::OnDisable() {
  if (!handle_.IsNull()) PhysicsSystem::Get().World().SetColliderEnabled(handle_, false);
}

void Collider::OnTransformParentChanged() {
  // Re-parenting may move this collider, and those below it, to another body or to none.
  for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true))
    if (!c->handle_.IsNull()) c->AttachTo(c->gameObject()->GetComponentInParent<Rigidbody>());
}

void Collider::SetTrigger(bool trigger) {
  trigger_ = trigger;
  if (!handle_.IsNull()) PhysicsSystem::Get().World().SetColliderTrigger(handle_, trigger);
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  GeometryChanged();
}

void Collider::GeometryChanged() {
  if (!handle_.IsNull()) PhysicsSystem::Get().World().SetColliderGeometry(handle_, Desc());
}

void Collider::RefreshLayer() {
  if (handle_.IsNull()) return;
  physics::PhysicsWorld& world = PhysicsSystem::Get().World();
  const int layer = gameObject()->layer & 31;
  if (world.ColliderLayer(handle_) != layer) world.SetColliderLayer(handle_, layer);
}

void Collider::AttachTo(Rigidbody* body) {
  body = LiveBody(body);
  Vec3 p, s;
  Quat q;
  FrameFor(body, p, q, s);
  physics::PhysicsWorld& world = PhysicsSystem::Get().World();
  world.AttachCollider(handle_, body ? body->handle() : physics::BodyHandle{}, p, q);
  world.SetColliderScale(handle_, s);
}

void Collider::SyncFromTransform() {
  if (handle_.IsNull()) return;
  physics::PhysicsWorld& world = PhysicsSystem::Get().World();
  // A switched-off collider (a destroyed voxel in flight) catches up when it is switched on.
  if (!world.IsColliderEnabled(handle_)) return;
  RefreshLayer();
  Vec3 p, s;
  Quat q;
  FrameFor(LiveBody(attachedRigidbody()), p, q, s);
  world.SetColliderFrame(handle_, p, q, s);
}

// Relative to a body the frame is composed from the local poses below it, so it is exactly the
// same while nothing below the body moves, however the body itself turns.
void Collider::FrameFor(const Rigidbody* body, Vec3& position, Quat& rotation, Vec3& scale) const {
  const Transform& t = transform();
  scale = t.lossyScale();
  if (!body) {
    position = t.position();
    rotation = t.rotation();
    return;
  }
  const Transform* top = &body->transform();
  Vec3 p{};
  Quat q{};
  for (const Transform* n = &t; n && n != top; n = n->parent()) {
    p = n->localPosition() + n->localRotation() * Vec3::Scale(n->localScale(), p);
    q = n->localRotation() * q;
  }
  position = Vec3::Scale(top->lossyScale(), p);
  rotation = q;
}

}  // namespace engine
