/*
 * Turns calls on body and collider handles into changes to Bullet objects and trigger grid
 * entries, both held by the Impl. A call first resolves its handle through Live, and a stale one
 * ends it quietly, with a default value from the getters. Numbers bound for Bullet pass
 * CheckFinite or an equal test first. A collider has one of two homes, the grid or a
 * BulletCollider; a change that can alter its home takes it out with Release and puts it back with
 * Store, under the same handle. Calls that alter the simulation finish with Changed, also when a
 * trigger handler makes them during a step.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/physics/WorldImpl.h"

namespace engine::physics {

namespace {

// Bullet carries a non-finite value into its broadphase and loses the object, so such input is
// refused at the door.
bool CheckFinite(bool ok, const char* what) {
  // Callers test the handle before they call this, so a stale handle with a bad value returns
  // without a log line.
  if (!ok) Log::Error(std::string("physics: ") + what + " ignored: not a finite value");
  return ok;
}

}  // namespace

// --- the world ----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : impl_(std::make_unique<Impl>(settings)) {}
// Defaulted here and not in the header, because unique_ptr can delete an Impl only where the type
// is complete.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step() { impl_->Step(); }
float PhysicsWorld::FixedStep() const { return impl_->settings.fixedStep; }
Vec3 PhysicsWorld::Gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(Vec3 gravity) {
  if (!CheckFinite(Finite(gravity), "gravity")) return;
  // Bullet passes the new gravity on to its bodies but skips those flagged
  // BT_DISABLE_WORLD_GRAVITY, so a body with useGravity off keeps its zero.
  impl_->world->setGravity(ToBt(gravity));
  impl_->Changed();
}

void PhysicsWorld::SetTriggerHandler(TriggerHandler handler) {
  // Replacing the handler from inside its own call would destroy the function object that is still
  // running.
  if (impl_->stepping) {
    Log::Error("physics: the trigger handler cannot be replaced from inside a step");
    return;
  }
  impl_->handler = std::move(handler);
}

const CollisionMatrix& PhysicsWorld::Layers() const { return impl_->matrix; }
bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->matrix.Collide(a, b); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  Impl& w = *impl_;
  if (w.matrix.Collide(a, b) == collide) return;
  // The matrix changes before the proxies are refreshed, so the pairs found again are judged by
  // the new rule. Inactive bodies are passed over: they are out of the world and have no proxy to
  // refresh.
  w.matrix.Set(a, b, collide);
  // Pairs the matrix now forbids or allows are found again from fresh proxies.
  for (BodySlot& body : w.bodies)
    if (body.alive && body.active) w.world->refreshBroadphaseProxy(body.rb.get());
  w.Changed();
}

// --- bodies -------------------------------------------------------------------------------------

BodyHandle PhysicsWorld::CreateBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  Vec3 position = desc.position;
  Quat rotation = desc.rotation;
  // A bad pose falls back to the origin and the body is still made, whereas CreateCollider refuses
  // bad input and returns a null handle.
  if (!CheckFinite(Finite(position) && Finite(rotation), "body pose")) {
    position = {};
    rotation = {};
  }
  float mass = desc.mass;
  // Written as a negated test so that NaN fails it too. Zero must not get through either, since
  // Bullet takes a mass of 0 to mean a static body.
  if (!(Finite(mass) && mass > 0)) {
    Log::Error("physics: a body's mass must be a positive number; using 1");
    mass = 1;
  }
  std::uint32_t b;
  // Freed slots are reused, last freed first. The slot keeps the generation DestroyBody raised: if
  // a handle {3, 4} is destroyed, the next body in slot 3 gets {3, 5} and the old handle no longer
  // matches.
  if (!w.freeBodies.empty()) {
    b = w.freeBodies.back();
    w.freeBodies.pop_back();
  } else {
    b = static_cast<std::uint32_t>(w.bodies.size());
    w.bodies.emplace_back();
  }
  // Taken only after emplace_back, which may move the slots and leave an earlier reference
  // dangling.
  BodySlot& B = w.bodies[b];
  B.alive = true;
  B.active = true;
  B.kinematic = desc.kinematic;
  B.useGravity = desc.useGravity;
  B.mass = mass;
  B.colliders.clear();
  B.teleported = true;
  B.hasMoveTarget = false;
  B.shape = std::make_unique<btEmptyShape>();
  // There is no motion state, so the start pose comes from m_startWorldTransform and later poses
  // are read from the body itself.
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, B.shape.get(), btVector3(0.1f, 0.1f, 0.1f) * mass);
  info.m_startWorldTransform = ToBt(position, rotation);
  // Finiteness is tested before the clamp because std::clamp hands NaN straight back. The
  // fallbacks equal the defaults in BodyDesc, 0 and 0.05.
  info.m_linearDamping = std::clamp(Finite(desc.linearDamping) ? desc.linearDamping : 0.0f, 0.0f, 1.0f);
  info.m_angularDamping = std::clamp(Finite(desc.angularDamping) ? desc.angularDamping : 0.05f, 0.0f, 1.0f);
  B.rb = std::make_unique<btRigidBody>(info);
  btRigidBody& rb = *B.rb;
  rb.setUserIndex(-1);
  // The slot is stored one higher, so slot 0 is written as 1 and slot 7 as 8.
  rb.setUserIndex2(static_cast<int>(b) + 1);
  // With CF_NO_CONTACT_RESPONSE Bullet still detects contacts but does not push the bodies apart.
  int flags = rb.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (desc.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  // Bullet would otherwise put a resting body to sleep, and a kinematic one has to stay awake to
  // follow its moves.
  if (desc.kinematic) rb.setActivationState(DISABLE_DEACTIVATION);
  if (!desc.useGravity) rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  w.UpdateMass(b);
  w.world->addRigidBody(&rb, static_cast<int>(LayerBit(0)), -1);
  if (!desc.useGravity) rb.setGravity(btVector3(0, 0, 0));
  ++w.liveBodies;
  w.Changed();
  return {b, B.generation};
}

void PhysicsWorld::DestroyBody(BodyHandle body) {
  Impl& w = *impl_;
  BodySlot* B = w.Live(body);
  if (!B) return;
  // The pose is copied before the colliders leave, as it is needed to turn their body-relative
  // frames into world ones.
  const btTransform at = B->rb->getWorldTransform();
  const Vec3 bodyPos = FromBt(at.getOrigin());
  const Quat bodyRot = FromBt(at.getRotation());
  // A copy, because AttachCollider erases each collider from the body's own list while this loop
  // runs.
  std::vector<std::uint32_t> attached = B->colliders;
  for (std::uint32_t c : attached) {
    ColliderFrame frame;
    if (const BulletCollider* bc = w.Bullet(c)) frame = bc->frame;
    // Body pose times relative frame gives the world pose: with the body unrotated at (10, 0, 0)
    // and a frame at (0, 1, 0), the collider stays at (10, 1, 0). The scale is not passed, since
    // AttachCollider keeps it.
    AttachCollider(w.HandleOf(c), {}, bodyPos + bodyRot * frame.position, bodyRot * frame.rotation);
  }
  B = &w.bodies[body.index];
  // Bullet's world holds a plain pointer, so the body leaves it before it is freed; an inactive
  // body has left already. The shape goes after the body that points to it.
  if (B->active) w.world->removeRigidBody(B->rb.get());
  B->rb.reset();
  B->shape.reset();
  B->colliders.clear();
  B->alive = false;
  // Makes outstanding handles to this body stale before the slot is offered for reuse.
  ++B->generation;
  w.freeBodies.push_back(body.index);
  --w.liveBodies;
  w.Changed();
}

bool PhysicsWorld::IsValid(BodyHandle body) const { return impl_->Live(body) != nullptr; }

void PhysicsWorld::SetBodyActive(BodyHandle body, bool active) {
  Impl& w = *impl_;
  BodySlot* B = w.Live(body);
  if (!B || B->active == active) return;
  btRigidBody& rb = *B->rb;
  B->active = active;
  // A kinematic move still waiting for the next step is dropped on either switch, so the body does
  // not jump to an old target when it comes back.
  B->hasMoveTarget = false;
  if (!active) {
    w.world->removeRigidBody(&rb);
  } else {
    Impl::StopBody(rb);
    w.AddBodyToWorld(body.index);
    if (!B->kinematic) rb.activate(true);
    // The return counts as a teleport, like SetBodyPose: the body did not travel a path while it
    // was out.
    B->teleported = true;
  }
  std::vector<std::uint32_t> attached = B->colliders;
  // Colliders with a Bullet object of their own do not leave or enter the world with the rigid
  // body, so they are synced one by one.
  for (std::uint32_t c : attached) {
    w.ForgetPairs(c);
    const BulletCollider* bc = w.Bullet(c);
    if (bc && bc->object) w.SyncObject(c);
  }
  w.Changed();
}

bool PhysicsWorld::IsBodyActive(BodyHandle body) const {
  const BodySlot* B = impl_->Live(body);
  return B && B->active;
}

void PhysicsWorld::SetMass(BodyHandle body, float mass) {
  Impl& w = *impl_;
  BodySlot* B = w.Live(body);
  if (!B) return;
  if (!(Finite(mass) && mass > 0)) {
    Log::Error("physics: a body's mass must be a positive number; the mass is unchanged");
    return;
  }
  // Kept in the slot as well as given to Bullet: Mass returns it and AddForce scales accelerations
  // by it.
  B->mass = mass;
  w.UpdateMass(body.index);
  w.Changed();
}

float PhysicsWorld::Mass(BodyHandle body) const {
  const BodySlot* B = impl_->Live(body);
  return B ? B->mass : 0.0f;
}

void PhysicsWorld::SetKinematic(BodyHandle body, bool kinematic) {
  Impl& w = *impl_;
  BodySlot* B = w.Live(body);
  if (!B || B->kinematic == kinematic) return;
  btRigidBody& rb = *B->rb;
  // The body is out of the world while its kind changes, because Bullet looks at the kinematic
  // flag when a body is added, for instance to decide whether it gets gravity.
  if (B->active) w.world->removeRigidBody(&rb);
  B->kinematic = kinematic;
  B->hasMoveTarget = false;
  int flags = rb.getCollisionFlags();
  rb.setCollisionFlags(kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                                 : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  w.UpdateMass(body.index);
  Impl::StopBody(rb);
  if (kinematic) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Forced, because the plain setActivationState does not leave DISABLE_DEACTIVATION, and the
    // body would never sleep again. The timer restarts so that it does not doze off on time
    // counted earlier.
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  if (B->active) w.AddBodyToWorld(body.index);
  w.Changed();
}

bool PhysicsWorld::IsKinematic(BodyHandle body) const {
  const BodySlot* B = impl_->Live(body);
  return B && B->kinematic;
}

void PhysicsWorld::SetUseGravity(BodyHandle body, bool useGravity) {
  Impl& w = *impl_;
  BodySlot* B = w.Live(body);
  if (!B || B->useGravity == useGravity) return;
  B->useGravity = useGravity;
  btRigidBody& rb = *B->rb;
  // Both lines are needed: the flag decides whether a later change of the world's gravity reaches
  // this body, and setGravity changes what it feels now. The wake-up lets a sleeping body start to
  // fall.
  rb.setFlags(useGravity ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setGravity(useGravity ? w.world->getGravity() : btVector3(0, 0, 0));
  rb.activate(true);
  w.Changed();
}

bool PhysicsWorld::UsesGravity(BodyHandle body) const {
  const BodySlot* B = impl_->Live(body);
  return B && B->useGravity;
}

void PhysicsWorld::SetDamping(BodyHandle body, float linear, float angular) {
  BodySlot* B = impl_->Live(body);
  // One bad value refuses both, so the old damping stays whole. Finite values are clamped instead:
  // a linear damping of 1.5 becomes 1.
  if (!B || !CheckFinite(Finite(linear) && Finite(angular), "damping")) return;
  B->rb->setDamping(std::clamp(linear, 0.0f, 1.0f), std::clamp(angular, 0.0f, 1.0f));
  impl_->Changed();
}

void PhysicsWorld::SetBodyPose(BodyHandle body, Vec3 position, Quat rotation) {
  Impl& w = *impl_;
  BodySlot* B = w.Live(body);
  if (!B || !CheckFinite(Finite(position) && Finite(rotation), "body pose")) return;
  btRigidBody& rb = *B->rb;
  const btTransform at = ToBt(position, rotation);
  rb.setWorldTransform(at);
  // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
  // transforms. Setting both keeps the jump from being read as speed.
  rb.setInterpolationWorldTransform(at);
  B->hasMoveTarget = false;
  B->teleported = true;
  ++B->poseStamp;
  if (B->active) {
    // Refreshes the broadphase box at once, so that it does not stay at the old place until the
    // next step. An inactive body has no proxy to refresh.
    w.world->updateSingleAabb(&rb);
    if (!B->kinematic) rb.activate(true);
  }
  w.SyncBodyTriggers(body.index);
  w.Changed();
}

void PhysicsWorld::MoveKinematic(BodyHandle body, Vec3 position, Quat rotation) {
  Impl& w = *impl_;
  BodySlot* B = w.Live(body);
  if (!B || !CheckFinite(Finite(position) && Finite(rotation), "kinematic move")) return;
  if (!B->kinematic) {
    // A dynamic body has no move target, so for it the call is a teleport and the way there is not
    // swept.
    SetBodyPose(body, position, rotation);
    return;
  }
  // Only the target is stored, so BodyPosition still gives the old pose until a step runs. A
  // second call before that step replaces the first target.
  B->hasMoveTarget = true;
  B->moveTarget = ToBt(position, rotation);
  w.Changed();
}

Vec3 PhysicsWorld::BodyPosition(BodyHandle body) const {
  const BodySlot* B = impl_->Live(body);
  // A stale handle gives the origin, which is also a valid position; IsValid tells the two apart.
  return B ? FromBt(B->rb->getWorldTransform().getOrigin()) : Vec3{};
}

Quat PhysicsWorld::BodyRotation(BodyHandle body) const {
  const BodySlot* B = impl_->Live(body);
  return B ? FromBt(B->rb->getWorldTransform().getRotation()) : Quat{};
}

Vec3 PhysicsWorld::LinearVelocity(BodyHandle body) const {
  const BodySlot* B = impl_->Live(body);
  return B ? FromBt(B->rb->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::SetLinearVelocity(BodyHandle body, Vec3 velocity) {
  BodySlot* B = impl_->Live(body);
  if (!B || !CheckFinite(Finite(velocity), "velocity")) return;
  if (B->kinematic) return;  // a kinematic body's velocity follows its moves
  B->rb->setLinearVelocity(ToBt(velocity));
  // Bullet does not move a sleeping body even when its velocity is set, so it is woken.
  B->rb->activate(true);
  impl_->Changed();
}

Vec3 PhysicsWorld::AngularVelocity(BodyHandle body) const {
  const BodySlot* B = impl_->Live(body);
  return B ? FromBt(B->rb->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::SetAngularVelocity(BodyHandle body, Vec3 velocity) {
  BodySlot* B = impl_->Live(body);
  if (!B || !CheckFinite(Finite(velocity), "angular velocity")) return;
  if (B->kinematic) return;
  B->rb->setAngularVelocity(ToBt(velocity));
  B->rb->activate(true);
  impl_->Changed();
}

void PhysicsWorld::AddForce(BodyHandle body, Vec3 force, ForceMode mode) {
  BodySlot* B = impl_->Live(body);
  if (!B || !CheckFinite(Finite(force), "force")) return;
  if (B->kinematic) return;
  btRigidBody& rb = *B->rb;
  // For an undamped body of mass 2, a vector of length 10 and a step of 0.02 s: Force adds 10 *
  // 0.02 / 2 = 0.1 to the speed, Acceleration 0.2, Impulse 10 / 2 = 5 and VelocityChange 10. The
  // first two gather in Bullet until the step; the last two change the velocity at once.
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * B->mass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force)); break;
  }
  rb.activate(true);
  impl_->Changed();
}

// --- colliders ----------------------------------------------------------------------------------

ColliderHandle PhysicsWorld::CreateCollider(const ColliderDesc& desc, Vec3 position, Quat rotation, Vec3 scale,
                                            BodyHandle body) {
  Impl& w = *impl_;
  // A null handle asks for a static collider. A stale one is an error and not taken as static,
  // which would leave the collider fixed at a pose meant to be relative to a body.
  if (!body.IsNull() && !w.Live(body)) {
    Log::Error("physics: a collider cannot join a body that no longer exists");
    return {};
  }
  if (!CheckFinite(Finite(position) && Finite(rotation) && Finite(scale) && Finite(desc.center) &&
                       Finite(desc.radius) && Finite(desc.size) && Finite(desc.height),
                   "collider")) {
    return {};
  }
  std::uint32_t c;
  if (!w.freeColliders.empty()) {
    c = w.freeColliders.back();
    w.freeColliders.pop_back();
  } else {
    c = static_cast<std::uint32_t>(w.colliders.size());
    w.colliders.emplace_back();
  }
  ColliderSlot& s = w.colliders[c];
  s.user = desc.user;
  // Wraps to 0..31 as LayerBit does: 33 becomes 1 and -1 becomes 31.
  s.layer = static_cast<std::uint8_t>(desc.layer & 31);
  s.flags = kAlive;
  s.Set(kTrigger, desc.trigger);
  s.Set(kEnabled, desc.enabled);
  s.payload = kNoIndex;
  s.body = body.IsNull() ? kNoIndex : body.index;
  if (s.body != kNoIndex) w.bodies[s.body].colliders.push_back(c);
  ++w.liveColliders;
  // Store comes last, once the slot has its flags, layer and body and the body lists the collider.
  w.Store(c, desc, ColliderFrame{position, rotation, scale});
  w.Changed();
  return {c, w.colliders[c].generation};
}

void PhysicsWorld::DestroyCollider(ColliderHandle collider) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Live(collider);
  if (!s) return;
  const std::uint32_t c = collider.index;
  w.ForgetPairs(c);
  ColliderDesc geometry;
  ColliderFrame frame;
  // Geometry and frame come back from Release but are dropped here; other callers hand them on to
  // Store.
  w.Release(c, geometry, frame);
  s = &w.colliders[c];
  if (s->body != kNoIndex) {
    auto& list = w.bodies[s->body].colliders;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  }
  // The generation is saved across the reset to defaults, since starting it over could make an old
  // handle match the slot's next collider.
  const std::uint32_t nextGeneration = s->generation + 1;
  *s = ColliderSlot{};
  s->generation = nextGeneration;
  w.freeColliders.push_back(c);
  --w.liveColliders;
  w.Changed();
}

bool PhysicsWorld::IsValid(ColliderHandle collider) const { return impl_->Live(collider) != nullptr; }

void PhysicsWorld::AttachCollider(ColliderHandle collider, BodyHandle body, Vec3 position, Quat rotation) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Live(collider);
  if (!s) return;
  if (!body.IsNull() && !w.Live(body)) {
    Log::Error("physics: a collider cannot join a body that no longer exists");
    return;
  }
  if (!CheckFinite(Finite(position) && Finite(rotation), "collider pose")) return;
  const std::uint32_t c = collider.index;
  w.ForgetPairs(c);
  ColliderDesc geometry;
  ColliderFrame frame;
  // Released and stored afresh because the target decides the home: a static sphere trigger goes
  // into the grid, and leaves it when it joins a body.
  w.Release(c, geometry, frame);
  s = &w.colliders[c];
  // The old body's list is corrected before its rebuild and before s->body is overwritten. Joining
  // the same body again also works: the collider is taken off the list and added back once.
  if (s->body != kNoIndex) {
    auto& list = w.bodies[s->body].colliders;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    w.RebuildBody(s->body);
  }
  s->body = body.IsNull() ? kNoIndex : body.index;
  if (s->body != kNoIndex) w.bodies[s->body].colliders.push_back(c);
  // Only position and rotation are replaced; the scale that Release gave back carries over to the
  // new place.
  frame.position = position;
  frame.rotation = rotation;
  w.Store(c, geometry, frame);
  w.Changed();
}

BodyHandle PhysicsWorld::ColliderBody(ColliderHandle collider) const {
  const ColliderSlot* s = impl_->Live(collider);
  if (!s || s->body == kNoIndex) return {};
  // The index cannot point to a dead body, because DestroyBody detaches its colliders before it
  // frees the slot.
  return {s->body, impl_->bodies[s->body].generation};
}

void PhysicsWorld::SetColliderPose(ColliderHandle collider, Vec3 position, Quat rotation) {
  if (impl_->Live(collider)) {
    std::optional<ColliderFrame> f = impl_->FrameOf(collider.index);
    if (f) SetColliderFrame(collider, position, rotation, f->scale);
  }
}

void PhysicsWorld::SetColliderScale(ColliderHandle collider, Vec3 scale) {
  if (impl_->Live(collider)) {
    std::optional<ColliderFrame> f = impl_->FrameOf(collider.index);
    if (f) SetColliderFrame(collider, f->position, f->rotation, scale);
  }
}

void PhysicsWorld::SetColliderFrame(ColliderHandle collider, Vec3 position, Quat rotation, Vec3 scale) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Live(collider);
  if (!s || !CheckFinite(Finite(position) && Finite(rotation) && Finite(scale), "collider pose")) return;
  const std::uint32_t c = collider.index;
  const std::optional<ColliderFrame> current = w.FrameOf(c);
  if (!current) return;
  // Mirrors call this for every change notice; an unchanged frame costs nothing.
  if (current->position == position && current->rotation == rotation && current->scale == scale) return;
  const bool rescaled = !(current->scale == scale);
  if (s->Has(kInGrid)) {
    const ColliderFrame frame{position, rotation, scale};
    // The centre offset and radius are kept unscaled beside the frame, so repeated rescaling does
    // not pile up and Describe returns the values that were set.
    const Vec3 localCenter = w.GridLocalCenter(s->payload);
    const float radius = w.gridFrames[s->payload].radius;
    w.KeepGridFrame(s->payload, frame, localCenter, radius);
    // The grid holds the world radius: 0.5 under a scale of (1, 3, 2) becomes 0.5 * 3 = 1.5. A
    // move alone leaves it as it is.
    if (rescaled) w.grid.SetRadius(s->payload, std::fabs(radius) * MaxAbs(scale));
    w.grid.Move(s->payload, GridCenter(frame, localCenter));
  } else if (BulletCollider* bc = w.Bullet(c)) {
    bc->frame = ColliderFrame{position, rotation, scale};
    if (rescaled) {
      w.Restore(c);  // a new shape
    } else {
      // The local placement is relative to the body, or to the world for a static collider. A
      // collider with its own object is only placed again; one without is part of its body's
      // shape, which has to be rebuilt.
      bc->local = Placement(bc->geometry, bc->frame);
      if (bc->object)
        w.PlaceObject(*bc, s->body);
      else
        w.RebuildBody(s->body);
    }
  }
  w.Changed();
}

void PhysicsWorld::SetColliderGeometry(ColliderHandle collider, const ColliderDesc& desc) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Live(collider);
  if (!s || !CheckFinite(Finite(desc.center) && Finite(desc.radius) && Finite(desc.size) && Finite(desc.height),
                         "collider geometry"))
    return;
  const std::uint32_t c = collider.index;
  ColliderDesc geometry;
  ColliderFrame frame;
  w.Release(c, geometry, frame);
  // Just these five fields are taken from desc. Its trigger, enabled, layer and user values are
  // ignored, and the frame with its scale stays.
  geometry.shape = desc.shape;
  geometry.center = desc.center;
  geometry.radius = desc.radius;
  geometry.size = desc.size;
  geometry.height = desc.height;
  w.Store(c, geometry, frame);
  w.Changed();
}

void PhysicsWorld::SetColliderEnabled(ColliderHandle collider, bool enabled) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Live(collider);
  if (!s || s->Has(kEnabled) == enabled) return;
  s->Set(kEnabled, enabled);
  // Forgotten on both switches, so an overlap from before does not count as still held when the
  // collider comes back.
  w.ForgetPairs(collider.index);
  w.SyncObject(collider.index);
  w.Changed();
}

void PhysicsWorld::SetColliderTrigger(ColliderHandle collider, bool trigger) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Live(collider);
  if (!s || s->Has(kTrigger) == trigger) return;
  w.ForgetPairs(collider.index);
  ColliderDesc geometry;
  ColliderFrame frame;
  w.Release(collider.index, geometry, frame);
  // The flag changes between Release and Store because it helps to choose the home: a static
  // sphere moves into the grid when it becomes a trigger and out when it stops being one.
  w.colliders[collider.index].Set(kTrigger, trigger);
  w.Store(collider.index, geometry, frame);
  w.Changed();
}

void PhysicsWorld::SetColliderLayer(ColliderHandle collider, int layer) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Live(collider);
  const auto next = static_cast<std::uint8_t>(layer & 31);
  if (!s || s->layer == next) return;
  s->layer = next;
  if (s->Has(kInGrid)) {
    w.grid.SetLayer(s->payload, next);
  } else if (BulletCollider* bc = w.Bullet(collider.index)) {
    if (bc->object) {
      // Re-enter the broadphase so the object's proxy carries its new layer.
      if (bc->inWorld) {
        w.world->removeCollisionObject(bc->object.get());
        // Cleared by hand together with countedTrigger, so that bulletTriggers stays equal to the
        // triggers in the world and SyncObject sees an object that has to be added.
        bc->inWorld = false;
        if (bc->countedTrigger) --w.bulletTriggers;
        bc->countedTrigger = false;
      }
      w.SyncObject(collider.index);
    } else {
      w.RebuildBody(s->body);
    }
  }
  w.Changed();
}

void PhysicsWorld::SetColliderUser(ColliderHandle collider, void* user) {
  // No Changed here: the pointer has no part in motion or contacts.
  if (ColliderSlot* s = impl_->Live(collider)) s->user = user;
}

ColliderDesc PhysicsWorld::Describe(ColliderHandle collider) const {
  const Impl& w = *impl_;
  const ColliderSlot* s = w.Live(collider);
  if (!s) return {};
  ColliderDesc d;
  if (s->Has(kInGrid)) {
    // The grid keeps only a centre and a radius, so size and height come back as the ColliderDesc
    // defaults.
    d.shape = ColliderShape::Sphere;
    d.center = w.GridLocalCenter(s->payload);
    d.radius = w.gridFrames[s->payload].radius;
  } else if (const BulletCollider* bc = w.Bullet(collider.index)) {
    d = bc->geometry;
  }
  // Flags, layer and user come from the slot in both cases, because the setters update the slot
  // and the stored geometry may hold older values.
  d.trigger = s->Has(kTrigger);
  d.enabled = s->Has(kEnabled);
  d.layer = s->layer;
  d.user = s->user;
  return d;
}

bool PhysicsWorld::IsColliderEnabled(ColliderHandle collider) const {
  const ColliderSlot* s = impl_->Live(collider);
  return s && s->Has(kEnabled);
}
bool PhysicsWorld::IsTrigger(ColliderHandle collider) const {
  const ColliderSlot* s = impl_->Live(collider);
  return s && s->Has(kTrigger);
}
int PhysicsWorld::ColliderLayer(ColliderHandle collider) const {
  const ColliderSlot* s = impl_->Live(collider);
  // A stale handle gives 0, which is also a real layer.
  return s ? s->layer : 0;
}
void* PhysicsWorld::ColliderUser(ColliderHandle collider) const {
  const ColliderSlot* s = impl_->Live(collider);
  return s ? s->user : nullptr;
}
bool PhysicsWorld::IsInTriggerGrid(ColliderHandle collider) const {
  const ColliderSlot* s = impl_->Live(collider);
  return s && s->Has(kInGrid);
}

Vec3 PhysicsWorld::ColliderCenter(ColliderHandle collider) const {
  const Impl& w = *impl_;
  const ColliderSlot* s = w.Live(collider);
  if (!s) return {};
  if (s->Has(kInGrid)) return w.grid.Get(s->payload).center;
  const BulletCollider* bc = w.Bullet(collider.index);
  if (!bc) return {};
  if (s->body == kNoIndex) return FromBt(bc->local.getOrigin());
  // The stored placement is relative to the body, so the current pose is applied on each call: a
  // body at (10, 0, 0) turned 90 degrees about y takes a local (1, 0, 0) to (10, 0, -1).
  return FromBt((w.bodies[s->body].rb->getWorldTransform() * bc->local).getOrigin());
}

std::size_t PhysicsWorld::BodyCount() const { return impl_->liveBodies; }
std::size_t PhysicsWorld::ColliderCount() const { return impl_->liveColliders; }
std::size_t PhysicsWorld::GridEntryCount() const { return impl_->grid.Count(); }
std::size_t PhysicsWorld::BulletObjectCount() const {
  // Rigid bodies count here as well as separate collider objects. Inactive bodies and grid
  // triggers do not, as neither is in Bullet's world.
  return static_cast<std::size_t>(impl_->world->getNumCollisionObjects());
}

}  // namespace engine::physics
