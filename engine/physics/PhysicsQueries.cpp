// Raycasts and overlaps, and the Bullet query callbacks the trigger pass shares with them.
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldImpl.h"

namespace engine::physics {

// Bullet's own contact pairs are only for solid bodies meeting something solid: triggers are
// found by the trigger pass, and two static or kinematic objects never push each other.
bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  if ((oa->getCollisionFlags() | ob->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
  if (oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject()) return false;
  // The filter group carries the object's layer as a single bit, and counting the zeros below it
  // gives the number back: group 8 is layer 3.
  const int la = std::countr_zero(static_cast<std::uint32_t>(a->m_collisionFilterGroup));
  const int lb = std::countr_zero(static_cast<std::uint32_t>(b->m_collisionFilterGroup));
  return matrix_.Collide(la, lb);
}

namespace {

using Impl = PhysicsWorld::Impl;

// An early refusal by broadphase proxy, before any shape is tested. The user index is the
// collider's index, or negative for a compound that holds several; the second user index is
// compared with excludeBody, where 0 means that no body is left out.
bool ProxyWanted(const Impl& w, const btCollisionObject* o, const QueryFilter& f) {
  if (f.excludeBody != 0 && o->getUserIndex2() == f.excludeBody) return false;
  const int c = o->getUserIndex();
  if (c >= 0) return w.Accepts(static_cast<std::uint32_t>(c), f);
  // A filter that wants only triggers therefore skips such compounds whole.
  return f.hitSolids;  // a body's compound: its children are checked one by one
}

// Appends the index of each accepted collider the probe penetrates. One pair can report several
// contact points, so an index already in the list is not added again; that includes entries the
// caller put there beforehand, such as grid owners. The references must outlive the collector,
// which is why it is built and used within one call.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
  ContactCollector(const Impl& w, const QueryFilter& f, const btCollisionObject* self, std::vector<std::uint32_t>& out)
      : w_(w), f_(f), self_(self), out_(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ProxyWanted(w_, static_cast<const btCollisionObject*>(proxy->m_clientObject), f_);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    if (cp.getDistance() >= 0) return 0;  // touching is not overlapping
    // The probe can arrive on either side of the pair, so it is recognised by address and the
    // collider is read from the opposite side.
    const bool aIsSelf = a->getCollisionObject() == self_;
    const btCollisionObjectWrapper* other = aIsSelf ? b : a;
    const std::uint32_t c =
        w_.ResolveHit(other->getCollisionObject(), other->getCollisionShape(), aIsSelf ? indexB : indexA);
    if (c != kNoIndex && w_.Accepts(c, f_) && std::find(out_.begin(), out_.end(), c) == out_.end()) out_.push_back(c);
    return 0;
  }
  const Impl& w_;
  const QueryFilter& f_;
  const btCollisionObject* self_;
  std::vector<std::uint32_t>& out_;
};

// Turns each hit of a swept shape into a Candidate for the trigger pass. The fraction covers only
// the path left after t0, so it is mapped back onto the whole step: with t0 at 0.5, a hit halfway
// along the rest gets 0.75. Repeats are kept here; SweepBody drops them by pair key.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  SweepCollector(const Impl& w, const QueryFilter& f, float t0, std::uint32_t self, std::vector<Candidate>& out)
      : w_(w), f_(f), t0_(t0), self_(self), out_(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ProxyWanted(w_, static_cast<const btCollisionObject*>(proxy->m_clientObject), f_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    // For a compound, Bullet reports the child's index in m_triangleIndex; without shape info
    // there is no index, and -1 leaves the choice to ResolveHit.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const std::uint32_t c = w_.ResolveHit(r.m_hitCollisionObject, nullptr, child);
    if (c != kNoIndex && w_.Accepts(c, f_))
      out_.push_back({t0_ + float(r.m_hitFraction) * (1 - t0_), self_, c});
    return m_closestHitFraction;  // stays at 1: every object on the way is wanted, not the nearest
  }
  const Impl& w_;
  const QueryFilter& f_;
  float t0_;
  std::uint32_t self_;
  std::vector<Candidate>& out_;
};

// Keeps the nearest accepted hit, shrinking m_closestHitFraction as closer ones turn up.
struct RayCollector : btCollisionWorld::RayResultCallback {
  RayCollector(const Impl& w, const QueryFilter& f) : w_(w), f_(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ProxyWanted(w_, static_cast<const btCollisionObject*>(proxy->m_clientObject), f_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const std::uint32_t c = w_.ResolveHit(r.m_collisionObject, nullptr, child);
    // A refused hit returns the fraction unchanged; returning its own would shorten the ray and
    // hide an acceptable collider behind it.
    if (c == kNoIndex || !w_.Accepts(c, f_) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    // The normal may come in the object's local space, and then the object's rotation takes it to
    // world space.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
  const Impl& w_;
  const QueryFilter& f_;
  std::uint32_t collider = kNoIndex;
  btVector3 normal{0, 1, 0};
};

// Keeps queries with an endless reach inside what Bullet's broadphase can represent.
constexpr float kMaxQueryDistance = 1e6f;

}  // namespace

// Finds the collider index behind a Bullet hit, trying the surest source first: the object's own
// index, then the child shape that contact results supply, then the child index that sweeps and
// rays supply. The answer is kNoIndex when none of these settles it.
std::uint32_t PhysicsWorld::Impl::ResolveHit(const btCollisionObject* object, const btCollisionShape* childShape,
                                             int childIndex) const {
  if (object->getUserIndex() >= 0) return static_cast<std::uint32_t>(object->getUserIndex());
  if (childShape && childShape->getUserIndex() >= 0) return static_cast<std::uint32_t>(childShape->getUserIndex());
  const btCollisionShape* shape = object->getCollisionShape();
  if (!shape->isCompound()) return kNoIndex;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) {
    // Without a usable child index only a compound with one child is unambiguous: -1 resolves to
    // child 0 there, but to kNoIndex when there are three.
    if (compound->getNumChildShapes() != 1) return kNoIndex;
    childIndex = 0;
  }
  const int c = compound->getChildShape(childIndex)->getUserIndex();
  return c >= 0 ? static_cast<std::uint32_t>(c) : kNoIndex;
}

// The full test for one collider, run on the proxy when the object is a single collider and again
// on each resolved hit, since a compound's children can differ in layer and state.
bool PhysicsWorld::Impl::Accepts(std::uint32_t c, const QueryFilter& f) const {
  if (c >= colliders.size()) return false;
  const ColliderSlot& s = colliders[c];
  if (!s.Has(kAlive) || !s.Has(kEnabled) || !MaskIncludes(f.mask, s.layer)) return false;
  // A trigger needs hitTriggers and a solid needs hitSolids; neither flag stands in for the other.
  if (s.Has(kTrigger) ? !f.hitTriggers : !f.hitSolids) return false;
  if (s.body != kNoIndex) {
    if (!bodies[s.body].active) return false;
    // excludeBody is the body's index plus one, so body 4 is left out by 5 and 0 stays free to
    // mean none.
    if (f.excludeBody != 0 && static_cast<int>(s.body) + 1 == f.excludeBody) return false;
  }
  return true;
}

// Tests a shape at a pose through a temporary object that is not added to the world. Results are
// appended, so the caller clears the list when it wants only these.
void PhysicsWorld::Impl::ContactCollect(const btCollisionShape* shape, const btTransform& at, const QueryFilter& f,
                                        std::vector<std::uint32_t>& out) {
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(shape));
  probe.setWorldTransform(at);
  ContactCollector collector(*this, f, &probe, out);
  world->contactTest(&probe, collector);
}

void PhysicsWorld::Impl::SweepCollect(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                                      const QueryFilter& f, float t0, std::uint32_t self, std::vector<Candidate>& out) {
  SweepCollector collector(*this, f, t0, self, out);
  world->convexSweepTest(shape, from, to, collector);
}

// --- the public queries -------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                bool hitTriggers) const {
  Impl& w = *impl_;
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
    Log::Error("physics: raycast ignored: not a finite value");
    return std::nullopt;
  }
  const Vec3 dir = direction.Normalized();
  // Written as a negation so that zero and negative distances both end here; infinity passes and
  // is cut down below.
  if (dir == Vec3::Zero() || !(maxDistance > 0)) return std::nullopt;
  const float reach = std::min(maxDistance, kMaxQueryDistance);
  // Solids are wanted in every raycast, and no body is excluded.
  const QueryFilter f{mask, hitTriggers, true, 0};
  RayCollector collector(w, f);
  w.world->rayTest(ToBt(origin), ToBt(origin + dir * reach), collector);
  std::optional<RaycastHit> best;
  if (collector.collider != kNoIndex) {
    // The direction has unit length, so a fraction of the reach is a distance: 0.25 of a reach of
    // 40 is 10.
    const float distance = float(collector.m_closestHitFraction) * reach;
    best = RaycastHit{w.HandleOf(collector.collider), origin + dir * distance,
                      FromBt(collector.normal.normalized()), distance};
  }
  if (hitTriggers && w.grid.Count() > 0) {
    // Grid triggers are searched separately, only as far as Bullet's hit if there is one. On an
    // equal distance Bullet's hit stays.
    if (auto g = w.grid.Raycast(origin, dir, best ? best->distance : reach, mask)) {
      const std::uint32_t owner = w.grid.Get(g->entry).owner;
      if (!best || g->hit.distance < best->distance)
        best = RaycastHit{w.HandleOf(owner), g->hit.point, g->hit.normal, g->hit.distance};
    }
  }
  return best;
}

// Appends to out without clearing it, grid triggers first. A negative radius finds nothing and
// logs nothing, unlike a value that is not finite.
void PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask, bool hitTriggers,
                                 std::vector<ColliderHandle>& out) const {
  Impl& w = *impl_;
  if (!Finite(center) || !std::isfinite(radius)) {
    Log::Error("physics: sphere overlap ignored: not a finite value");
    return;
  }
  if (radius < 0) return;
  if (hitTriggers && w.grid.Count() > 0) {
    // queryIds and queryFound are scratch lists in Impl, so even these const queries write shared
    // state and must not overlap on one world. The step uses other lists, so a query made by a
    // trigger handler does not disturb them.
    w.queryIds.clear();
    w.grid.Overlap(center, radius, mask, w.queryIds);
    for (TriggerGrid::EntryId id : w.queryIds) out.push_back(w.HandleOf(w.grid.Get(id).owner));
  }
  if (w.world->getNumCollisionObjects() == 0) return;
  btSphereShape probe(radius);
  w.queryFound.clear();
  w.ContactCollect(&probe, btTransform(btQuaternion::getIdentity(), ToBt(center)), QueryFilter{mask, hitTriggers, true, 0},
                   w.queryFound);
  for (std::uint32_t c : w.queryFound) out.push_back(w.HandleOf(c));
}

std::vector<ColliderHandle> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                        bool hitTriggers) const {
  std::vector<ColliderHandle> out;
  OverlapSphere(center, radius, mask, hitTriggers, out);
  return out;
}

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, LayerMask mask, bool hitTriggers) const {
  Impl& w = *impl_;
  if (!Finite(center) || !std::isfinite(radius)) {
    Log::Error("physics: sphere check ignored: not a finite value");
    return false;
  }
  if (radius < 0) return false;
  // The grid can answer at once; the Bullet part below gathers every overlap before it looks at
  // whether there was one.
  if (hitTriggers && w.grid.AnyOverlap(center, radius, mask)) return true;
  if (w.world->getNumCollisionObjects() == 0) return false;
  btSphereShape probe(radius);
  w.queryFound.clear();
  w.ContactCollect(&probe, btTransform(btQuaternion::getIdentity(), ToBt(center)), QueryFilter{mask, hitTriggers, true, 0},
                   w.queryFound);
  return !w.queryFound.empty();
}

}  // namespace engine::physics
