// The physics queries and settings for gameplay code, over the current engine's world:
// raycasts, sphere overlaps and checks by layer mask, gravity and which layers collide.
#pragma once
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

using physics::kAllLayers;
using physics::LayerBit;
using physics::LayerMask;

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

class Physics {
 public:
  static Vec3 gravity();
  static void SetGravity(Vec3 gravity);

  // The first collider the ray enters within maxDistance; one it starts inside is not hit.
  static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction,
                                           float maxDistance = std::numeric_limits<float>::infinity(),
                                           LayerMask mask = kAllLayers, bool hitTriggers = true);
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                              bool hitTriggers = true);
  // Fills results (cleared first) and returns how many were found.
  static int OverlapSphereNonAlloc(Vec3 center, float radius, std::vector<Collider*>& results,
                                   LayerMask mask = kAllLayers, bool hitTriggers = true);
  static bool CheckSphere(Vec3 center, float radius, LayerMask mask = kAllLayers, bool hitTriggers = true);

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

// Names of the 32 layers. Layer 0 is "Default"; the others have the names given to them.
class Layers {
 public:
  // -1 for a name no layer has.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed layer or a number outside 0..31.
  static std::string LayerToName(int layer);
  // False (and an error logged) for a number outside 0..31 or a name another layer has.
  static bool SetName(int layer, std::string name);
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
