/*
 * Checks the autoplay bot's aiming without running the game: a fixed slingshot model goes into
 * AimPlanner, and the returned plan is judged by its miss, its drag length and its target. Each
 * planner is built with a fixed number, and the line printed for an attempt is checked apart from
 * the planning.
 */
#include <gtest/gtest.h>

#include "app/autoplay/AimPlanner.h"
#include "app/autoplay/AutoplayBot.h"

using engine::Vec3;

namespace {
app::AimModel Slingshot() {
  app::AimModel m;
  m.origin = {0, 1, -8};
  m.forward = {0, 0, 1};
  m.pull.directionUp = {0, 0.25f, 0};
  m.pull.strengthShoot = 12;
  m.sensitivity = 0.03f;  // the level's stick: 250 pixels give the widest aim
  m.limitPixels = 250;
  return m;
}
}  // namespace

TEST(AutoplayAimTest, ThePlannedDragFliesThroughTheTarget) {
  app::AimPlanner planner(3);
  const app::AimModel m = Slingshot();
  for (Vec3 target : {Vec3{0, 1, 0}, Vec3{0.6f, 0.4f, 0.5f}, Vec3{-0.3f, 1.2f, 0.2f}}) {
    auto plan = planner.Plan(m, {target});
    ASSERT_TRUE(plan);
    EXPECT_LT(plan->miss, 0.25f) << target.x << " " << target.y;
    EXPECT_LE(plan->drag.Length(), m.limitPixels + 1e-3f);
    // The reported miss must be what Miss computes from the planned stick, so the two can't drift
    // apart.
    EXPECT_FLOAT_EQ(app::AimPlanner::Miss(m, plan->stick, target), plan->miss);
  }
  // With no stones left there is nothing to aim at, and the plan is empty.
  EXPECT_FALSE(planner.Plan(m, {}));
}

TEST(AutoplayAimTest, TargetsAreWhereStrayShotsStillFindTheMostStone) {
  app::AimPlanner planner(9);
  std::vector<Vec3> standing;
  for (int i = 0; i < 30; ++i) standing.push_back({0, 0.1f * i, 0});
  // A dense block at the bottom left and a thin column at the right.
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) standing.push_back({-1.0f + 0.1f * x, 0.1f * y, 0});
  app::AimModel sharp = Slingshot();
  // The stones are 8 units from the origin, and 8 x tan 2° is about 0.28. A box that size holds
  // some 3 stones of the column but about 9 of the block.
  sharp.spreadDegrees = 2;  // a box of about 0.3: the dense block wins
  // Repeated on one planner, so the choice has to hold for each plan and not just the first.
  for (int i = 0; i < 20; ++i) {
    Vec3 t = planner.Plan(sharp, standing)->target;
    EXPECT_LE(t.y, 0.5f);
    EXPECT_LT(t.x, -0.5f);
  }
}

TEST(AutoplayAimTest, AttemptLines) {
  // The destroyed share is printed with three decimals: 0.9312 becomes 0.931.
  app::AttemptResult r{3, true, 5, 0.9312f, 42};
  EXPECT_EQ(r.Line(), "level 3 won shots 5 destroyed 0.931 coins 42");
  r.won = false;
  EXPECT_EQ(r.Line(), "level 3 failed shots 5 destroyed 0.931 coins 42");
}
