// A physics body on a scene object: the object's transform follows the body after each step,
// and moving the transform by hand places the body there (a teleport). Colliders on the object
// and its descendants (up to the next Rigidbody) move with it. The body leaves the world while
// the object is inactive and comes back with zero velocities.
#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

using physics::ForceMode;

namespace physics {
class PhysicsSystem;
}

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return desc_.mass; }
  void SetMass(float mass);
  // A kinematic body moves only by its pose; switching either way clears the velocities.
  bool isKinematic() const { return desc_.kinematic; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return desc_.useGravity; }
  void SetUseGravity(bool useGravity);
  float drag() const { return desc_.linearDamping; }
  float angularDrag() const { return desc_.angularDamping; }
  void SetDrag(float drag);
  void SetAngularDrag(float drag);

  Vec3 velocity() const;
  void SetVelocity(Vec3 velocity);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 velocity);
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

  // The body's pose (the transform's after each step).
  Vec3 position() const;
  Quat rotation() const;
  // A kinematic body gets there during the next step, sweeping its triggers on the way; a
  // dynamic one is placed there.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  physics::BodyHandle handle() const { return body_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics::PhysicsSystem;
  friend class Collider;
  void Move(const Vec3* position, const Quat* rotation);
  void SyncFromTransform();
  void WriteToTransform();

  physics::BodyDesc desc_;
  physics::BodyHandle body_;
  std::uint32_t writtenVersion_ = 0;
  Vec3 writtenPosition_;
  Quat writtenRotation_;
  bool hasMove_ = false;
  Vec3 movePosition_;
  Quat moveRotation_;
};

}  // namespace engine
