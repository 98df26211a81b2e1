/*
 * Links a scene object to its entry in the model's VoxelDestruction, where the health and motion
 * are kept. Bind supplies the model and index; until then, or once the model is gone, the calls do
 * nothing. A trigger entry is filtered by layer and by component, then takes health, informs the
 * projectile and pushes the voxel, in that order.
 */
#include "game/level/Voxel.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
// Collider.h needs Rigidbody complete for its Ref.
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/DestructibleObject.h"
#include "game/level/slingshot/Projectile.h"

namespace game {

DestructibleObject* Voxel::Model() const { return model_.Get(); }

void Voxel::Bind(DestructibleObject* model, VoxelIndex index) {
  model_ = model;
  index_ = index;
}

void Voxel::Setup() {
  if (engine::SphereCollider* c = Collider()) c->SetTrigger(true);
  if (engine::render::MeshRenderer* r = Renderer()) {
    r->shadowCastingMode = engine::render::ShadowCasting::Off;
    r->useLightProbes = false;
    r->allowOcclusionWhenDynamic = false;
  }
}

void Voxel::OnTriggerEnter(engine::Collider& other) {
  DestructibleObject* model = model_.Get();
  if (!model || Destroyed()) return;
  engine::GameObject* go = other.gameObject();
  if (!go || !engine::physics::MaskIncludes(model->_layerCollision, go->layer)) return;
  // Only projectiles belong on that layer; anything else there is not one and is ignored.
  Projectile* projectile = other.GetComponent<Projectile>();
  // The collider that entered may sit on a child, so the body it belongs to is searched as well.
  if (!projectile)
    if (engine::Rigidbody* body = other.attachedRigidbody()) projectile = body->GetComponent<Projectile>();
  if (!projectile) return;
  // Position and power are read before Collision is called, so the push below uses the values the
  // hit arrived with.
  const engine::Vec3 at = projectile->transform().position();
  const float power = projectile->Power();
  VoxelDestruction& d = model->Destruction();
  auto touch = d.TakeHit(index_, at, power);
  if (!touch) return;
  projectile->Collision(touch->remaining, touch->awayFromVoxel);
  d.PushFrom(index_, at, power, engine::Time::deltaTime());
}

void Voxel::Push(engine::Vec3 direction, float power) {
  // Push moves the voxel by direction times force, so the direction must have length 1: power 10
  // then moves it 0.5.
  if (DestructibleObject* model = model_.Get())
    model->Destruction().Push(index_, direction.Normalized(), power, engine::Time::deltaTime());
}

void Voxel::Destruct(engine::Vec3 direction, float force) {
  // Destruct does not check this itself, and breaking a voxel twice would count it twice toward
  // the win.
  if (DestructibleObject* model = model_.Get())
    if (!model->Destruction().Destroyed(index_)) model->Destruction().Destruct(index_, direction, force);
}

void Voxel::Tick() {
  if (DestructibleObject* model = model_.Get()) model->Destruction().TickVoxel(index_, engine::Time::deltaTime());
}

bool Voxel::Destroyed() const {
  DestructibleObject* model = model_.Get();
  return model && index_ < model->Destruction().Count() && model->Destruction().Destroyed(index_);
}

engine::render::MeshRenderer* Voxel::Renderer() const { return GetComponent<engine::render::MeshRenderer>(); }
engine::SphereCollider* Voxel::Collider() const { return GetComponent<engine::SphereCollider>(); }

}  // namespace game
