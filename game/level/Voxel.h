// One cube of a voxel model: a scene object with this component, a sphere trigger and a mesh
// renderer. Its state (health, pose, flight) is kept by its model, indexed by Index(), so a
// voxel object carries no more than that link.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "game/Tick.h"
#include "game/level/VoxelDestruction.h"

namespace engine {
class Collider;
class SphereCollider;
namespace render {
class MeshRenderer;
}
}  // namespace engine

namespace game {

class DestructibleObject;

class Voxel : public engine::Component, public ITick {
 public:
  // Its trigger on, and a renderer that casts no shadows and uses no probes or occlusion.
  void Setup();
  // A projectile entering the trigger damages, slows and pushes; anything else is ignored.
  void OnTriggerEnter(engine::Collider& other) override;
  void Push(engine::Vec3 direction, float power);
  void Destruct(engine::Vec3 direction, float force);
  // One frame of flight (the model ticks its flying voxels itself; this is the same step).
  void Tick() override;

  bool Destroyed() const;
  engine::render::MeshRenderer* Renderer() const;
  engine::SphereCollider* Collider() const;
  VoxelIndex Index() const { return index_; }
  DestructibleObject* Model() const;
  void Bind(DestructibleObject* model, VoxelIndex index);

 private:
  engine::Ref<DestructibleObject> model_;
  VoxelIndex index_ = 0;
};

}  // namespace game
