// Bodies and colliders: motion, kinematic switching, leaving and rejoining the world, storage.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;
using namespace engine::physics;

namespace {

// Makes a body with one solid sphere centred on it, with gravity and mass left at their defaults.
// The collider's handle is handed out only when the caller passes a place for it.
BodyHandle SphereBody(PhysicsWorld& world, Vec3 at, float radius = 0.25f, ColliderHandle* collider = nullptr) {
  BodyDesc b;
  b.position = at;
  BodyHandle body = world.CreateBody(b);
  ColliderDesc d;
  d.radius = radius;
  ColliderHandle c = world.CreateCollider(d, {}, {}, Vec3::One(), body);
  if (collider) *collider = c;
  return body;
}

void Steps(PhysicsWorld& world, int n) {
  for (int i = 0; i < n; ++i) world.Step();
}

}  // namespace

TEST(PhysicsWorld, ALaunchedBodyFollowsTheBallisticPathWithinTheIntegratorsDrift) {
  PhysicsWorld world;
  EXPECT_FLOAT_EQ(world.FixedStep(), 0.02f);
  EXPECT_EQ(world.Gravity(), Vec3(0, -9.81f, 0));
  BodyHandle ball = SphereBody(world, {0, 10, 0});
  const Vec3 v0{3, 8, -2};
  world.AddForce(ball, v0, ForceMode::VelocityChange);
  // Fifty steps of 0.02 s make the one second used in the formula below.
  Steps(world, 50);
  const float t = 1.0f;
  const Vec3 exact = Vec3(0, 10, 0) + v0 * t + Vec3(0, -9.81f, 0) * (0.5f * t * t);
  // Changing the velocity once a step puts the height off by half of g x t x dt, 0.5 x 9.81 x 1 x
  // 0.02 = 0.098, which the bound of 0.11 just allows. The velocity itself has no such drift and
  // is checked tightly.
  EXPECT_LT(Vec3::Distance(world.BodyPosition(ball), exact), 0.11f);
  EXPECT_NEAR(world.LinearVelocity(ball).y, 8 - 9.81f, 1e-3f);
}

TEST(PhysicsWorld, GravityCanBeSwitchedOffPerBody) {
  PhysicsWorld world;
  BodyHandle ball = SphereBody(world, {0, 0, 0});
  world.SetUseGravity(ball, false);
  EXPECT_FALSE(world.UsesGravity(ball));
  world.SetLinearVelocity(ball, {1, 0, 0});
  Steps(world, 50);
  // A full unit after one second also shows that no damping slows the body.
  EXPECT_NEAR(world.BodyPosition(ball).x, 1, 1e-4f);
  EXPECT_NEAR(world.BodyPosition(ball).y, 0, 1e-6f);
  world.SetUseGravity(ball, true);
  Steps(world, 1);
  EXPECT_LT(world.LinearVelocity(ball).y, 0);
}

TEST(PhysicsWorld, ImpulsesDependOnMassAndVelocityChangesDoNot) {
  PhysicsWorld world;
  BodyHandle ball = SphereBody(world, {0, 0, 0});
  world.SetUseGravity(ball, false);
  world.SetMass(ball, 2);
  EXPECT_FLOAT_EQ(world.Mass(ball), 2);
  world.AddForce(ball, {4, 0, 0}, ForceMode::Impulse);
  // An impulse is divided by the mass, 4 / 2 = 2, and shows at once without a step. The velocity
  // change that follows adds its full 4, giving 6.
  EXPECT_NEAR(world.LinearVelocity(ball).x, 2, 1e-5f);
  world.AddForce(ball, {4, 0, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(world.LinearVelocity(ball).x, 6, 1e-5f);
  // Unlike the two modes above, a force takes effect only through a step: 100 / 2 x 0.02 = 1.
  // Gravity is off, so nothing else changes y.
  world.AddForce(ball, {0, 100, 0}, ForceMode::Force);  // 100 N on 2 kg over one 0.02 s step
  Steps(world, 1);
  EXPECT_NEAR(world.LinearVelocity(ball).y, 1, 1e-4f);
  world.SetAngularVelocity(ball, {0, 3, 0});
  EXPECT_NEAR(world.AngularVelocity(ball).y, 3, 1e-5f);
}

TEST(PhysicsWorld, AKinematicBodyMovesOnlyByItsPoseAndLaunchesFromRest) {
  PhysicsWorld world;
  BodyHandle ball = SphereBody(world, {0, 2, 0});
  world.SetKinematic(ball, true);
  EXPECT_TRUE(world.IsKinematic(ball));
  world.AddForce(ball, {0, 50, 0}, ForceMode::VelocityChange);  // no effect on a kinematic body
  Steps(world, 10);
  EXPECT_EQ(world.BodyPosition(ball), Vec3(0, 2, 0));
  // Setting the pose places the body at once; the step after it checks that the simulation leaves
  // it there.
  world.SetBodyPose(ball, {1, 2, 3}, Quat::Euler(0, 90, 0));
  Steps(world, 1);
  EXPECT_EQ(world.BodyPosition(ball), Vec3(1, 2, 3));
  EXPECT_LT(Quat::Angle(world.BodyRotation(ball), Quat::Euler(0, 90, 0)), 0.01f);
  // A swept move leaves a velocity behind; switching to dynamic starts from rest all the same.
  world.MoveKinematic(ball, {2, 2, 3}, {});
  Steps(world, 1);
  EXPECT_NEAR(world.BodyPosition(ball).x, 2, 1e-5f);
  // The velocity is the one that covers the move in one step: 1 unit / 0.02 s = 50.
  EXPECT_NEAR(world.LinearVelocity(ball).x, 50, 1e-2f);
  world.SetKinematic(ball, false);
  EXPECT_EQ(world.LinearVelocity(ball), Vec3::Zero());
  // With the leftover 50 along x cleared, the launch velocity is exactly what is added here.
  world.AddForce(ball, {0, 0, 20}, ForceMode::VelocityChange);
  EXPECT_EQ(world.LinearVelocity(ball), Vec3(0, 0, 20));
  Steps(world, 1);
  EXPECT_NEAR(world.BodyPosition(ball).z, 3 + 20 * 0.02f, 1e-4f);
}

TEST(PhysicsWorld, ABodyLeavesTheWorldAndComesBackWithZeroVelocities) {
  PhysicsWorld world;
  ColliderHandle collider;
  BodyHandle ball = SphereBody(world, {0, 5, 0}, 0.25f, &collider);
  world.SetLinearVelocity(ball, {3, 4, 5});
  world.SetAngularVelocity(ball, {1, 2, 3});
  // Out of the world the body keeps its pose but neither falls nor answers queries: the ray below
  // would otherwise meet it at 4.75.
  world.SetBodyActive(ball, false);
  EXPECT_FALSE(world.IsBodyActive(ball));
  Steps(world, 10);
  EXPECT_EQ(world.BodyPosition(ball), Vec3(0, 5, 0));
  EXPECT_TRUE(world.OverlapSphere({0, 5, 0}, 0.1f).empty());
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 1, 0}, 10).has_value());
  world.SetBodyActive(ball, true);
  // Checked before the next step, since gravity would already have changed the velocity by then.
  EXPECT_EQ(world.LinearVelocity(ball), Vec3::Zero());
  EXPECT_EQ(world.AngularVelocity(ball), Vec3::Zero());
  auto found = world.OverlapSphere({0, 5, 0}, 0.1f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], collider);
  Steps(world, 1);
  EXPECT_LT(world.LinearVelocity(ball).y, 0);  // gravity again, from rest
}

TEST(PhysicsWorld, ASolidBallComesToRestOnAStaticFloorAndPassesThroughTriggers) {
  PhysicsWorld world;
  std::vector<TriggerEnter> enters;
  world.SetTriggerHandler([&](const TriggerEnter& e) { enters.push_back(e); });
  ColliderDesc floor;
  floor.shape = ColliderShape::Box;
  floor.size = {10, 1, 10};
  world.CreateCollider(floor, {0, -0.5f, 0});
  ColliderDesc cloud = floor;
  cloud.trigger = true;
  // The trigger fills the heights 1.5 to 2.5, between the ball's start at 4 and the floor. The
  // ball at rest reaches only up to 1, so it has left the trigger and should have entered it once.
  ColliderHandle trigger = world.CreateCollider(cloud, {0, 2, 0});
  BodyHandle ball = SphereBody(world, {0, 4, 0}, 0.5f);
  Steps(world, 200);
  // The floor's top is at 0, so the centre of a ball of radius 0.5 rests at 0.5.
  EXPECT_NEAR(world.BodyPosition(ball).y, 0.5f, 0.05f);
  EXPECT_LT(world.LinearVelocity(ball).Length(), 0.05f);
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_EQ(enters[0].trigger, trigger);
}

TEST(PhysicsWorld, AFastSolidBallDoesNotFallThroughAThinFloor) {
  PhysicsWorld world;
  ColliderDesc floor;
  floor.shape = ColliderShape::Box;
  floor.size = {10, 0.1f, 10};
  world.CreateCollider(floor, {0, -0.05f, 0});
  BodyHandle ball = SphereBody(world, {0, 3, 0}, 0.2f);
  // One step is thirty times the floor's thickness of 0.1, so checking only the end positions
  // could miss the floor altogether.
  world.SetLinearVelocity(ball, {0, -150, 0});  // 3 units a step
  Steps(world, 30);
  EXPECT_GT(world.BodyPosition(ball).y, 0.0f);
}

TEST(PhysicsWorld, StaticSphereTriggersLiveInTheGridAndEverythingElseInBullet) {
  PhysicsWorld world;
  ColliderDesc sphere;
  sphere.trigger = true;
  // Scale 0.5 turns the described radius of 0.5 into a sphere of 0.25 in the world.
  ColliderHandle voxel = world.CreateCollider(sphere, {1, 2, 3}, {}, {0.5f, 0.5f, 0.5f});
  EXPECT_TRUE(world.IsInTriggerGrid(voxel));
  EXPECT_EQ(world.BulletObjectCount(), 0u);
  EXPECT_EQ(world.ColliderCenter(voxel), Vec3(1, 2, 3));

  ColliderDesc box = sphere;
  box.shape = ColliderShape::Box;
  // Either difference is enough to keep a trigger out of the grid: a box shape here, a body to
  // follow two lines below.
  EXPECT_FALSE(world.IsInTriggerGrid(world.CreateCollider(box, {})));
  BodyHandle body = world.CreateBody({});
  EXPECT_FALSE(world.IsInTriggerGrid(world.CreateCollider(sphere, {}, {}, Vec3::One(), body)));

  // Becoming solid moves it out of the grid and back, under the same handle, shape unchanged.
  world.SetColliderTrigger(voxel, false);
  EXPECT_FALSE(world.IsInTriggerGrid(voxel));
  EXPECT_EQ(world.ColliderCenter(voxel), Vec3(1, 2, 3));
  // The sphere's edge is at x = 1.25, so this query finds it only if the solid version kept its
  // place and scaled size.
  auto solidHit = world.OverlapSphere({1.2f, 2, 3}, 0.1f);
  ASSERT_EQ(solidHit.size(), 1u);
  EXPECT_EQ(solidHit[0], voxel);
  world.SetColliderTrigger(voxel, true);
  EXPECT_TRUE(world.IsInTriggerGrid(voxel));
  EXPECT_TRUE(world.IsValid(voxel));
  // The description gives the radius as it was asked for, 0.5, not the scaled 0.25. Storing the
  // scaled one would shrink the sphere again on each trip.
  EXPECT_FLOAT_EQ(world.Describe(voxel).radius, 0.5f);
  // A larger scale grows the sphere: 0.5 x 2.
  world.SetColliderScale(voxel, {2, 1, 1});
  // The sphere now reaches x = 2; at the old scale its edge was at 1.25 and this small query would
  // find nothing.
  EXPECT_EQ(world.OverlapSphere({1.95f, 2, 3}, 0.01f).size(), 1u);

  PhysicsSettings perObject;
  perObject.triggerGrid = false;
  PhysicsWorld plain(perObject);
  // The same kind of sphere stays out of the grid when the setting is off.
  EXPECT_FALSE(plain.IsInTriggerGrid(plain.CreateCollider(sphere, {})));
}

TEST(PhysicsWorld, AnOffsetGridSphereKeepsItsOffsetThroughMovesAndATripOutOfTheGrid) {
  PhysicsWorld world;
  ColliderDesc sphere;
  sphere.trigger = true;
  sphere.center = {1, 0, 0};
  sphere.radius = 0.25f;
  // Turned a quarter about y, so the offset points along -z: the sphere sits at (5, 0, -1).
  const Quat quarter = Quat::Euler({0, 90, 0});
  ColliderHandle c = world.CreateCollider(sphere, {5, 0, 0}, quarter, Vec3::One());
  ASSERT_TRUE(world.IsInTriggerGrid(c));
  EXPECT_EQ(world.OverlapSphere({5, 0, -1}, 0.05f).size(), 1u);
  EXPECT_TRUE(world.OverlapSphere({5, 0, 0}, 0.05f).empty());
  // The description keeps the offset in the collider's own frame, while the queries above see it
  // turned.
  EXPECT_EQ(world.Describe(c).center, Vec3(1, 0, 0));

  // With no turn the offset points along +x again, so the sphere sits at (1, 3, 0).
  world.SetColliderPose(c, {0, 3, 0}, Quat::Identity());
  EXPECT_EQ(world.OverlapSphere({1, 3, 0}, 0.05f).size(), 1u);
  // The trip to solid and back has to rebuild the grid entry from the local offset and the pose.
  // Taking the world centre as the new offset would move the sphere or change the description
  // checked below.
  world.SetColliderTrigger(c, false);
  world.SetColliderTrigger(c, true);
  ASSERT_TRUE(world.IsInTriggerGrid(c));
  EXPECT_EQ(world.OverlapSphere({1, 3, 0}, 0.05f).size(), 1u);
  EXPECT_EQ(world.Describe(c).center, Vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(world.Describe(c).radius, 0.25f);

  // Turned again, it keeps the turn through another trip out of the grid and back.
  world.SetColliderPose(c, {0, 3, 0}, quarter);
  world.SetColliderTrigger(c, false);
  world.SetColliderTrigger(c, true);
  EXPECT_EQ(world.OverlapSphere({0, 3, -1}, 0.05f).size(), 1u);
  // This is where the sphere would be if the trip had lost the rotation.
  EXPECT_TRUE(world.OverlapSphere({1, 3, 0}, 0.05f).empty());
}

TEST(PhysicsWorld, DestroyingABodyLeavesItsCollidersAsStaticOnesWhereTheyWere) {
  PhysicsWorld world;
  BodyDesc bd;
  bd.position = {1, 0, 0};
  bd.rotation = Quat::Euler(0, 90, 0);
  BodyHandle body = world.CreateBody(bd);
  ColliderDesc d;
  d.radius = 0.2f;
  ColliderHandle c = world.CreateCollider(d, {0, 0, 1}, {}, Vec3::One(), body);
  const Vec3 before = world.ColliderCenter(c);
  EXPECT_NEAR(before.x, 2, 1e-5f);  // the body's yaw turns its forward offset to +x
  // The collider outlives its body: it is detached and keeps the world position that the body's
  // pose had given it.
  world.DestroyBody(body);
  EXPECT_FALSE(world.IsValid(body));
  EXPECT_TRUE(world.IsValid(c));
  EXPECT_TRUE(world.ColliderBody(c).IsNull());
  EXPECT_LT(Vec3::Distance(world.ColliderCenter(c), before), 1e-5f);
  // Stale handles do nothing and read as defaults.
  world.SetLinearVelocity(body, {1, 1, 1});
  EXPECT_EQ(world.LinearVelocity(body), Vec3::Zero());
  world.DestroyCollider(c);
  EXPECT_FALSE(world.IsValid(c));
  // Enabling through a dead handle must not bring the collider back, which the count of 0
  // confirms.
  world.SetColliderEnabled(c, true);
  EXPECT_EQ(world.ColliderCount(), 0u);
  // A reused slot does not answer to the old handle.
  BodyHandle next = world.CreateBody({});
  // The new body takes the same slot, so the index alone cannot tell the two handles apart; the
  // old one must still be invalid.
  EXPECT_EQ(next.index, body.index);
  EXPECT_FALSE(world.IsValid(body));
}

TEST(PhysicsWorld, NonFiniteInputIsRefusedWithAnError) {
  auto sink = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(sink);
  PhysicsWorld world;
  BodyHandle ball = SphereBody(world, {0, 0, 0});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  world.SetLinearVelocity(ball, {1, 0, 0});
  world.SetLinearVelocity(ball, {nan, 0, 0});
  world.SetBodyPose(ball, {0, nan, 0}, {});
  world.AddForce(ball, {0, 0, INFINITY});
  // Each refused call leaves the last good value in place. No step has run yet, so gravity has not
  // touched the velocity either.
  EXPECT_EQ(world.LinearVelocity(ball), Vec3(1, 0, 0));
  EXPECT_EQ(world.BodyPosition(ball), Vec3::Zero());
  ColliderDesc d;
  d.radius = nan;
  EXPECT_TRUE(world.CreateCollider(d, {}).IsNull());
  // A finite value is refused too when it makes no sense as a mass; the default of 1 stays.
  world.SetMass(ball, -1);
  EXPECT_FLOAT_EQ(world.Mass(ball), 1);
  EXPECT_FALSE(world.Raycast({nan, 0, 0}, {1, 0, 0}, 10).has_value());
  // One error for each refused call: velocity, pose, force, collider, mass and raycast.
  EXPECT_GE(sink->Count(LogLevel::Error), 6u);
  // A bad value that slipped into the body would spread through its position once the world steps.
  Steps(world, 2);
  EXPECT_TRUE(std::isfinite(world.BodyPosition(ball).x));
}

TEST(PhysicsWorld, AStepFromInsideAHandlerIsRefused) {
  auto sink = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(sink);
  PhysicsWorld world;
  ColliderDesc voxel;
  voxel.trigger = true;
  world.CreateCollider(voxel, {});
  // The ball starts inside the voxel, so the first step is sure to call the handler.
  SphereBody(world, {0, 0, 0});
  int calls = 0;
  world.SetTriggerHandler([&](const TriggerEnter&) {
    ++calls;
    world.Step();
  });
  world.Step();
  // Exactly one call: the inner step returned without simulating, so it raised no enter of its own
  // and did not recurse.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(sink->Contains(LogLevel::Error, "inside another step"));
}
