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
    EXPECT_FLOAT_EQ(app::AimPlanner::Miss(m, plan->stick, target), plan->miss);
  }
  EXPECT_FALSE(planner.Plan(m, {}));
}

TEST(AutoplayAimTest, TargetsComeFromTheLowerThird) {
  app::AimPlanner planner(9);
  std::vector<Vec3> standing;
  for (int i = 0; i < 30; ++i) standing.push_back({0, 0.1f * i, 0});
  for (int i = 0; i < 20; ++i) EXPECT_LE(planner.Plan(Slingshot(), standing)->target.y, 0.95f);
}

TEST(AutoplayAimTest, AttemptLines) {
  app::AttemptResult r{3, true, 5, 0.9312f, 42};
  EXPECT_EQ(r.Line(), "level 3 won shots 5 destroyed 0.931 coins 42");
  r.won = false;
  EXPECT_EQ(r.Line(), "level 3 failed shots 5 destroyed 0.931 coins 42");
}
