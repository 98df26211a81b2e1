/*
 * Forwards gameplay queries and settings to the world held by the current engine's PhysicsSystem,
 * and turns the collider handles that come back into Collider components through the user pointer
 * kept with each one. Layer names stand apart from that: they sit in a table in the run's state,
 * behind a mutex, and the calls into the world pass only layer numbers and masks.
 */
#include "engine/physics/Physics.h"

#include <array>
#include <mutex>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using physics::PhysicsSystem;

namespace {
// The cast is unchecked, so a pointer stored with a collider must be a Collider*; null stays null.
Collider* ColliderOf(const physics::PhysicsWorld& world, physics::ColliderHandle h) {
  return static_cast<Collider*>(world.ColliderUser(h));
}
}  // namespace

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

Vec3 Physics::gravity() { return PhysicsSystem::Get().World().Gravity(); }
void Physics::SetGravity(Vec3 gravity) { PhysicsSystem::Get().World().SetGravity(gravity); }

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                           bool hitTriggers) {
  physics::PhysicsWorld& world = PhysicsSystem::Get().World();
  auto hit = world.Raycast(origin, direction, maxDistance, mask, hitTriggers);
  if (!hit) return std::nullopt;
  // Only the nearest hit is looked up: if it has no component the result is empty and nothing
  // behind it is tried.
  Collider* c = ColliderOf(world, hit->collider);
  if (!c) return std::nullopt;  // a collider of the world's own users, not a component
  return RaycastHit{c, hit->point, hit->normal, hit->distance};
}

int Physics::OverlapSphereNonAlloc(Vec3 center, float radius, std::vector<Collider*>& results, LayerMask mask,
                                   bool hitTriggers) {
  results.clear();
  physics::PhysicsWorld& world = PhysicsSystem::Get().World();
  // Keeps its capacity between calls on a thread, so repeated queries need not allocate. It has to
  // be cleared first because the world's OverlapSphere appends.
  thread_local std::vector<physics::ColliderHandle> found;
  found.clear();
  world.OverlapSphere(center, radius, mask, hitTriggers, found);
  for (physics::ColliderHandle h : found)
    if (Collider* c = ColliderOf(world, h)) results.push_back(c);
  return static_cast<int>(results.size());
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, LayerMask mask, bool hitTriggers) {
  std::vector<Collider*> out;
  OverlapSphereNonAlloc(center, radius, out, mask, hitTriggers);
  return out;
}

// No handle is resolved here, so colliders without a component count too, though OverlapSphere
// leaves them out.
bool Physics::CheckSphere(Vec3 center, float radius, LayerMask mask, bool hitTriggers) {
  return PhysicsSystem::Get().World().CheckSphere(center, radius, mask, hitTriggers);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  PhysicsSystem::Get().World().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return !PhysicsSystem::Get().World().LayersCollide(layerA, layerB);
}

// --- layer names --------------------------------------------------------------------------------

namespace {
// The run's layer names: a fresh engine knows only "Default".
struct LayerNames {
  std::mutex mutex;
  // Only element 0 gets a name; the rest start as empty strings, which is what marks a layer as
  // unnamed.
  std::array<std::string, physics::kLayerCount> names{"Default"};
};
LayerNames& Names() { return RunState<LayerNames>(); }
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this test an empty name would match the first of
  // them.
  if (name.empty()) return -1;
  LayerNames& n = Names();
  std::lock_guard lock(n.mutex);
  for (int i = 0; i < physics::kLayerCount; ++i)
    if (n.names[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= physics::kLayerCount) return {};
  LayerNames& n = Names();
  std::lock_guard lock(n.mutex);
  // The copy is made while the lock is held; a reference would outlive it.
  return n.names[layer];
}

bool Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= physics::kLayerCount) {
    Log::Error("Layers: there is no layer " + std::to_string(layer));
    return false;
  }
  LayerNames& n = Names();
  std::lock_guard lock(n.mutex);
  // The layer itself is skipped, so giving it the name it already has succeeds. An empty name
  // clashes with nothing, so several layers can be unnamed.
  for (int i = 0; i < physics::kLayerCount; ++i)
    if (i != layer && !name.empty() && n.names[i] == name) {
      Log::Error("Layers: the name \"" + name + "\" is layer " + std::to_string(i) + "'s already");
      return false;
    }
  n.names[layer] = std::move(name);
  return true;
}

// Unknown names add nothing: on a fresh table {"Default", "Water"} gives just layer 0's bit. The
// lock is taken once per name, not for the whole list.
LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask = 0;
  for (std::string_view name : names)
    if (int layer = NameToLayer(name); layer >= 0) mask |= LayerBit(layer);
  return mask;
}

}  // namespace engine
