// A collider on a scene object: its shape follows the object's transform (position, rotation
// and lossy scale), it is on the object's layer, and it is on while the component is enabled on
// an active object. It belongs to the nearest Rigidbody on the object or above it, else it is
// static. A static sphere made a trigger lives in the world's trigger grid.
//
// Trigger enters reach the components of both objects (and of each side's Rigidbody object) as
// OnTriggerEnter, disabled components included, so a handler may switch one back on.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Rigidbody;
namespace physics {
class PhysicsSystem;
}

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);
  Rigidbody* attachedRigidbody() const;
  physics::ColliderHandle handle() const { return handle_; }
  // An object's layer has no change notice: it is read when the collider is made, enabled or
  // moved, and whenever this is called.
  void RefreshLayer();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;

 protected:
  virtual void FillShape(physics::ColliderDesc& desc) const = 0;
  // Derived setters call this after changing the shape.
  void GeometryChanged();

 private:
  friend class Rigidbody;
  friend class physics::PhysicsSystem;
  physics::ColliderDesc Desc() const;
  void AttachTo(Rigidbody* body);
  void SyncFromTransform();
  // The collider's frame in the world, or relative to body when it has one.
  void FrameFor(const Rigidbody* body, Vec3& position, Quat& rotation, Vec3& scale) const;

  physics::ColliderHandle handle_;
  Vec3 center_{};
  bool trigger_ = false;
};

class SphereCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius) {
    radius_ = radius;
    GeometryChanged();
  }

 protected:
  void FillShape(physics::ColliderDesc& d) const override {
    d.shape = physics::ColliderShape::Sphere;
    d.radius = radius_;
  }

 private:
  float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
 public:
  Vec3 size() const { return size_; }
  void SetSize(Vec3 size) {
    size_ = size;
    GeometryChanged();
  }

 protected:
  void FillShape(physics::ColliderDesc& d) const override {
    d.shape = physics::ColliderShape::Box;
    d.size = size_;
  }

 private:
  Vec3 size_{1, 1, 1};
};

// A round shape upright along the object's y axis: a cylinder or a capsule.
class UprightCollider : public Collider {
 public:
  float radius() const { return radius_; }
  float height() const { return height_; }
  void SetRadius(float radius) {
    radius_ = radius;
    GeometryChanged();
  }
  void SetHeight(float height) {
    height_ = height;
    GeometryChanged();
  }

 protected:
  explicit UprightCollider(physics::ColliderShape shape) : shape_(shape) {}
  void FillShape(physics::ColliderDesc& d) const override {
    d.shape = shape_;
    d.radius = radius_;
    d.height = height_;
  }

 private:
  physics::ColliderShape shape_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

class CylinderCollider final : public UprightCollider {
 public:
  CylinderCollider() : UprightCollider(physics::ColliderShape::Cylinder) {}
};

// Its height includes both caps.
class CapsuleCollider final : public UprightCollider {
 public:
  CapsuleCollider() : UprightCollider(physics::ColliderShape::Capsule) {}
};

}  // namespace engine
