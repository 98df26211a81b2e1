// Raycasts and sphere overlaps by layer mask, with and without triggers, over the grid and Bullet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

using namespace engine;
using namespace engine::physics;

namespace {

// Each collider of the fixture gets a layer of its own, so a one-bit mask singles out one of them.
constexpr int kVoxelLayer = 9;
constexpr int kSceneryLayer = 2;
constexpr int kBallLayer = 8;

// A voxel at z 3, a solid wall at z 5 (front face at 4.5) and a ball body at (3, 0, 0).
class Queries : public ::testing::TestWithParam<bool> {
 protected:
  // Static because it runs in the initializer of `world`, before SetUp; gtest has already set the
  // parameter by then.
  static PhysicsSettings Settings() {
    PhysicsSettings s;
    s.triggerGrid = GetParam();
    return s;
  }
  void SetUp() override {
    ColliderDesc v;
    v.radius = 0.1f;
    v.trigger = true;
    v.layer = kVoxelLayer;
    voxel = world.CreateCollider(v, {0, 0, 3});
    ColliderDesc w;
    w.shape = ColliderShape::Box;
    w.layer = kSceneryLayer;
    wall = world.CreateCollider(w, {0, 0, 5});
    BodyDesc b;
    b.position = {3, 0, 0};
    b.useGravity = false;
    BodyHandle body = world.CreateBody(b);
    ColliderDesc s;
    s.radius = 0.5f;
    s.layer = kBallLayer;
    // The local pose is left at the origin, so the ball's centre is the body's position and its
    // near side along x is 3 - 0.5 = 2.5.
    ball = world.CreateCollider(s, {}, {}, Vec3::One(), body);
  }
  PhysicsWorld world{Settings()};
  ColliderHandle voxel, wall, ball;
};

// Handles are looked up by value, because the order in which an overlap lists its results is not
// part of what these tests check.
bool Has(const std::vector<ColliderHandle>& v, ColliderHandle c) { return std::find(v.begin(), v.end(), c) != v.end(); }

}  // namespace

// Every test of the fixture runs twice, with the voxel in the grid (true) and as a Bullet object
// (false), and must give the same answers both times.
INSTANTIATE_TEST_SUITE_P(Storage, Queries, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Grid" : "BulletObjects"; });

TEST_P(Queries, ARaycastReportsTheFirstHitWithPointNormalAndCollider) {
  // The direction has length 2 on purpose: the distance must still come back in world units, 3 -
  // 0.1 = 2.9, not in multiples of the direction.
  auto hit = world.Raycast({0, 0, 0}, {0, 0, 2}, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, voxel);
  EXPECT_NEAR(hit->distance, 2.9f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 2.9f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3f);

  // With triggers left out, the ray passes the voxel in front and reports the solid wall's face.
  auto solid = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, false);
  ASSERT_TRUE(solid.has_value());
  EXPECT_EQ(solid->collider, wall);
  EXPECT_NEAR(solid->distance, 4.5f, 1e-2f);
  EXPECT_NEAR(solid->normal.z, -1, 1e-3f);

  auto body = world.Raycast({0, 0, 0}, {1, 0, 0}, 100);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->collider, ball);
  EXPECT_NEAR(body->distance, 2.5f, 1e-2f);
}

TEST_P(Queries, ARaycastKeepsToItsMaskAndReach) {
  auto masked = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, ~LayerBit(kVoxelLayer));
  ASSERT_TRUE(masked.has_value());
  EXPECT_EQ(masked->collider, wall);
  // Nothing on the ball's layer lies along z, so the voxel and the wall must not leak through the
  // mask.
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, LayerBit(kBallLayer)).has_value());
  // A reach of 2.5 ends before the voxel's surface at 2.9.
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 2.5f).has_value());
  // An infinite reach is accepted as a valid length, while a zero direction on the next line gives
  // no hit.
  EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, INFINITY).has_value());
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 100).has_value());
  // From inside the voxel the ray goes on to the wall.
  auto fromInside = world.Raycast({0, 0, 3}, {0, 0, 1}, 100);
  ASSERT_TRUE(fromInside.has_value());
  EXPECT_EQ(fromInside->collider, wall);
}

TEST_P(Queries, ASphereOverlapFindsWhatItTouchesByMaskWithOrWithoutTriggers) {
  // A sphere at z 3.8 reaches the voxel (0.7 away, radii 0.75 + 0.1) and the wall's face at 4.5.
  auto all = world.OverlapSphere({0, 0, 3.8f}, 0.75f);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_TRUE(Has(all, voxel));
  EXPECT_TRUE(Has(all, wall));
  auto solids = world.OverlapSphere({0, 0, 3.8f}, 0.75f, kAllLayers, false);
  EXPECT_EQ(solids, std::vector<ColliderHandle>{wall});
  auto voxels = world.OverlapSphere({0, 0, 3.8f}, 0.75f, LayerBit(kVoxelLayer));
  EXPECT_EQ(voxels, std::vector<ColliderHandle>{voxel});
  // The voxel's surface is 0.7 away, so a radius of 0.5 falls short.
  EXPECT_TRUE(world.OverlapSphere({0, 0, 3.8f}, 0.5f, LayerBit(kVoxelLayer)).empty());
  // The centres are 0.6 apart and the radii add up to 0.7, so a collider on a body is found like a
  // static one.
  auto bodies = world.OverlapSphere({3.6f, 0, 0}, 0.2f);
  EXPECT_EQ(bodies, std::vector<ColliderHandle>{ball});

  EXPECT_TRUE(world.CheckSphere({0, 0, 3.05f}, 0.3f, LayerBit(kVoxelLayer)));
  EXPECT_FALSE(world.CheckSphere({0, 0, 3.05f}, 0.3f, LayerBit(kVoxelLayer), false));
  // No mask is given here: the voxel is 0.5 away and the radii reach only 0.3 + 0.1.
  EXPECT_FALSE(world.CheckSphere({0, 0, 2.5f}, 0.3f));
  // A negative radius finds nothing, even centred on the voxel.
  EXPECT_TRUE(world.OverlapSphere({0, 0, 3}, -1).empty());
}

TEST(PhysicsQueries, FiftyVoxelChecksAlongAPreviewStopAtTheFirstVoxel) {
  // The trajectory preview's walk: the first point whose 0.3 sphere touches a voxel ends the line.
  PhysicsWorld world;
  ColliderDesc v;
  v.radius = 0.125f;
  v.trigger = true;
  v.layer = kVoxelLayer;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) world.CreateCollider(v, {x * 0.25f - 1.125f, y * 0.25f, 6});
  const Vec3 origin{0, 1, 0}, velocity{0, 3, 10};
  int stopAt = -1;
  // The second condition ends the walk at the first touch, so `stopAt` keeps the earliest index;
  // -1 would mean that no point touched.
  for (int i = 0; i < 50 && stopAt < 0; ++i) {
    const float t = 0.02f * i;
    // The point comes from the closed formula, so the world is never stepped and no integration
    // drift enters the result.
    const Vec3 p = origin + velocity * t + world.Gravity() * (0.5f * t * t);
    if (world.CheckSphere(p, 0.3f, LayerBit(kVoxelLayer))) stopAt = i;
  }
  // At i = 28 the point is about (0, 1.14, 5.6), 0.433 from the nearest centre and just outside
  // 0.425; at i = 29 it is about (0, 1.09, 5.8), only 0.25 away.
  EXPECT_EQ(stopAt, 29);  // t = 0.58 is the first point within 0.3 + 0.125 of a voxel centre
}
