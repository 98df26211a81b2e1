// The contact rules the destruction relies on, for voxels kept in the trigger grid and for the
// same voxels kept as Bullet objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Log.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;
using namespace engine::physics;

namespace {

constexpr int kProjectileLayer = 8;
constexpr int kVoxelLayer = 9;

// Records each enter with the step it came in, and lets a test hang its own reaction on `onEnter`.
// The parameter picks the storage, so each rule is checked against both.
class TriggerRules : public ::testing::TestWithParam<bool> {
 protected:
  static PhysicsSettings Settings() {
    PhysicsSettings s;
    s.triggerGrid = GetParam();
    return s;
  }

  void SetUp() override {
    // The enter is recorded before the hook runs, so it counts even when the hook throws.
    world.SetTriggerHandler([this](const TriggerEnter& e) {
      enters.push_back(e);
      enterSteps.push_back(stepIndex);
      if (onEnter) onEnter(e);
    });
  }

  ColliderHandle Voxel(Vec3 at, float radius = 0.1f) {
    ColliderDesc d;
    d.radius = radius;
    d.trigger = true;
    d.layer = kVoxelLayer;
    return world.CreateCollider(d, at);
  }

  // Voxels are created in order of rising x, so the returned list is also the order in which a
  // body moving along +x should enter them. With spacing 0.25 and radius 0.1 they do not overlap
  // one another.
  std::vector<ColliderHandle> Row(int count, float startX, float spacing = 0.25f) {
    std::vector<ColliderHandle> out;
    for (int i = 0; i < count; ++i) out.push_back(Voxel({startX + spacing * i, 0, 0}));
    return out;
  }

  // Gravity is off so the ball flies straight along the row. With the default radii it touches a
  // voxel when their centres are 0.05 + 0.1 = 0.15 apart, the figure behind the contact positions
  // below.
  BodyHandle Ball(Vec3 at, Vec3 velocity, float radius = 0.05f) {
    BodyDesc b;
    b.position = at;
    b.useGravity = false;
    BodyHandle body = world.CreateBody(b);
    ColliderDesc d;
    d.radius = radius;
    d.layer = kProjectileLayer;
    ballCollider = world.CreateCollider(d, {}, {}, Vec3::One(), body);
    world.SetLinearVelocity(body, velocity);
    return body;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      world.Step();
      // Counted after the step, so enters raised during the first step carry index 0.
      ++stepIndex;
    }
  }

  std::vector<ColliderHandle> Entered() const {
    std::vector<ColliderHandle> out;
    for (const TriggerEnter& e : enters) out.push_back(e.trigger);
    return out;
  }

  PhysicsWorld world{Settings()};
  std::vector<TriggerEnter> enters;
  std::vector<int> enterSteps;
  // Empty unless a test sets it; the handler checks before calling.
  std::function<void(const TriggerEnter&)> onEnter;
  ColliderHandle ballCollider;
  int stepIndex = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Storage, TriggerRules, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Grid" : "BulletObjects"; });

TEST_P(TriggerRules, VoxelsAreStoredAsAsked) {
  ColliderHandle v = Voxel({0, 0, 0});
  // The stored place must follow the setting, otherwise the two runs of the suite would test the
  // same code path.
  EXPECT_EQ(world.IsInTriggerGrid(v), GetParam());
  EXPECT_EQ(world.GridEntryCount(), GetParam() ? 1u : 0u);
}

TEST_P(TriggerRules, ARowCrossedAtFortyUnitsPerSecondIsEnteredVoxelByVoxelInOrder) {
  std::vector<ColliderHandle> row = Row(20, 1.0f);
  Ball({0, 0, 0}, {40, 0, 0});
  Steps(10);  // 8 units: the whole row, three to four voxels per step
  EXPECT_EQ(Entered(), row);
  for (const TriggerEnter& e : enters) EXPECT_EQ(e.other, ballCollider);
}

TEST_P(TriggerRules, AFastBodyCannotTunnelThroughASmallTrigger) {
  ColliderHandle v = Voxel({2, 0, 0});
  BodyHandle ball = Ball({0, 0, 0}, {200, 0, 0});  // 4 units a step: no step ends near the voxel
  Steps(3);
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_EQ(enters[0].trigger, v);
  // Three steps of 4 units give exactly 12: a trigger reports the contact but does not slow the
  // body.
  EXPECT_NEAR(world.BodyPosition(ball).x, 12, 1e-3f);
}

TEST_P(TriggerRules, AVelocityWrittenByAHandlerIsSeenByTheNextHandlerInTheSameStep) {
  Row(12, 1.0f);
  BodyHandle ball = Ball({0, 0, 0}, {40, 0, 0});
  std::vector<float> speeds, contactX;
  // Reads the speed and position left by the previous handler, then halves the speed, so a stale
  // value would show up as a break in the halving.
  onEnter = [&](const TriggerEnter&) {
    speeds.push_back(world.LinearVelocity(ball).Length());
    contactX.push_back(world.BodyPosition(ball).x);
    world.SetLinearVelocity(ball, world.LinearVelocity(ball) * 0.5f);
  };
  Steps(5);
  // An ASSERT, because the lines below index into the lists.
  ASSERT_GE(speeds.size(), 3u);
  // The first step ends at 0.8, short of the first contact at 0.85. The rest of the second step,
  // even at half speed, covers about 0.375, more than the 0.25 to the next contact, so both fall
  // in the same step.
  EXPECT_EQ(enterSteps[0], enterSteps[1]);
  for (std::size_t i = 0; i + 1 < speeds.size(); ++i) EXPECT_NEAR(speeds[i + 1], speeds[i] * 0.5f, 1e-3f) << i;
  EXPECT_NEAR(speeds[0], 40, 1e-3f);
  // Each handler finds the body where it touches its voxel: one radius sum short of it.
  for (std::size_t i = 0; i < contactX.size(); ++i) EXPECT_NEAR(contactX[i], 1.0f + 0.25f * i - 0.15f, 2e-3f) << i;
}

TEST_P(TriggerRules, ABodyStoppedByAHandlerEntersNothingBeyondWhereItStopped) {
  std::vector<ColliderHandle> row = Row(10, 1.0f);
  BodyHandle ball = Ball({0, 0, 0}, {40, 0, 0});
  // The first contact zeroes the velocity, which must also cancel the rest of that step's path,
  // where further voxels lie.
  onEnter = [&](const TriggerEnter&) { world.SetLinearVelocity(ball, {}); };
  Steps(10);
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_EQ(enters[0].trigger, row[0]);
  EXPECT_NEAR(world.BodyPosition(ball).x, 0.85f, 0.01f);  // where its surface met the first voxel
}

TEST_P(TriggerRules, AnOverlapIsEnteredOnceNotEveryStepWhileInside) {
  ColliderHandle v = Voxel({0, 0, 0}, 0.2f);
  BodyHandle ball = Ball({0, 0, 0}, {});
  Steps(6);
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_EQ(enters[0].trigger, v);
  // Leaving ends the overlap; coming back is a new one.
  world.SetBodyPose(ball, {5, 0, 0}, {});
  Steps(2);
  world.SetBodyPose(ball, {0.1f, 0, 0}, {});
  Steps(3);
  EXPECT_EQ(enters.size(), 2u);
}

TEST_P(TriggerRules, AnEntryMovedByHandOntoARestingBodyIsEntered) {
  ColliderHandle v = Voxel({0, 0, 0});
  Ball({5, 5, 5}, {});
  Steps(2);
  EXPECT_TRUE(enters.empty());
  // The ball does not move, so no sweep of its own would find the voxel; the moved entry has to be
  // noticed by itself. The centres end 0.05 apart, within the 0.15 of the radii.
  world.SetColliderPose(v, {5, 5, 5.05f}, {});
  Steps(3);
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_EQ(enters[0].trigger, v);
  EXPECT_EQ(enters[0].other, ballCollider);
}

TEST_P(TriggerRules, ASwitchedOffEntryIsNeitherEnteredNorFound) {
  std::vector<ColliderHandle> row = Row(3, 1.0f);
  world.SetColliderEnabled(row[1], false);
  // The neighbours are 0.25 away, beyond 0.05 + 0.1, so only the switched-off voxel could answer
  // this query; the ray below likewise passes between them.
  EXPECT_TRUE(world.OverlapSphere({1.25f, 0, 0}, 0.05f).empty());
  auto hit = world.Raycast({1.25f, 5, 0}, {0, -1, 0}, 10);
  EXPECT_FALSE(hit.has_value());
  BodyHandle ball = Ball({0, 0, 0}, {40, 0, 0});
  Steps(4);
  EXPECT_EQ(Entered(), (std::vector<ColliderHandle>{row[0], row[2]}));
  // Switched back on while the body sits inside it: that is an enter.
  world.SetLinearVelocity(ball, {});
  world.SetBodyPose(ball, {1.25f, 0, 0}, {});
  Steps(1);
  EXPECT_EQ(enters.size(), 2u);
  world.SetColliderEnabled(row[1], true);
  Steps(2);
  ASSERT_EQ(enters.size(), 3u);
  EXPECT_EQ(enters[2].trigger, row[1]);
}

TEST_P(TriggerRules, AnEntrySwitchedOffByAHandlerMidStepIsNotEntered) {
  std::vector<ColliderHandle> row = Row(4, 1.0f);
  // Starting at 0.7, the first step reaches 1.5 and covers the contacts at 0.85, 1.10 and 1.35.
  // The voxel switched off at 0.85 therefore lies on the path already being processed in that
  // step, and must still be dropped.
  Ball({0.7f, 0, 0}, {40, 0, 0});
  onEnter = [&](const TriggerEnter& e) {
    if (e.trigger == row[0]) world.SetColliderEnabled(row[1], false);
  };
  Steps(2);
  EXPECT_EQ(Entered(), (std::vector<ColliderHandle>{row[0], row[2], row[3]}));
}

TEST_P(TriggerRules, TheLayerMatrixDecidesWhichLayersMeet) {
  Row(3, 1.0f);
  world.SetLayerCollision(kProjectileLayer, kVoxelLayer, false);
  BodyHandle ball = Ball({0, 0, 0}, {40, 0, 0});
  Steps(3);
  EXPECT_TRUE(enters.empty());
  world.SetLayerCollision(kProjectileLayer, kVoxelLayer, true);
  // The ball has already flown past the row, so it is put back at the start. Its velocity is not
  // set again: the second pass relies on the pose change keeping it.
  world.SetBodyPose(ball, {0, 0, 0}, {});
  Steps(3);
  EXPECT_EQ(enters.size(), 3u);
}

TEST_P(TriggerRules, ADeactivatedBodyEntersNothingAndEntersAgainWhenBack) {
  Voxel({0, 0, 0}, 0.2f);
  BodyHandle ball = Ball({0, 0, 0}, {});
  Steps(2);
  ASSERT_EQ(enters.size(), 1u);
  world.SetBodyActive(ball, false);
  Steps(3);
  EXPECT_EQ(enters.size(), 1u);
  // Leaving the world forgets the overlap, so coming back inside the same voxel is a second enter
  // although the ball never moved.
  world.SetBodyActive(ball, true);
  Steps(2);
  EXPECT_EQ(enters.size(), 2u);
}

TEST_P(TriggerRules, AKinematicMoveSweepsItsWayThroughTheRow) {
  std::vector<ColliderHandle> row = Row(5, 1.0f);
  BodyHandle ball = Ball({0, 0, 0}, {});
  world.SetKinematic(ball, true);
  // The target is reached during the next step, and the whole way from 0 to 3 counts as swept, not
  // just the end pose, which touches no voxel.
  world.MoveKinematic(ball, {3, 0, 0}, {});
  Steps(1);
  EXPECT_EQ(Entered(), row);
  EXPECT_NEAR(world.BodyPosition(ball).x, 3, 1e-5f);
}

TEST_P(TriggerRules, AThrowingHandlerIsLoggedAndTheStepGoesOn) {
  auto sink = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(sink);
  Row(3, 1.0f);
  Ball({0.7f, 0, 0}, {40, 0, 0});
  onEnter = [](const TriggerEnter&) { throw std::runtime_error("boom"); };
  Steps(1);
  // One step from 0.7 to 1.5 meets all three voxels, so an exception from the first handler must
  // not swallow the other two enters.
  EXPECT_EQ(enters.size(), 3u);
  EXPECT_EQ(sink->Count(LogLevel::Exception), 3u);
}

// --- Bullet-only contacts: triggers on bodies and solid scenery ----------------------------------

TEST(PhysicsTriggers, ATriggerOnABodyEntersStaticSolidsAndOtherBodies) {
  PhysicsWorld world;
  std::vector<TriggerEnter> enters;
  world.SetTriggerHandler([&](const TriggerEnter& e) { enters.push_back(e); });
  ColliderDesc box;
  box.shape = ColliderShape::Box;
  box.size = {0.2f, 2, 2};
  ColliderHandle wall = world.CreateCollider(box, {2, 0, 0});
  BodyDesc bd;
  bd.useGravity = false;
  BodyHandle sensorBody = world.CreateBody(bd);
  ColliderDesc sensor;
  sensor.radius = 0.1f;
  sensor.trigger = true;
  ColliderHandle sensorCollider = world.CreateCollider(sensor, {}, {}, Vec3::One(), sensorBody);
  world.SetLinearVelocity(sensorBody, {100, 0, 0});  // 2 units a step: it would skip the wall
  world.Step();
  // A second step carries the sensor on past the wall and must not report the same contact again.
  world.Step();
  ASSERT_EQ(enters.size(), 1u);
  // The collider flagged as a trigger is reported as `trigger` and the solid one as `other`, even
  // though here the trigger is the one that moves.
  EXPECT_EQ(enters[0].trigger, sensorCollider);
  EXPECT_EQ(enters[0].other, wall);
  // A kinematic body's trigger entered by a dynamic ball.
  bd.kinematic = true;
  // The descriptor is reused with gravity still off. At height 5 the gate is clear of the wall,
  // which reaches only up to 1.
  bd.position = {0, 5, 0};
  BodyHandle gate = world.CreateBody(bd);
  ColliderDesc gateShape;
  gateShape.radius = 0.5f;
  gateShape.trigger = true;
  ColliderHandle gateCollider = world.CreateCollider(gateShape, {}, {}, Vec3::One(), gate);
  bd.kinematic = false;
  bd.position = {-2, 5, 0};
  BodyHandle ball = world.CreateBody(bd);
  ColliderDesc ballShape;
  ballShape.radius = 0.1f;
  ColliderHandle ballCollider = world.CreateCollider(ballShape, {}, {}, Vec3::One(), ball);
  world.SetLinearVelocity(ball, {20, 0, 0});
  // At 0.4 units a step the ball touches the gate at x = -0.6 in the fourth step and ends near x =
  // 2, so the whole crossing must give a single enter.
  for (int i = 0; i < 10; ++i) world.Step();
  ASSERT_EQ(enters.size(), 2u);
  EXPECT_EQ(enters[1].trigger, gateCollider);
  EXPECT_EQ(enters[1].other, ballCollider);
}
