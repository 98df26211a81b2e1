// The physics world: Bullet rigid bodies and colliders, stepped at a fixed step, with 32 layers,
// trigger-enter notices, raycasts and sphere overlaps, and the static trigger grid that holds every
// static sphere trigger (the voxels of a model) without a Bullet object each.
//
// Trigger contacts are found from the bodies' side after each Bullet step: each body's path over
// the step is swept against the grid and against Bullet's triggers, and the enters are delivered
// in order along it. A handler runs inside the step; when it changes the world (a velocity, a
// pose, a collider), the rest of that body's path is re-planned from the contact point, so the
// next handler sees the change and a body slowed down inside the model stops where it was slowed.
// A pair is entered once per overlap: it is not entered again while it keeps overlapping.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

class PhysicsWorld {
 public:
  using TriggerHandler = std::function<void(const TriggerEnter&)>;

  explicit PhysicsWorld(PhysicsSettings settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // --- stepping --------------------------------------------------------------------------------
  // One fixed step, then the trigger enters it produced. Not re-entrant: a Step from a handler is
  // refused with an error.
  void Step();
  float FixedStep() const;
  Vec3 Gravity() const;
  void SetGravity(Vec3 gravity);
  // Exceptions from the handler are logged and the step goes on.
  void SetTriggerHandler(TriggerHandler handler);

  const CollisionMatrix& Layers() const;
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  // --- bodies ----------------------------------------------------------------------------------
  BodyHandle CreateBody(const BodyDesc& desc);
  // Its colliders stay where they are, as static colliders.
  void DestroyBody(BodyHandle body);
  bool IsValid(BodyHandle body) const;
  // Out of the world (no motion, no contacts, no queries) and back in with zero velocities.
  void SetBodyActive(BodyHandle body, bool active);
  bool IsBodyActive(BodyHandle body) const;

  void SetMass(BodyHandle body, float mass);
  float Mass(BodyHandle body) const;
  // Switching either way clears the velocities: a kinematic body moves only by its pose.
  void SetKinematic(BodyHandle body, bool kinematic);
  bool IsKinematic(BodyHandle body) const;
  void SetUseGravity(BodyHandle body, bool useGravity);
  bool UsesGravity(BodyHandle body) const;
  void SetDamping(BodyHandle body, float linear, float angular);

  // A teleport: no path is swept to the new pose, though what overlaps there is entered.
  void SetBodyPose(BodyHandle body, Vec3 position, Quat rotation);
  // A kinematic body reaches the pose during the next step, sweeping the way there.
  void MoveKinematic(BodyHandle body, Vec3 position, Quat rotation);
  Vec3 BodyPosition(BodyHandle body) const;
  Quat BodyRotation(BodyHandle body) const;

  Vec3 LinearVelocity(BodyHandle body) const;
  void SetLinearVelocity(BodyHandle body, Vec3 velocity);
  Vec3 AngularVelocity(BodyHandle body) const;  // radians per second
  void SetAngularVelocity(BodyHandle body, Vec3 velocity);
  void AddForce(BodyHandle body, Vec3 force, ForceMode mode = ForceMode::Force);

  // --- colliders -------------------------------------------------------------------------------
  // Without a body, position and rotation are the collider's world pose; with one, its pose
  // relative to the body. A static, enabled-or-not sphere trigger goes into the trigger grid.
  ColliderHandle CreateCollider(const ColliderDesc& desc, Vec3 position = {}, Quat rotation = {},
                                Vec3 scale = Vec3::One(), BodyHandle body = {});
  void DestroyCollider(ColliderHandle collider);
  bool IsValid(ColliderHandle collider) const;
  // Moves the collider to a body (pose relative to it) or, with a null handle, to the static world.
  void AttachCollider(ColliderHandle collider, BodyHandle body, Vec3 position, Quat rotation);
  BodyHandle ColliderBody(ColliderHandle collider) const;

  void SetColliderPose(ColliderHandle collider, Vec3 position, Quat rotation);
  void SetColliderScale(ColliderHandle collider, Vec3 scale);
  // Pose and scale at once; the same frame again does nothing.
  void SetColliderFrame(ColliderHandle collider, Vec3 position, Quat rotation, Vec3 scale);
  // Shape and centre from desc; its flags, layer and user pointer stay.
  void SetColliderGeometry(ColliderHandle collider, const ColliderDesc& desc);
  void SetColliderEnabled(ColliderHandle collider, bool enabled);
  void SetColliderTrigger(ColliderHandle collider, bool trigger);
  void SetColliderLayer(ColliderHandle collider, int layer);
  void SetColliderUser(ColliderHandle collider, void* user);

  ColliderDesc Describe(ColliderHandle collider) const;
  bool IsColliderEnabled(ColliderHandle collider) const;
  bool IsTrigger(ColliderHandle collider) const;
  int ColliderLayer(ColliderHandle collider) const;
  void* ColliderUser(ColliderHandle collider) const;
  bool IsInTriggerGrid(ColliderHandle collider) const;
  // The shape's centre in the world.
  Vec3 ColliderCenter(ColliderHandle collider) const;

  // --- queries ---------------------------------------------------------------------------------
  // The first collider the ray enters; a ray that starts inside a collider does not hit it.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask = kAllLayers,
                                    bool hitTriggers = true) const;
  // Every enabled collider on mask whose shape overlaps the sphere, appended to out.
  void OverlapSphere(Vec3 center, float radius, LayerMask mask, bool hitTriggers,
                     std::vector<ColliderHandle>& out) const;
  std::vector<ColliderHandle> OverlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                            bool hitTriggers = true) const;
  bool CheckSphere(Vec3 center, float radius, LayerMask mask = kAllLayers, bool hitTriggers = true) const;

  // --- counts, for tests and benchmarks -----------------------------------------------------------
  std::size_t BodyCount() const;
  std::size_t ColliderCount() const;
  std::size_t GridEntryCount() const;
  std::size_t BulletObjectCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics
