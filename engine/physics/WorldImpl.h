// Inside the physics world: the Bullet objects, the slots behind the handles and the trigger
// bookkeeping. Only the world's own sources include this (it brings in Bullet).
#pragma once
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerGrid.h"

namespace engine::physics {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform ToBt(Vec3 p, Quat r) { return btTransform(ToBt(r.Normalized()), ToBt(p)); }

using detail::kNoIndex;

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(Vec3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(Quat q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }
inline float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

enum ColliderFlags : std::uint8_t { kAlive = 1, kTrigger = 2, kEnabled = 4, kInGrid = 8 };

// Where a collider is and what it is, independent of how it is stored.
struct ColliderFrame {
  Vec3 position;   // world, or relative to the body
  Quat rotation;
  Vec3 scale{1, 1, 1};
};

// The shape's placement in its frame's space: the frame, then the scaled centre offset.
inline btTransform Placement(const ColliderDesc& g, const ColliderFrame& f) {
  return ToBt(f.position, f.rotation) * btTransform(btQuaternion::getIdentity(), ToBt(Vec3::Scale(g.center, f.scale)));
}

inline Vec3 SphereCenter(const ColliderFrame& f, Vec3 localCenter) {
  return f.position + f.rotation.Normalized() * Vec3::Scale(localCenter, f.scale);
}

struct ColliderSlot {
  void* user = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t payload = kNoIndex;  // grid entry, or index into the Bullet colliders
  std::uint32_t body = kNoIndex;
  std::uint8_t layer = 0;
  std::uint8_t flags = 0;
  bool Has(std::uint8_t f) const { return (flags & f) != 0; }
  void Set(std::uint8_t f, bool on) { flags = on ? std::uint8_t(flags | f) : std::uint8_t(flags & ~f); }
};

// A grid entry's frame and sphere, kept so it can be re-placed or rebuilt as a Bullet object. Its
// position is the entry's centre when the sphere sits at the frame's origin (every voxel's
// does); the few with a centre offset keep that offset and their position in gridOffsets. Its
// rotation is the identity unless gridRotations holds one: a model's voxels stand unturned
// until something pushes them.
struct GridFrame {
  Vec3 scale{1, 1, 1};
  float radius = 0;  // before scaling
};
struct GridOffset {
  Vec3 position;
  Vec3 localCenter;
};

inline bool AtOrigin(Vec3 localCenter) { return localCenter.x == 0 && localCenter.y == 0 && localCenter.z == 0; }

// The world centre of a grid sphere: exactly the frame's position when it has no offset.
inline Vec3 GridCenter(const ColliderFrame& f, Vec3 localCenter) {
  return AtOrigin(localCenter) ? f.position : SphereCenter(f, localCenter);
}

// A collider Bullet knows. Static colliders and a body's triggers are collision objects of their
// own; a body's solid colliders are children of the body's compound shape.
struct BulletCollider {
  ColliderDesc geometry;
  ColliderFrame frame;
  std::unique_ptr<btConvexShape> shape;
  btTransform local;  // frame and centre offset: the shape's placement in the world or the body
  float boundingRadius = 0;
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  bool countedTrigger = false;
};

struct BodySlot {
  std::uint32_t generation = 1;
  bool alive = false;
  bool active = true;
  bool kinematic = false;
  bool useGravity = true;
  float mass = 1;
  std::uint8_t solidLayer = 0;
  std::unique_ptr<btCollisionShape> shape;  // compound of the solid colliders, or empty
  std::unique_ptr<btRigidBody> rb;
  std::vector<std::uint32_t> colliders;
  bool teleported = false;
  bool hasMoveTarget = false;
  btTransform moveTarget;
  btTransform stepStart;
  std::uint32_t poseStamp = 0;  // changes with every pose written by hand
};

// What a Bullet query may report.
struct QueryFilter {
  LayerMask mask = kAllLayers;
  bool hitTriggers = true;
  bool hitSolids = true;
  int excludeBody = 0;  // objects with this user index 2 (body index + 1) are skipped
};

struct Candidate {
  float t;
  std::uint32_t self;   // the swept body's collider
  std::uint32_t other;
};

class LayerPairFilter : public btOverlapFilterCallback {
 public:
  explicit LayerPairFilter(const CollisionMatrix& matrix) : matrix_(matrix) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

 private:
  const CollisionMatrix& matrix_;
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsSettings s);
  ~Impl();

  // handles
  ColliderSlot* Live(ColliderHandle h);
  const ColliderSlot* Live(ColliderHandle h) const;
  BodySlot* Live(BodyHandle h);
  const BodySlot* Live(BodyHandle h) const;
  ColliderHandle HandleOf(std::uint32_t c) const { return {c, colliders[c].generation}; }

  // storage
  bool WantsGrid(const ColliderSlot& s) const;
  void Store(std::uint32_t c, const ColliderDesc& geometry, const ColliderFrame& frame);
  void Release(std::uint32_t c, ColliderDesc& geometry, ColliderFrame& frame);
  void Restore(std::uint32_t c);  // release and store again, after a change of kind
  void SyncObject(std::uint32_t c);
  std::optional<ColliderFrame> FrameOf(std::uint32_t c) const {
    if (colliders[c].Has(kInGrid)) return GridFrameOf(colliders[c].payload);
    const BulletCollider* bc = Bullet(c);
    if (!bc) return std::nullopt;
    return bc->frame;
  }
  ColliderFrame GridFrameOf(std::uint32_t entry) const {
    const GridFrame& g = gridFrames[entry];
    auto it = gridOffsets.find(entry);
    auto turned = gridRotations.find(entry);
    return {it == gridOffsets.end() ? grid.Get(entry).center : it->second.position,
            turned == gridRotations.end() ? Quat::Identity() : turned->second, g.scale};
  }
  Vec3 GridLocalCenter(std::uint32_t entry) const {
    auto it = gridOffsets.find(entry);
    return it == gridOffsets.end() ? Vec3{} : it->second.localCenter;
  }
  // Keeps a grid entry's frame (its centre is the grid's to keep).
  void KeepGridFrame(std::uint32_t entry, const ColliderFrame& f, Vec3 localCenter, float radius) {
    if (gridFrames.size() <= entry) gridFrames.resize(entry + 1);
    gridFrames[entry] = GridFrame{f.scale, radius};
    if (f.rotation == Quat::Identity())
      gridRotations.erase(entry);
    else
      gridRotations[entry] = f.rotation;
    if (AtOrigin(localCenter))
      gridOffsets.erase(entry);
    else
      gridOffsets[entry] = GridOffset{f.position, localCenter};
  }
  void PlaceObject(BulletCollider& bc, std::uint32_t body);
  void RebuildBody(std::uint32_t b);
  void UpdateMass(std::uint32_t b);
  // Into the Bullet world with its layer, keeping its own gravity switch.
  void AddBodyToWorld(std::uint32_t b);
  static void StopBody(btRigidBody& rb);
  void SyncBodyTriggers(std::uint32_t b);
  void ForgetPairs(std::uint32_t c);
  void MarkPaired(std::uint64_t key);
  void ResetPairMarks();
  void Changed() { ++mutations; }
  BulletCollider* Bullet(std::uint32_t c) {
    const ColliderSlot& s = colliders[c];
    return s.Has(kInGrid) || s.payload == kNoIndex ? nullptr : bullets[s.payload].get();
  }
  const BulletCollider* Bullet(std::uint32_t c) const {
    const ColliderSlot& s = colliders[c];
    return s.Has(kInGrid) || s.payload == kNoIndex ? nullptr : bullets[s.payload].get();
  }

  // queries (PhysicsQueries.cpp)
  std::uint32_t ResolveHit(const btCollisionObject* object, const btCollisionShape* childShape, int childIndex) const;
  bool Accepts(std::uint32_t c, const QueryFilter& f) const;
  void ContactCollect(const btCollisionShape* shape, const btTransform& at, const QueryFilter& f,
                      std::vector<std::uint32_t>& out);
  void SweepCollect(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                    const QueryFilter& f, float t0, std::uint32_t self, std::vector<Candidate>& out);

  // stepping (PhysicsStep.cpp)
  void Step();
  void Gather(std::uint32_t b, const btTransform& segStart, const btTransform& segEnd, float t0,
              std::vector<Candidate>& out);
  void SweepBody(std::uint32_t b);
  void PlaceBody(std::uint32_t b, const btTransform& at);
  void OverlapsAt(std::uint32_t c, const btTransform& bodyAt, std::vector<std::uint32_t>& out);
  void PruneInside(std::uint32_t b);
  void EndOverlaps();
  bool PairLive(std::uint32_t self, std::uint32_t other) const;
  void Deliver(std::uint32_t self, std::uint32_t other);

  PhysicsSettings settings;
  CollisionMatrix matrix;
  TriggerHandler handler;

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  LayerPairFilter pairFilter{matrix};
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  TriggerGrid grid;
  std::vector<GridFrame> gridFrames;  // by grid entry
  std::unordered_map<std::uint32_t, GridOffset> gridOffsets;  // by grid entry, for offset spheres only
  std::unordered_map<std::uint32_t, Quat> gridRotations;     // by grid entry, for turned ones only
  std::vector<ColliderSlot> colliders;
  std::vector<std::uint32_t> freeColliders;
  std::size_t liveColliders = 0;
  std::vector<std::unique_ptr<BulletCollider>> bullets;
  std::vector<std::uint32_t> freeBullets;
  std::vector<BodySlot> bodies;
  std::vector<std::uint32_t> freeBodies;
  std::size_t liveBodies = 0;
  std::size_t bulletTriggers = 0;  // trigger objects in the Bullet world

  std::vector<std::uint64_t> inside;      // pairs overlapping at the end of the last step, sorted
  std::vector<std::uint64_t> nextInside;  // being built at the end of this step
  std::vector<std::uint64_t> delivered;   // pairs entered during this step, sorted
  std::uint64_t mutations = 0;
  bool stepping = false;

  std::vector<Candidate> sweepCandidates;
  std::vector<TriggerGrid::SweepHit> gridHits;
  std::vector<TriggerGrid::EntryId> gridIds;
  std::vector<std::uint32_t> overlapScratch;
  std::vector<std::pair<ColliderHandle, ColliderHandle>> lateEnters;
  // 1 for a collider that may appear in inside, nextInside or delivered, so switching off the
  // many colliders that have no pair costs nothing.
  std::vector<std::uint8_t> pairMark;
  std::vector<std::uint32_t> marked;
  // the public queries' own scratch: a handler may query while the step's scratch is in use
  std::vector<TriggerGrid::EntryId> queryIds;
  std::vector<std::uint32_t> queryFound;
};

inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

}  // namespace engine::physics
