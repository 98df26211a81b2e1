// The small value types shared by the physics world and its users: handles, layers,
// collider and body descriptions, query results and trigger notices.
#pragma once
#include <cstdint>
#include <limits>

#include "engine/Math.h"

namespace engine::physics {

inline constexpr int kLayerCount = 32;
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

// A layer number selects bit (layer mod 32), so an out-of-range number still names a bit.
constexpr LayerMask LayerBit(int layer) { return 1u << (static_cast<unsigned>(layer) & 31u); }
constexpr bool MaskIncludes(LayerMask mask, int layer) { return (mask & LayerBit(layer)) != 0; }

namespace detail {
inline constexpr std::uint32_t kNoIndex = std::numeric_limits<std::uint32_t>::max();
}

// Weak handles: a slot index and the generation it was issued for, so a handle to a removed
// body or collider tests invalid instead of reaching whatever reused its slot.
struct BodyHandle {
  std::uint32_t index = detail::kNoIndex;
  std::uint32_t generation = 0;
  constexpr bool IsNull() const { return index == detail::kNoIndex; }
  constexpr bool operator==(const BodyHandle&) const = default;
};

struct ColliderHandle {
  std::uint32_t index = detail::kNoIndex;
  std::uint32_t generation = 0;
  constexpr bool IsNull() const { return index == detail::kNoIndex; }
  constexpr bool operator==(const ColliderHandle&) const = default;
};

enum class ColliderShape : std::uint8_t { Sphere, Box, Cylinder, Capsule };

// How AddForce reads its vector, per step: a force (mass-dependent, over one step), an
// acceleration, an instant impulse (mass-dependent) or an instant velocity change.
enum class ForceMode : std::uint8_t { Force, Acceleration, Impulse, VelocityChange };

// A collider's shape in its own frame; the frame's scale stretches it (a sphere by the largest
// scale component, a cylinder or capsule radius by the larger of x and z, its height by y).
struct ColliderDesc {
  ColliderShape shape = ColliderShape::Sphere;
  Vec3 center{};          // offset of the shape inside its frame
  float radius = 0.5f;    // sphere, cylinder, capsule
  Vec3 size{1, 1, 1};     // box edge lengths
  float height = 2.0f;    // cylinder and capsule, along the frame's y axis (a capsule's includes its caps)
  bool trigger = false;
  bool enabled = true;
  int layer = 0;
  void* user = nullptr;   // not owned; handed back with every collider the world reports
};

struct BodyDesc {
  float mass = 1.0f;
  bool kinematic = false;
  bool useGravity = true;
  Vec3 position{};
  Quat rotation{};
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
};

struct RaycastHit {
  ColliderHandle collider;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

// One trigger contact: `trigger` is the trigger side (when both are triggers, the one that was
// reached), `other` the collider that entered it.
struct TriggerEnter {
  ColliderHandle trigger;
  ColliderHandle other;
};

struct PhysicsSettings {
  float fixedStep = 0.02f;
  Vec3 gravity{0, -9.81f, 0};
  // Static sphere triggers live in the trigger grid; off, each is a Bullet object of its own
  // (kept for comparison in the benchmark).
  bool triggerGrid = true;
  float gridCellSize = 0.25f;
};

}  // namespace engine::physics
