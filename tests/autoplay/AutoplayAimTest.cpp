#include <gtest/gtest.h>

#include "autoplay/AimPlanner.h"
#include "autoplay/AutoplayBot.h"

using engine::Vec3;

namespace {
autoplay::AimModel Slingshot() {
  autoplay::AimModel m;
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
  autoplay::AimPlanner planner(3);
  const autoplay::AimModel m = Slingshot();
  for (Vec3 target : {Vec3{0, 1, 0}, Vec3{0.6f, 0.4f, 0.5f}, Vec3{-0.3f, 1.2f, 0.2f}}) {
    auto plan = planner.Plan(m, {autoplay::AimTarget{target, 1}});
    ASSERT_TRUE(plan);
    EXPECT_LT(plan->miss, 0.25f) << target.x << " " << target.y;
    EXPECT_LE(plan->drag.Length(), m.limitPixels + 1e-3f);
    EXPECT_FLOAT_EQ(autoplay::AimPlanner::Miss(m, plan->stick, target), plan->miss);
  }
  EXPECT_FALSE(planner.Plan(m, {}));
}

namespace {
// A wall facing the slingshot, one voxel deep, each voxel bringing down one (itself).
std::vector<autoplay::AimTarget> Wall() {
  std::vector<autoplay::AimTarget> wall;
  for (int x = -10; x <= 10; ++x)
    for (int y = 0; y < 10; ++y) wall.push_back({Vec3{0.1f * x, 0.1f * y, 0}, 1});
  return wall;
}
autoplay::AimTarget& At(std::vector<autoplay::AimTarget>& wall, int x, int y) {
  return wall[static_cast<size_t>((x + 10) * 10 + y)];
}
}  // namespace

TEST(AutoplayAimTest, TargetsAreWhereStrayShotsStillBringDownTheMost) {
  autoplay::AimModel m = Slingshot();
  m.cell = 0.1f;
  m.spreadDegrees = 0.5f;  // a square of about one cell either way
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> heavy;  // cells whose break brings down 50
    Vec3 expected;
  };
  const Case cases[] = {
      {"one keystone", {{-7, 2}}, {-0.7f, 0.2f, 0}},
      // Three heavy cells side by side beat a lone one: a stray shot still finds one of them.
      {"a heavy row beats a lone cell", {{6, 1}, {-3, 5}, {-4, 5}, {-5, 5}}, {-0.4f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    std::vector<autoplay::AimTarget> wall = Wall();
    for (auto [x, y] : c.heavy) At(wall, x, y).yield = 50;
    autoplay::AimPlanner planner(4);
    auto plan = planner.Plan(m, wall);
    ASSERT_TRUE(plan) << c.what;
    EXPECT_NEAR((plan->target - c.expected).Length(), 0, 1e-4f) << c.what;
  }
}

TEST(AutoplayAimTest, ShieldedAndFruitlessPlacesAreNotAimedAt) {
  autoplay::AimModel m = Slingshot();
  m.cell = 0.1f;
  std::vector<autoplay::AimTarget> wall = Wall();
  At(wall, 5, 5).yield = 20;
  // Behind the wall, where the slingshot cannot reach it, a voxel worth far more.
  wall.push_back({Vec3{-0.5f, 0.5f, 0.3f}, 500});
  autoplay::AimPlanner planner(2);
  EXPECT_NEAR((planner.Plan(m, wall)->target - Vec3{0.5f, 0.5f, 0}).Length(), 0, 1e-4f);
  // The shot there brought nothing down: the next goes elsewhere, until the level is new.
  planner.Fruitless({0.5f, 0.5f, 0});
  EXPECT_GT((planner.Plan(m, wall)->target - Vec3{0.5f, 0.5f, 0}).Length(), 0.2f);
  planner.Forget();
  EXPECT_NEAR((planner.Plan(m, wall)->target - Vec3{0.5f, 0.5f, 0}).Length(), 0, 1e-4f);
}

TEST(AutoplayAimTest, AttemptLines) {
  autoplay::AttemptResult r{3, true, 5, 0.9312f, 42};
  EXPECT_EQ(r.Line(), "level 3 won shots 5 destroyed 0.931 coins 42");
  r.won = false;
  EXPECT_EQ(r.Line(), "level 3 failed shots 5 destroyed 0.931 coins 42");
}
