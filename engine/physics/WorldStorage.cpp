// The storage behind the handles: where each collider lives (the trigger grid, its own Bullet
// object, or a child of its body's compound shape) and how it moves between them.
#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/physics/WorldImpl.h"

namespace engine::physics {

namespace {

// Component-wise, so a mirrored scale or a negative size still yields positive extents.
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The constructor builds the grid from the stored settings rather than from its argument, so
// settings must be declared before grid: members initialise in declaration order.
PhysicsSettings Sanitized(PhysicsSettings s) {
  if (!(Finite(s.fixedStep) && s.fixedStep > 0)) {
    Log::Error("physics: the fixed step must be a positive number; using 0.02 s");
    s.fixedStep = 0.02f;
  }
  if (!Finite(s.gravity)) {
    Log::Error("physics: gravity must be finite; using (0, -9.81, 0)");
    s.gravity = {0, -9.81f, 0};
  }
  if (!(Finite(s.gridCellSize) && s.gridCellSize > 1e-3f)) {
    Log::Error("physics: the trigger grid's cell size must be a positive number; using 0.25");
    s.gridCellSize = 0.25f;
  }
  return s;
}

// Bullet's boxes and cylinders are rounded by their margin, which must stay well inside them.
void FitMargin(btConvexShape& shape, float smallestHalf) {
  // A quarter of the smallest half extent, capped at 0.04: a half extent of 0.1 gets 0.025, one of
  // 0.5 gets 0.04.
  shape.setMargin(std::min(0.04f, std::max(smallestHalf * 0.25f, 1e-4f)));
}

// Floor for half extents and radii, so that a zero size or scale still gives Bullet a shape with
// some volume.
constexpr float kMinExtent = 1e-4f;

}  // namespace

namespace {
struct BuiltShape {
  std::unique_ptr<btConvexShape> shape;
  float boundingRadius;
};

// The bounding radius is measured from the shape's own centre; RebuildBody uses it to size the
// sweep for fast bodies.
BuiltShape BuildShape(const ColliderDesc& g, Vec3 scale) {
  const Vec3 s = Abs(scale);
  switch (g.shape) {
    case ColliderShape::Box: {
      Vec3 half = Vec3::Scale(Abs(g.size), s) * 0.5f;
      half = Vec3::Max(half, {kMinExtent, kMinExtent, kMinExtent});
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      FitMargin(*shape, std::min({half.x, half.y, half.z}));
      return {std::move(shape), half.Length()};
    }
    case ColliderShape::Cylinder: {
      // The cross-section stays round, so the larger of the x and z scales decides: radius 0.5
      // under scale (1, 2, 3) becomes 1.5.
      float r = std::max(std::fabs(g.radius) * std::max(s.x, s.z), kMinExtent);
      float h = std::max(std::fabs(g.height) * s.y * 0.5f, kMinExtent);
      auto shape = std::make_unique<btCylinderShape>(btVector3(r, h, r));
      FitMargin(*shape, std::min(r, h));
      return {std::move(shape), std::sqrt(r * r + h * h)};
    }
    case ColliderShape::Capsule: {
      float r = std::max(std::fabs(g.radius) * std::max(s.x, s.z), kMinExtent);
      float h = std::fabs(g.height) * s.y;
      // Bullet's capsule height leaves out the two caps, while ours includes them: height 2 with
      // radius 0.5 leaves a straight part of 1. A height below the diameter leaves 0, which is a
      // sphere.
      float straight = std::max(0.0f, h - 2 * r);
      return {std::make_unique<btCapsuleShape>(r, straight), straight * 0.5f + r};
    }
    case ColliderShape::Sphere:
    default: {
      float r = std::max(std::fabs(g.radius) * MaxAbs(s), kMinExtent);
      return {std::make_unique<btSphereShape>(r), r};
    }
  }
}

}  // namespace

// --- the world's insides ------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsSettings s) : settings(Sanitized(s)), grid(settings.gridCellSize) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  // The world keeps plain pointers to these four, so they are built first and have to outlive it.
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(ToBt(settings.gravity));
  // Static objects keep their boxes until they are moved by hand; only moving bodies are refreshed.
  world->setForceUpdateAllAabbs(false);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
}

PhysicsWorld::Impl::~Impl() {
  // The Bullet world must let go of every object before the objects themselves are freed.
  for (BodySlot& b : bodies)
    if (b.alive && b.active) world->removeRigidBody(b.rb.get());
  // Released slots stay in the list as null until Store reuses them.
  for (auto& bc : bullets)
    if (bc && bc->inWorld) world->removeCollisionObject(bc->object.get());
}

// Null for an index out of range, a dead slot, or a generation that differs from the slot's, so an
// old handle does not reach a later occupant with a new generation.
ColliderSlot* PhysicsWorld::Impl::Live(ColliderHandle h) {
  if (h.index >= colliders.size()) return nullptr;
  ColliderSlot& s = colliders[h.index];
  return s.Has(kAlive) && s.generation == h.generation ? &s : nullptr;
}
const ColliderSlot* PhysicsWorld::Impl::Live(ColliderHandle h) const {
  return const_cast<Impl*>(this)->Live(h);
}
BodySlot* PhysicsWorld::Impl::Live(BodyHandle h) {
  if (h.index >= bodies.size()) return nullptr;
  BodySlot& b = bodies[h.index];
  return b.alive && b.generation == h.generation ? &b : nullptr;
}
const BodySlot* PhysicsWorld::Impl::Live(BodyHandle h) const { return const_cast<Impl*>(this)->Live(h); }

// Shape is not tested here; Store adds the sphere condition, so a bodiless box trigger still
// becomes a Bullet object.
bool PhysicsWorld::Impl::WantsGrid(const ColliderSlot& s) const {
  return settings.triggerGrid && s.body == kNoIndex && s.Has(kTrigger);
}

// Picks the collider's home from its slot, so body, layer and flags must be set beforehand, and
// any earlier storage released. Afterwards payload is a grid entry id if kInGrid is set, otherwise
// an index into bullets.
void PhysicsWorld::Impl::Store(std::uint32_t c, const ColliderDesc& geometry, const ColliderFrame& frame) {
  ColliderSlot& s = colliders[c];
  if (WantsGrid(s) && geometry.shape == ColliderShape::Sphere) {
    const float radius = std::max(std::fabs(geometry.radius) * MaxAbs(frame.scale), 0.0f);
    TriggerGrid::EntryId id = grid.Add(GridCenter(frame, geometry.center), radius, c, s.layer, s.Has(kEnabled));
    KeepGridFrame(id, frame, geometry.center, geometry.radius);
    s.payload = id;
    s.Set(kInGrid, true);
    return;
  }
  s.Set(kInGrid, false);
  auto bc = std::make_unique<BulletCollider>();
  bc->geometry = geometry;
  bc->frame = frame;
  BuiltShape built = BuildShape(geometry, frame.scale);
  bc->shape = std::move(built.shape);
  bc->boundingRadius = built.boundingRadius;
  // A body's solid collider gets no object of its own, so its index is kept on the shape as well.
  bc->shape->setUserIndex(static_cast<int>(c));
  bc->local = Placement(geometry, frame);
  // Solid colliders of a body become children of its compound; everything else gets its own
  // object.
  const bool standalone = s.body == kNoIndex || s.Has(kTrigger);
  if (standalone) {
    bc->object = std::make_unique<btCollisionObject>();
    bc->object->setCollisionShape(bc->shape.get());
    bc->object->setUserIndex(static_cast<int>(c));
    // Shifted by one so that 0 can mean no body: body 0 is stored as 1.
    bc->object->setUserIndex2(s.body == kNoIndex ? 0 : static_cast<int>(s.body) + 1);
    int flags = s.body == kNoIndex ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.Has(kTrigger)) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    bc->object->setCollisionFlags(flags);
    // Asleep, the object is passed over when Bullet refreshes bounding boxes, so PlaceObject has
    // to refresh the box after a move.
    bc->object->setActivationState(ISLAND_SLEEPING);
  }
  std::uint32_t slot;
  if (!freeBullets.empty()) {
    slot = freeBullets.back();
    freeBullets.pop_back();
    bullets[slot] = std::move(bc);
  } else {
    slot = static_cast<std::uint32_t>(bullets.size());
    bullets.push_back(std::move(bc));
  }
  // Must be set before the calls below, since SyncObject and RebuildBody both skip a collider
  // without a payload.
  s.payload = slot;
  if (standalone)
    SyncObject(c);
  else
    RebuildBody(s.body);
}

// Undoes Store and hands back the geometry and frame needed to store the collider again. With
// nothing stored, both outputs are left as they came in.
void PhysicsWorld::Impl::Release(std::uint32_t c, ColliderDesc& geometry, ColliderFrame& frame) {
  ColliderSlot& s = colliders[c];
  if (s.payload == kNoIndex) return;
  if (s.Has(kInGrid)) {
    geometry = ColliderDesc{};
    geometry.shape = ColliderShape::Sphere;
    // Read everything through the entry id before the erasures and Remove below.
    geometry.center = GridLocalCenter(s.payload);
    geometry.radius = gridFrames[s.payload].radius;
    frame = GridFrameOf(s.payload);
    gridOffsets.erase(s.payload);
    gridRotations.erase(s.payload);
    grid.Remove(s.payload);
    s.payload = kNoIndex;
    s.Set(kInGrid, false);
    return;
  }
  // The local pointer keeps the shape alive to the end of the function, because the old compound
  // refers to it until RebuildBody has replaced that compound. Clearing the payload first makes
  // the rebuild skip this collider.
  std::unique_ptr<BulletCollider> bc = std::move(bullets[s.payload]);
  freeBullets.push_back(s.payload);
  s.payload = kNoIndex;
  geometry = bc->geometry;
  frame = bc->frame;
  if (bc->inWorld) {
    world->removeCollisionObject(bc->object.get());
    if (bc->countedTrigger) --bulletTriggers;
  }
  // A body's solid collider leaves its compound before its shape is freed.
  if (!bc->object && s.body != kNoIndex) RebuildBody(s.body);
}

// Lets Store choose the home afresh after a flag change; a bodiless sphere trigger that turns
// solid moves from the grid to a Bullet object. Release rebuilds the body named in the slot, so a
// solid child must be released before that index changes, or the old compound would keep a pointer
// to a freed shape.
void PhysicsWorld::Impl::Restore(std::uint32_t c) {
  ColliderDesc geometry;
  ColliderFrame frame;
  Release(c, geometry, frame);
  Store(c, geometry, frame);
}

void PhysicsWorld::Impl::PlaceObject(BulletCollider& bc, std::uint32_t body) {
  // Without a body, local is already the world placement; with one, it is relative to the body.
  btTransform at = body == kNoIndex ? bc.local : bodies[body].rb->getWorldTransform() * bc.local;
  bc.object->setWorldTransform(at);
  bc.object->setInterpolationWorldTransform(at);
  if (bc.inWorld) world->updateSingleAabb(bc.object.get());
}

// Puts a collider's own Bullet object in or out of the world as its state asks.
void PhysicsWorld::Impl::SyncObject(std::uint32_t c) {
  ColliderSlot& s = colliders[c];
  if (s.payload == kNoIndex) return;
  if (s.Has(kInGrid)) {
    grid.SetEnabled(s.payload, s.Has(kEnabled));
    return;
  }
  BulletCollider& bc = *bullets[s.payload];
  // No object means a solid child of a body, which is switched on or off by building the compound
  // again.
  if (!bc.object) {
    RebuildBody(s.body);
    return;
  }
  const bool want = s.Has(kEnabled) && (s.body == kNoIndex || bodies[s.body].active);
  if (want && !bc.inWorld) {
    PlaceObject(bc, s.body);
    // The layer is handed over only on insertion, so an object already in the world keeps its old
    // group until it is removed and added again.
    world->addCollisionObject(bc.object.get(), static_cast<int>(LayerBit(s.layer)), -1);
    bc.inWorld = true;
    // Remembered at insertion so that removal takes back exactly what was counted, even if the
    // trigger flag has changed in between.
    bc.countedTrigger = s.Has(kTrigger);
    if (bc.countedTrigger) ++bulletTriggers;
  } else if (!want && bc.inWorld) {
    world->removeCollisionObject(bc.object.get());
    bc.inWorld = false;
    if (bc.countedTrigger) --bulletTriggers;
    bc.countedTrigger = false;
  }
}

// Builds a new compound from the body's enabled solid colliders instead of editing the old one.
// The body leaves the world during the swap, because Bullet takes its group and pairs from the
// moment it is added.
void PhysicsWorld::Impl::RebuildBody(std::uint32_t b) {
  BodySlot& B = bodies[b];
  auto compound = std::make_unique<btCompoundShape>(false);
  bool haveLayer = false;
  float smallest = 0;
  for (std::uint32_t c : B.colliders) {
    const ColliderSlot& s = colliders[c];
    if (s.Has(kTrigger) || !s.Has(kEnabled) || s.payload == kNoIndex || s.Has(kInGrid)) continue;
    BulletCollider& bc = *bullets[s.payload];
    compound->addChildShape(bc.local, bc.shape.get());
    // The first solid collider's layer stands for the whole body; with none, the previous layer
    // stays.
    if (!haveLayer) B.solidLayer = s.layer;
    haveLayer = true;
    // Zero means no child seen yet. Radii 0.5 and 0.2 give 0.2, hence a threshold and sweep radius
    // of 0.1; with no children both are 0, which turns Bullet's sweep off.
    smallest = smallest == 0 ? bc.boundingRadius : std::min(smallest, bc.boundingRadius);
  }
  const bool solid = compound->getNumChildShapes() > 0;
  std::unique_ptr<btCollisionShape> next;
  if (solid)
    next = std::move(compound);
  else
    next = std::make_unique<btEmptyShape>();
  btRigidBody& rb = *B.rb;
  if (B.active) world->removeRigidBody(&rb);
  // Point the body at the new shape before the next line frees the old one.
  rb.setCollisionShape(next.get());
  B.shape = std::move(next);
  int flags = rb.getCollisionFlags();
  rb.setCollisionFlags(solid ? flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE
                             : flags | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Bullet's own sweep keeps fast solid bodies from passing through scenery.
  rb.setCcdMotionThreshold(smallest * 0.5f);
  rb.setCcdSweptSphereRadius(smallest * 0.5f);
  // Needs the new shape, from which inertia is computed, and must precede the add, where Bullet
  // uses the mass to sort static from moving bodies and to set gravity.
  UpdateMass(b);
  if (B.active) AddBodyToWorld(b);
  Changed();
}

void PhysicsWorld::Impl::AddBodyToWorld(std::uint32_t b) {
  BodySlot& B = bodies[b];
  world->addRigidBody(B.rb.get(), static_cast<int>(LayerBit(B.solidLayer)), -1);
  // Adding a body gives it the world's gravity, so this has to follow every add.
  if (!B.useGravity) B.rb->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::StopBody(btRigidBody& rb) {
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  // Bullet extrapolates poses from the interpolation values, so leftovers here would let a stopped
  // body appear to drift.
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::UpdateMass(std::uint32_t b) {
  BodySlot& B = bodies[b];
  btRigidBody& rb = *B.rb;
  if (B.kinematic) {
    // Zero mass is Bullet's way of saying that forces and contacts cannot move the body.
    rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    const btCollisionShape* shape = rb.getCollisionShape();
    if (shape->isCompound()) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      // Child 0 exists, because RebuildBody installs a compound only when it has children.
      const btTransform& t = compound->getChildTransform(0);
      // A lone child within 1e-6 of the origin uses its own exact formula; Bullet's compound
      // inertia is that of the bounding box, which is too coarse for a sphere.
      if (compound->getNumChildShapes() == 1 && t.getOrigin().length2() < 1e-12f)
        compound->getChildShape(0)->calculateLocalInertia(B.mass, inertia);
      else
        compound->calculateLocalInertia(B.mass, inertia);
    } else {
      // An empty shape has no inertia to offer. Two fifths of mass times radius squared gives 0.4
      // * 0.25 = 0.1.
      inertia = btVector3(1, 1, 1) * (0.1f * B.mass);  // a solid ball of radius 0.5
    }
    rb.setMassProps(B.mass, inertia);
  }
  rb.updateInertiaTensor();
}

// Solid children follow the body through its compound, but triggers are separate objects and must
// be moved after it. Those outside the world are skipped, as SyncObject places them on insertion.
void PhysicsWorld::Impl::SyncBodyTriggers(std::uint32_t b) {
  for (std::uint32_t c : bodies[b].colliders) {
    BulletCollider* bc = Bullet(c);
    if (bc && bc->object && bc->inWorld) PlaceObject(*bc, b);
  }
}

// A key holds one collider index in its upper 32 bits and the other in its lower 32. The mark is a
// quick way out for colliders in no pair, so keys put in these lists must also go through
// MarkPaired.
void PhysicsWorld::Impl::ForgetPairs(std::uint32_t c) {
  if (c >= pairMark.size() || !pairMark[c]) return;
  auto involves = [c](std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32) == c || static_cast<std::uint32_t>(key) == c;
  };
  for (std::vector<std::uint64_t>* list : {&inside, &nextInside, &delivered})
    list->erase(std::remove_if(list->begin(), list->end(), involves), list->end());
}

void PhysicsWorld::Impl::MarkPaired(std::uint64_t key) {
  for (std::uint32_t c : {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}) {
    // Grows to the full collider count at once, to avoid a resize for each new index.
    if (pairMark.size() <= c) pairMark.resize(std::max<std::size_t>(c + 1, colliders.size()), 0);
    if (!pairMark[c]) {
      pairMark[c] = 1;
      marked.push_back(c);
    }
  }
}

// Clears only the marks that were set, then marks again from the pairs still listed, so colliders
// whose pairs are gone regain the quick exit in ForgetPairs.
void PhysicsWorld::Impl::ResetPairMarks() {
  for (std::uint32_t c : marked) pairMark[c] = 0;
  marked.clear();
  for (std::vector<std::uint64_t>* list : {&inside, &nextInside, &delivered})
    for (std::uint64_t key : *list) MarkPaired(key);
}

}  // namespace engine::physics
