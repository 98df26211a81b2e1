// The slingshot's arithmetic: projectile power and slowdowns, the hit cooldown, its life, the
// preview's points, the aim marker, the launch spread and the magazine.
#include <gtest/gtest.h>

#include "game/level/slingshot/Magazine.h"
#include "game/level/slingshot/ProjectileState.h"
#include "game/level/slingshot/TrajectoryMath.h"

using engine::Vec3;
using game::ProjectileState;

// Power grows in proportion to speed up to 15 and stays flat above it: half the speed, 7.5, gives
// half of 12, which is 6.
TEST(LevelSlingshotTest, PowerCountsFullyFromFifteenUnitsPerSecond) {
  ProjectileState p;
  p.Setup(12);
  EXPECT_FLOAT_EQ(p.Power(30), 12);
  EXPECT_FLOAT_EQ(p.Power(15), 12);
  EXPECT_FLOAT_EQ(p.Power(7.5f), 6);
  EXPECT_FLOAT_EQ(p.Power(0), 0);
}

TEST(LevelSlingshotTest, VoxelsSlowTheProjectileByWhatTheyKeep) {
  struct Case {
    float speed, remaining, kept;
  };
  // The share of speed kept matches 1 - remaining, held between 0.05 and 0.98. A voxel with 0.5
  // remaining leaves 20 * 0.5 = 10, and one with nothing remaining still takes 2%. The rows at
  // speeds 2 and 1 keep everything, whatever remains.
  for (Case c : {Case{20, 1, 0.05f}, Case{20, 0, 0.98f}, Case{20, 0.5f, 0.5f}, Case{2, 1, 1}, Case{1, 0, 1}}) {
    ProjectileState p;
    p.Setup(12);
    auto r = p.Collision({0, 0, c.speed}, c.remaining, {0, 0, -1});
    EXPECT_NEAR(r.velocity.z, c.speed * c.kept, 1e-5f) << c.speed << " " << c.remaining;
    // The push is the given direction scaled by what remains. It comes back apart from the slowed
    // velocity, so a caller has to add the two itself.
    EXPECT_EQ(r.impulse, (Vec3{0, 0, -c.remaining}));
  }
}

TEST(LevelSlingshotTest, HitEffectsKeepTheirCooldownAndCutThePower) {
  ProjectileState p;
  p.Setup(10);
  // Not yet flown: the cooldown has not run out.
  EXPECT_FALSE(p.Collision({0, 0, 20}, 0, {}).hit);
  // Only Advance moves the cooldown on; 0.02 s is enough for the first hit after Setup.
  p.Advance(0.02f);
  auto first = p.Collision({0, 0, 20}, 0, {});
  EXPECT_TRUE(first.hit);
  // Each accepted hit multiplies the stored power by 0.6: 10 becomes 6, then 3.6.
  EXPECT_FLOAT_EQ(p.RawPower(), 6);
  p.Advance(0.05f);
  EXPECT_FALSE(p.Collision({0, 0, 20}, 0, {}).hit);  // 0.05 s after the first
  p.Advance(0.06f);
  EXPECT_TRUE(p.Collision({0, 0, 20}, 0, {}).hit);
  EXPECT_FLOAT_EQ(p.RawPower(), 3.6f);
  // Too slow after the slowdown to hit hard: no effect, no cut.
  p.Advance(0.2f);
  // The 0.2 s step has already outlasted the cooldown, so it is the speed that refuses this hit.
  EXPECT_FALSE(p.Collision({0, 0, 3}, 0.9f, {}).hit);
  EXPECT_FLOAT_EQ(p.RawPower(), 3.6f);
}

TEST(LevelSlingshotTest, AProjectileEndsAfterTenSecondsOfFlight) {
  ProjectileState p;
  p.Setup(2);
  // Counts the steps that return false. 0.25 is exact in binary, so forty steps add up to exactly
  // 10 with no rounding to blur the limit.
  int frames = 0;
  while (!p.Advance(0.25f)) ++frames;
  EXPECT_EQ(frames, 40);  // at exactly 10 s it still flies; the 41st step passes it
  // A second Setup on the same object must clear the flown time, or a reused projectile would end
  // at once.
  p.Setup(2);
  EXPECT_FLOAT_EQ(p.Flown(), 0);
}

// The count is the first argument divided by the second, rounded to the nearest whole number. A
// tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
TEST(LevelSlingshotTest, PreviewPointCountRoundsHalvesToEven) {
  EXPECT_EQ(game::PreviewPointCount(25, 1), 25);
  EXPECT_EQ(game::PreviewPointCount(2.5f, 1), 2);
  EXPECT_EQ(game::PreviewPointCount(3.5f, 1), 4);
  EXPECT_EQ(game::PreviewPointCount(1.5f, 0.06f), 25);
  // A zero or negative step gives no points. Dividing by zero would give infinity, which has no
  // defined conversion to int.
  EXPECT_EQ(game::PreviewPointCount(1, 0), 0);
  EXPECT_EQ(game::PreviewPointCount(1, -0.1f), 0);
}

TEST(LevelSlingshotTest, PreviewPointsFollowTheBallisticPath) {
  Vec3 g{0, -9.81f, 0};
  EXPECT_EQ(game::PreviewPoint({1, 2, 3}, {0, 5, 10}, g, 0.1f, 0), (Vec3{1, 2, 3}));
  // Point 10 at a step of 0.1 is the position after 1 s: z is 10 * 1, and y is 5 * 1 less half of
  // 9.81, about 0.095.
  Vec3 p = game::PreviewPoint({0, 0, 0}, {0, 5, 10}, g, 0.1f, 10);
  EXPECT_NEAR(p.z, 10, 1e-5f);
  EXPECT_NEAR(p.y, 5 - 0.5f * 9.81f, 1e-5f);
}

TEST(LevelSlingshotTest, AimMarkerScaleAndSpread) {
  EXPECT_FLOAT_EQ(game::AimScale(0), 0.4f);
  EXPECT_NEAR(game::AimScale(15), 0.94f, 0.005f);
  Vec3 v{0, 4, 20};
  // Zero angles must return the velocity exactly, hence the strict comparison.
  EXPECT_EQ(game::Spread(v, 0, 0), v);
  // The angles are in degrees, pitch before yaw. A yaw of 90 turns +z to +x, and a pitch of -90
  // turns +z upwards.
  Vec3 yawed = game::Spread({0, 0, 20}, 0, 90);
  EXPECT_NEAR(yawed.x, 20, 1e-4f);
  Vec3 pitched = game::Spread({0, 0, 20}, -90, 0);
  EXPECT_NEAR(pitched.y, 20, 1e-4f);
  // Spread only rotates, so the launch speed must survive both angles together.
  EXPECT_NEAR(game::Spread(v, 15, -15).Length(), v.Length(), 1e-4f);
}

TEST(LevelSlingshotTest, PullVelocityAndPouchTarget) {
  game::PullSettings s;
  s.directionUp = {0, 0.3f, 0};
  Vec3 still = game::PullVelocity({0, 0, 1}, {}, s);
  // The upward part joins the direction before the scaling by 20, so 0.3 becomes 6 beside a
  // forward speed of 20.
  EXPECT_NEAR(still.z, 20, 1e-5f);
  EXPECT_NEAR(still.y, 6, 1e-5f);
  // A drag to the right aims left of forward, turned 31 degrees about the vertical.
  Vec3 right = game::PullVelocity({0, 0, 1}, {1, 0, 0}, s) - still;
  EXPECT_NEAR(right.x, -std::cos(31 * engine::kDeg2Rad), 1e-5f);
  EXPECT_NEAR(right.z, std::sin(31 * engine::kDeg2Rad), 1e-5f);
  EXPECT_EQ(game::PullTarget({1, 1, 1}, {}, s), (Vec3{1, 1, 1}));  // no velocity: the slingshot itself
  // The pouch is drawn against the velocity: a launch along +z puts it 2 units behind the
  // slingshot.
  Vec3 back = game::PullTarget({0, 1, 0}, {0, 0, 10}, s);
  EXPECT_EQ(back, (Vec3{0, 1, -2}));
}

// The magazine tracks shots left and projectiles in flight separately. Launched answers whether
// that was the last shot, Ended whether nothing is left to launch or land.
TEST(LevelSlingshotTest, MagazineEmptiesOnlyWhenTheLastProjectileEnds) {
  game::Magazine m;
  m.Reset(2);
  m.Spawned();
  EXPECT_FALSE(m.Launched());
  m.Spawned();
  EXPECT_TRUE(m.Launched());  // the last one: stop listening to the stick
  EXPECT_EQ(m.Ammo(), 0);
  EXPECT_FALSE(m.Ended());    // the other is still flying
  EXPECT_TRUE(m.Ended());
  // One Ended too many must not report an empty magazine while projectiles still count as alive.
  EXPECT_FALSE(m.Ended() && m.Alive() > 0);
}

#include "game/level/EulerRotation.h"

TEST(LevelSlingshotTest, TheQuickSineAndCosineMatchTheLibrarys) {
  // Three full turns each way exercise the reduction to a single turn, negative angles included.
  // ASSERT stops at the first bad angle instead of printing thousands.
  for (float deg = -1080.0f; deg <= 1080.0f; deg += 0.37f) {
    float s = 0, c = 0;
    game::SinCosDegrees(deg, s, c);
    const float rad = deg * engine::kDeg2Rad;
    ASSERT_NEAR(s, std::sin(rad), 2e-6f) << deg;
    ASSERT_NEAR(c, std::cos(rad), 2e-6f) << deg;
  }
  // These angles sit on the axes and diagonals, where a slip in sign or quadrant would show, so
  // the tolerance is tighter.
  for (float deg : {-90.0f, -45.0f, 0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 270.0f, 360.0f}) {
    float s = 0, c = 0;
    game::SinCosDegrees(deg, s, c);
    EXPECT_NEAR(s, std::sin(deg * engine::kDeg2Rad), 1e-6f) << deg;
    EXPECT_NEAR(c, std::cos(deg * engine::kDeg2Rad), 1e-6f) << deg;
  }
}

TEST(LevelSlingshotTest, ThePoseMatricesAreTheEnginesTRS) {
  const Vec3 s{0.2f, 0.2f, 0.3f};
  const Vec3 t[4] = {{1, 2, 3}, {-4, 0.5f, 2}, {0, 0, 0}, {7, -1, 0.25f}};
  // Each row fills one call of the four-wide function. The rows include a pitch of 90, negative
  // angles and angles beyond a full turn.
  const Vec3 angles[][4] = {
      {{40, 120, 300}, {0, 0, 0}, {90, 0, 0}, {0, 90, 0}},
      {{0, 0, 90}, {50, 200, 310}, {-30, 75, 359}, {720.5f, -400, 185}},
  };
  for (const auto& e : angles) {
    engine::Mat4 four[4];
    game::PoseMatrices4(t, e, s, four);
    for (int k = 0; k < 4; ++k) {
      const engine::Mat4 want = engine::Mat4::TRS(t[k], engine::Quat::Euler(e[k]), s);
      const engine::Mat4 one = game::PoseMatrix(t[k], e[k], s);
      for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(four[k].m[i], want.m[i], 2e-6f) << e[k].x << " " << e[k].y << " " << e[k].z << " at " << i;
        // The single and four-wide versions must agree bit for bit, while the engine's matrix is
        // matched only within a tolerance. A pose thus doesn't depend on which of the two built
        // it.
        EXPECT_EQ(one.m[i], four[k].m[i]) << i;
      }
    }
  }
}
