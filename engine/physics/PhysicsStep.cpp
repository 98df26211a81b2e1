// One fixed step: Bullet moves the bodies, then the trigger pass finds what each body's path met
// and delivers the enters in order along it.
#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldImpl.h"

namespace engine::physics {

namespace {

// A handler that keeps changing the world re-plans the path each time; each re-plan follows a new
// enter, so this only bounds a pathological handler.
constexpr int kMaxReplans = 4096;

struct AnyOverlap : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < 0) hit = true;
    return 0;
  }
};

struct FirstHit : btCollisionWorld::ConvexResultCallback {
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
    return m_closestHitFraction;
  }
};

// Where along from..to a convex shape first overlaps a resting sphere: 0 when it already does at
// from. Used for grid entries met by a body collider that is not itself a sphere.
std::optional<float> ConvexMeetsSphere(btCollisionWorld& world, const btConvexShape* shape, const btTransform& from,
                                       const btTransform& to, bool moved, Vec3 center, float radius) {
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject target;
  target.setCollisionShape(&sphere);
  target.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btConvexShape*>(shape));
  probe.setWorldTransform(from);
  AnyOverlap any;
  world.contactPairTest(&probe, &target, any);
  if (any.hit) return 0.0f;
  if (!moved) return std::nullopt;
  FirstHit first;
  btCollisionWorld::objectQuerySingle(shape, from, to, &target, &sphere, target.getWorldTransform(), first, 0);
  if (!first.hasHit()) return std::nullopt;
  return float(first.m_closestHitFraction);
}

bool SortedHas(const std::vector<std::uint64_t>& sorted, std::uint64_t key) {
  return std::binary_search(sorted.begin(), sorted.end(), key);
}

// Adds key to a sorted list; false when it was there already.
bool InsertSorted(std::vector<std::uint64_t>& sorted, std::uint64_t key) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), key);
  if (it != sorted.end() && *it == key) return false;
  sorted.insert(it, key);
  return true;
}

std::uint32_t OtherOf(std::uint64_t key, std::uint32_t c) {
  const auto hi = static_cast<std::uint32_t>(key >> 32), lo = static_cast<std::uint32_t>(key);
  return hi == c ? lo : hi;
}

bool Involves(std::uint64_t key, std::uint32_t c) {
  return static_cast<std::uint32_t>(key >> 32) == c || static_cast<std::uint32_t>(key) == c;
}

}  // namespace

void PhysicsWorld::Impl::Step() {
  if (stepping) {
    Log::Error("physics: a step cannot start inside another step");
    return;
  }
  stepping = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{stepping};

  for (std::uint32_t b = 0; b < bodies.size(); ++b) {
    BodySlot& B = bodies[b];
    if (!B.alive || !B.active) continue;
    btRigidBody& rb = *B.rb;
    B.stepStart = rb.getWorldTransform();
    if (B.hasMoveTarget) {
      // Bullet derives a kinematic body's velocity from this pair of poses.
      rb.setInterpolationWorldTransform(B.stepStart);
      rb.setWorldTransform(B.moveTarget);
      B.hasMoveTarget = false;
    }
    if (B.teleported) {
      PruneInside(b);
      B.teleported = false;
    }
  }

  world->stepSimulation(settings.fixedStep, 0, settings.fixedStep);

  for (std::uint32_t b = 0; b < bodies.size(); ++b)
    if (bodies[b].alive && bodies[b].active) SyncBodyTriggers(b);

  delivered.clear();
  ResetPairMarks();
  // A body created, re-activated or teleported by a handler during this pass has no path this
  // step; the overlaps at its pose are taken at the end.
  for (std::uint32_t b = 0; b < bodies.size(); ++b) {
    const BodySlot& B = bodies[b];
    if (B.alive && B.active && !B.teleported && !B.colliders.empty()) SweepBody(b);
  }
  EndOverlaps();
}

void PhysicsWorld::Impl::Gather(std::uint32_t b, const btTransform& segStart, const btTransform& segEnd, float t0,
                                std::vector<Candidate>& out) {
  out.clear();
  const bool moved = (segEnd.getOrigin() - segStart.getOrigin()).length2() > 1e-12f;
  for (std::uint32_t c : bodies[b].colliders) {
    const ColliderSlot& s = colliders[c];
    if (!s.Has(kEnabled) || s.payload == kNoIndex || s.Has(kInGrid)) continue;
    const BulletCollider& bc = *bullets[s.payload];
    const btTransform from = segStart * bc.local, to = segEnd * bc.local;
    const LayerMask mask = matrix.Row(s.layer);
    if (grid.Count() > 0 && (mask & grid.Layers()) != 0) {
      const bool sphere = bc.geometry.shape == ColliderShape::Sphere;
      gridHits.clear();
      grid.Sweep(FromBt(from.getOrigin()), FromBt(to.getOrigin()), bc.boundingRadius, mask, gridHits);
      for (const TriggerGrid::SweepHit& hit : gridHits) {
        const TriggerGrid::Entry& e = grid.Get(hit.entry);
        float u = hit.u;
        if (!sphere) {
          std::optional<float> exact = ConvexMeetsSphere(*world, bc.shape.get(), from, to, moved, e.center, e.radius);
          if (!exact) continue;
          u = *exact;
        }
        out.push_back({t0 + u * (1 - t0), c, e.owner});
      }
    }
    if (bulletTriggers > 0 || s.Has(kTrigger)) {
      const QueryFilter f{mask, true, s.Has(kTrigger), static_cast<int>(b) + 1};
      overlapScratch.clear();
      ContactCollect(bc.shape.get(), from, f, overlapScratch);
      for (std::uint32_t o : overlapScratch) out.push_back({t0, c, o});
      if (moved) SweepCollect(bc.shape.get(), from, to, f, t0, c, out);
    }
  }
  std::sort(out.begin(), out.end(), [](const Candidate& x, const Candidate& y) {
    if (x.t != y.t) return x.t < y.t;
    if (x.other != y.other) return x.other < y.other;
    return x.self < y.self;
  });
}

void PhysicsWorld::Impl::SweepBody(std::uint32_t b) {
  const std::uint32_t generation = bodies[b].generation;
  btRigidBody* rb = bodies[b].rb.get();
  btTransform segStart = bodies[b].stepStart;
  btTransform segEnd = rb->getWorldTransform();
  float t0 = 0;
  int replans = 0;
  for (;;) {
    Gather(b, segStart, segEnd, t0, sweepCandidates);
    bool replanned = false;
    for (std::size_t i = 0; i < sweepCandidates.size(); ++i) {
      const Candidate cand = sweepCandidates[i];
      const std::uint64_t key = PairKey(cand.self, cand.other);
      if (SortedHas(inside, key) || SortedHas(delivered, key) || !PairLive(cand.self, cand.other)) continue;
      InsertSorted(delivered, key);
      MarkPaired(key);
      // While its handlers run the body stands where it touches the trigger.
      const float span = 1 - t0;
      const float u = span > 0 ? std::clamp((cand.t - t0) / span, 0.0f, 1.0f) : 1.0f;
      btTransform at;
      at.setOrigin(segStart.getOrigin().lerp(segEnd.getOrigin(), u));
      at.setRotation(segStart.getRotation().slerp(segEnd.getRotation(), u));
      PlaceBody(b, at);
      const std::uint64_t before = mutations;
      const std::uint32_t poseBefore = bodies[b].poseStamp;
      const btVector3 velocityBefore = rb->getLinearVelocity();
      Deliver(cand.self, cand.other);

      const BodySlot& B = bodies[b];
      if (!B.alive || B.generation != generation || !B.active) return;
      if (B.poseStamp != poseBefore) {
        segStart = segEnd = rb->getWorldTransform();  // teleported by the handler: it stays there
      } else {
        // A new velocity carries the body for what is left of the step.
        if (!B.kinematic && rb->getLinearVelocity() != velocityBefore)
          segEnd.setOrigin(at.getOrigin() + rb->getLinearVelocity() * ((1 - cand.t) * settings.fixedStep));
        PlaceBody(b, segEnd);
        if (mutations != before) segStart = at;
      }
      if (mutations == before) continue;
      // The handler changed the world: the rest of the path is planned again from this contact.
      if (++replans > kMaxReplans) {
        Log::Warning("physics: trigger handlers kept changing a body's path; its sweep stopped early");
        return;
      }
      t0 = cand.t;
      replanned = true;
      break;
    }
    if (!replanned) return;
  }
}

void PhysicsWorld::Impl::PlaceBody(std::uint32_t b, const btTransform& at) {
  btRigidBody& rb = *bodies[b].rb;
  rb.setWorldTransform(at);
  rb.setInterpolationWorldTransform(at);
  world->updateSingleAabb(&rb);
  SyncBodyTriggers(b);
}

void PhysicsWorld::Impl::OverlapsAt(std::uint32_t c, const btTransform& bodyAt, std::vector<std::uint32_t>& out) {
  const ColliderSlot& s = colliders[c];
  if (!s.Has(kEnabled) || s.payload == kNoIndex || s.Has(kInGrid)) return;
  const BulletCollider& bc = *bullets[s.payload];
  const btTransform at = bodyAt * bc.local;
  const LayerMask mask = matrix.Row(s.layer);
  if (grid.Count() > 0 && (mask & grid.Layers()) != 0) {
    const Vec3 center = FromBt(at.getOrigin());
    gridIds.clear();
    grid.Overlap(center, bc.boundingRadius, mask, gridIds);
    const bool sphere = bc.geometry.shape == ColliderShape::Sphere;
    for (TriggerGrid::EntryId id : gridIds) {
      const TriggerGrid::Entry& e = grid.Get(id);
      if (sphere || ConvexMeetsSphere(*world, bc.shape.get(), at, at, false, e.center, e.radius))
        out.push_back(e.owner);
    }
  }
  if (bulletTriggers > 0 || s.Has(kTrigger)) {
    const QueryFilter f{mask, true, s.Has(kTrigger), static_cast<int>(s.body) + 1};
    ContactCollect(bc.shape.get(), at, f, out);
  }
}

// After a teleport, pairs the body no longer overlaps are over, so meeting them again is an enter.
void PhysicsWorld::Impl::PruneInside(std::uint32_t b) {
  const btTransform at = bodies[b].rb->getWorldTransform();
  for (std::uint32_t c : bodies[b].colliders) {
    if (std::none_of(inside.begin(), inside.end(), [c](std::uint64_t k) { return Involves(k, c); })) continue;
    overlapScratch.clear();
    OverlapsAt(c, at, overlapScratch);
    inside.erase(std::remove_if(inside.begin(), inside.end(),
                                [&](std::uint64_t k) {
                                  return Involves(k, c) && std::find(overlapScratch.begin(), overlapScratch.end(),
                                                                     OtherOf(k, c)) == overlapScratch.end();
                                }),
                 inside.end());
  }
}

// What overlaps at the end of the step is what is inside; an overlap no path reached (a trigger
// moved onto a body, a body that was placed) is entered here.
void PhysicsWorld::Impl::EndOverlaps() {
  nextInside.clear();
  lateEnters.clear();
  for (std::uint32_t b = 0; b < bodies.size(); ++b) {
    const BodySlot& B = bodies[b];
    if (!B.alive || !B.active) continue;
    const btTransform at = B.rb->getWorldTransform();
    for (std::uint32_t c : B.colliders) {
      overlapScratch.clear();
      OverlapsAt(c, at, overlapScratch);
      for (std::uint32_t o : overlapScratch) {
        if (!PairLive(c, o)) continue;
        const std::uint64_t key = PairKey(c, o);
        nextInside.push_back(key);
        MarkPaired(key);
        if (!SortedHas(inside, key) && InsertSorted(delivered, key)) lateEnters.emplace_back(HandleOf(c), HandleOf(o));
      }
    }
  }
  std::sort(nextInside.begin(), nextInside.end());
  nextInside.erase(std::unique(nextInside.begin(), nextInside.end()), nextInside.end());
  // Handlers below may switch colliders off, which removes their pairs from nextInside.
  std::vector<std::pair<ColliderHandle, ColliderHandle>> late;
  late.swap(lateEnters);
  for (auto [c, o] : late)
    if (Live(c) && Live(o) && PairLive(c.index, o.index)) Deliver(c.index, o.index);
  late.clear();
  lateEnters.swap(late);
  inside.swap(nextInside);
  nextInside.clear();
}

bool PhysicsWorld::Impl::PairLive(std::uint32_t self, std::uint32_t other) const {
  if (self == other || self >= colliders.size() || other >= colliders.size()) return false;
  const ColliderSlot& a = colliders[self];
  const ColliderSlot& o = colliders[other];
  for (const ColliderSlot* s : {&a, &o}) {
    if (!s->Has(kAlive) || !s->Has(kEnabled) || s->payload == kNoIndex) return false;
    if (s->body != kNoIndex && !bodies[s->body].active) return false;
  }
  if (!a.Has(kTrigger) && !o.Has(kTrigger)) return false;
  if (a.body != kNoIndex && a.body == o.body) return false;
  return matrix.Collide(a.layer, o.layer);
}

void PhysicsWorld::Impl::Deliver(std::uint32_t self, std::uint32_t other) {
  if (!handler) return;
  TriggerEnter e;
  if (colliders[other].Has(kTrigger)) {
    e.trigger = HandleOf(other);
    e.other = HandleOf(self);
  } else {
    e.trigger = HandleOf(self);
    e.other = HandleOf(other);
  }
  try {
    handler(e);
  } catch (...) {
    Log::CurrentException("physics trigger handler");
  }
}

}  // namespace engine::physics
