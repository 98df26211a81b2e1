// The destruction model's algorithms on small hand-built models: progress and the win, coins,
// pushes through dependents, the break walk's order, debris flight and burst feedback.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "game/level/VoxelDestruction.h"

using engine::Vec3;
using game::DependencyGraph;
using game::VoxelDestruction;
using game::VoxelIndex;

namespace {

// Each draw lands at the same share of its range: 0.5 gives the middle (a turn of 0 degrees).
class FixedRandom : public engine::IRandom {
 public:
  explicit FixedRandom(float share) : share_(share) {}
  int Range(int min, int max) override { return max > min ? min + static_cast<int>((max - min - 1) * share_) : min; }
  float Range(float min, float max) override { return min + (max - min) * share_; }
  float Value() override { return share_; }

 private:
  float share_;
};

struct Recorder : game::IDestructionView {
  std::vector<VoxelIndex> broken, finished;
  std::vector<Vec3> coins, explosions, debris;
  int medium = 0, big = 0, posed = 0;
  void VoxelPosed(VoxelIndex) override { ++posed; }
  void VoxelBroken(VoxelIndex v) override { broken.push_back(v); }
  void VoxelFinished(VoxelIndex v) override { finished.push_back(v); }
  void ExplosionEffect(Vec3 p) override { explosions.push_back(p); }
  void DebrisEffect(Vec3 p) override { debris.push_back(p); }
  void MediumHit() override { ++medium; }
  void BigHit() override { ++big; }
  void SpawnCoin(Vec3 p) override { coins.push_back(p); }
};

DependencyGraph Lists(const std::vector<std::vector<VoxelIndex>>& lists) {
  DependencyGraph g;
  g.first.assign(1, 0);
  for (const auto& l : lists) {
    g.dependents.insert(g.dependents.end(), l.begin(), l.end());
    g.first.push_back(static_cast<std::uint32_t>(g.dependents.size()));
  }
  return g;
}

// n voxels in a row along x, 0.2 apart, standing on the podium, with the given dependencies.
struct Model {
  Recorder view;
  VoxelDestruction d{&view};
  explicit Model(size_t n, DependencyGraph g = {}, float health = 1, game::VoxelModelScene scene = {}) {
    std::vector<Vec3> p;
    for (size_t i = 0; i < n; ++i) p.push_back({0.2f * static_cast<float>(i) - 2.0f, 0.1f, 0});
    if (g.VoxelCount() != n) g = Lists(std::vector<std::vector<VoxelIndex>>(n));
    d.Load(std::move(p), std::vector<float>(n, health), std::move(g), {scene, 0.2f});
    d.Setup();
  }
};

class LevelDestructionTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scopedLog{log};
  engine::ScopedRandom random{std::make_shared<FixedRandom>(0.5f)};
};

}  // namespace

TEST_F(LevelDestructionTest, The91stOf100WinsWithProgressAbove1) {
  Model m(100);
  std::vector<float> progress;
  int wins = 0;
  auto a = m.d.OnProgressDestroyObjectEvent.Connect([&](float p) { progress.push_back(p); });
  auto b = m.d.OnFullDestroyModelEvent.Connect([&] { ++wins; });
  for (VoxelIndex v = 0; v < 90; ++v) m.d.Destruct(v, Vec3::Up(), 1);
  ASSERT_EQ(progress.size(), 90u);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(wins, 0);
  EXPECT_FALSE(m.d.FullDestroy());
  m.d.Destruct(90, Vec3::Up(), 1);
  EXPECT_EQ(wins, 1);
  EXPECT_NEAR(progress.back(), 0.91f / 0.9f, 1e-5f);
  EXPECT_NEAR(progress.back(), 1.011f, 1e-3f);
  // After the win a broken voxel stays put: no count, no flight, no event.
  m.d.Destruct(95, Vec3::Up(), 1);
  EXPECT_TRUE(m.d.Destroyed(95));
  EXPECT_FALSE(m.d.Flying(95));
  EXPECT_EQ(m.d.TotalDestroyed(), 91);
  EXPECT_EQ(progress.size(), 91u);
  EXPECT_EQ(wins, 1);
}

TEST_F(LevelDestructionTest, EveryThirdVoxelQueuesACoinAndThreeTakeOffPerFrame) {
  Model m(100);
  m.d.Destruct(0, Vec3::Up(), 1);
  m.d.Destruct(1, Vec3::Up(), 1);
  EXPECT_EQ(m.d.QueuedCoins(), 0u);
  m.d.Destruct(2, Vec3::Up(), 1);
  ASSERT_EQ(m.d.QueuedCoins(), 1u);
  EXPECT_TRUE(m.view.coins.empty());
  Vec3 third = m.d.Position(2);
  m.d.Update(1.0f / 60);
  ASSERT_EQ(m.view.coins.size(), 1u);
  EXPECT_EQ(m.view.coins[0], third);  // where the third voxel broke
  for (VoxelIndex v = 3; v < 15; ++v) m.d.Destruct(v, Vec3::Up(), 1);  // four more
  EXPECT_EQ(m.d.QueuedCoins(), 4u);
  m.d.Update(1.0f / 60);
  EXPECT_EQ(m.view.coins.size(), 4u);
  EXPECT_EQ(m.d.QueuedCoins(), 1u);
  m.d.Update(1.0f / 60);
  EXPECT_EQ(m.view.coins.size(), 5u);
}

TEST_F(LevelDestructionTest, CoinsStillQueuedAtTheWinOrAfterTheLevelEndsAreDropped) {
  Model m(10);  // the win comes at the 10th (1.0 > 0.9)
  for (VoxelIndex v = 0; v < 9; ++v) m.d.Destruct(v, Vec3::Up(), 1);
  EXPECT_EQ(m.d.QueuedCoins(), 3u);
  m.d.Destruct(9, Vec3::Up(), 1);
  EXPECT_TRUE(m.d.FullDestroy());
  EXPECT_EQ(m.d.QueuedCoins(), 0u);
  m.d.Update(1.0f / 60);
  EXPECT_TRUE(m.view.coins.empty());

  Model failed(100);
  for (VoxelIndex v = 0; v < 6; ++v) failed.d.Destruct(v, Vec3::Up(), 1);
  failed.d.StopCoins();  // the level failed
  for (VoxelIndex v = 6; v < 9; ++v) failed.d.Destruct(v, Vec3::Up(), 1);
  EXPECT_EQ(failed.d.QueuedCoins(), 0u);
  failed.d.Update(1.0f / 60);
  EXPECT_TRUE(failed.view.coins.empty());
}

TEST_F(LevelDestructionTest, PushHalvesThroughTheDependentsUntilItFades) {
  // A chain: voxel i carries voxel i + 1.
  std::vector<std::vector<VoxelIndex>> lists(10);
  for (VoxelIndex i = 0; i + 1 < 10; ++i) lists[i] = {i + 1};
  Model m(10, Lists(lists), 100);
  std::vector<Vec3> before;
  for (VoxelIndex i = 0; i < 10; ++i) before.push_back(m.d.Position(i));
  m.d.Push(0, Vec3::Forward(), 12, 1.0f / 60);
  const float expected[] = {0.6f, 0.3f, 0.15f, 0.075f, 0.0375f, 0.01875f, 0, 0, 0, 0};
  for (VoxelIndex i = 0; i < 10; ++i)
    EXPECT_NEAR(m.d.Position(i).z - before[i].z, expected[i], 1e-6f) << "level " << i;
  // Each moved voxel turned toward its target by at most 20 degrees per second.
  EXPECT_NEAR(m.d.Euler(0).Length(), 20.0f / 60, 1e-4f);
  EXPECT_EQ(m.d.Euler(6), Vec3{});
  EXPECT_EQ(m.view.posed, 6);
}

TEST_F(LevelDestructionTest, PushesThroughCyclesStopAndBreakVoxelsWithoutHealth) {
  // Two voxels resting on each other: the push fades all the same.
  Model cycle(2, Lists({{1}, {0}}), 100);
  cycle.d.Push(0, Vec3::Forward(), 12, 0.02f);
  EXPECT_NEAR(cycle.d.Position(0).z, 0.6f + 0.15f + 0.0375f, 1e-5f);
  EXPECT_NEAR(cycle.d.Position(1).z, 0.3f + 0.075f + 0.01875f, 1e-5f);

  // A voxel without health breaks when a push reaches it; a zero direction breaks it upward, not NaN.
  Model zero(3, Lists({{1}, {2}, {}}), 0);
  auto touch = zero.d.TakeHit(0, zero.d.Position(0), 0);
  ASSERT_TRUE(touch.has_value());
  EXPECT_FLOAT_EQ(touch->remaining, 0);
  zero.d.PushFrom(0, zero.d.Position(0), 0, 0.02f);
  EXPECT_EQ(zero.view.broken, (std::vector<VoxelIndex>{0, 1, 2}));
  for (VoxelIndex v = 0; v < 3; ++v) {
    Vec3 f = zero.d.LaunchVelocity(v);
    EXPECT_FALSE(std::isnan(f.x) || std::isnan(f.y) || std::isnan(f.z));
  }
  EXPECT_FALSE(zero.d.TakeHit(0, {}, 5).has_value());  // a destroyed voxel is not touched again
}

TEST_F(LevelDestructionTest, TakeHitClampsHealthAndReportsTheRemainingShare) {
  Model m(1, {}, 4);
  auto t = m.d.TakeHit(0, {1, 0.1f, 0}, 1);
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->remaining, 0.75f);
  EXPECT_EQ(t->awayFromVoxel, (Vec3{1 - m.d.Position(0).x, 0, 0}));
  t = m.d.TakeHit(0, {}, 10);
  EXPECT_FLOAT_EQ(t->remaining, 0);
  EXPECT_FLOAT_EQ(m.d.CurrentHealth(0), 0);
  t = m.d.TakeHit(0, {}, -100);  // never above full health
  EXPECT_FLOAT_EQ(m.d.CurrentHealth(0), 4);
}

TEST_F(LevelDestructionTest, TheBreakWalkIsDepthFirstInListOrderOnADiamond) {
  //   0 carries 1 and 2; both carry 3; 3 carries 4.
  Model m(5, Lists({{1, 2}, {3}, {3}, {4}, {}}));
  m.d.Destruct(0, Vec3::Up(), 1);
  EXPECT_EQ(m.view.broken, (std::vector<VoxelIndex>{0, 1, 3, 4, 2}));
  // Forces fall by 5 % per level: 3 breaks with 0.95^2 of the force, along 1 -> 3.
  float impulse = m.d.Impulse(3);
  EXPECT_NEAR(m.d.LaunchVelocity(3).Length(), impulse * 0.95f * 0.95f * std::sqrt(1 + 0.16f), 1e-4f);
  EXPECT_NEAR(m.d.LaunchVelocity(3).x, impulse * 0.9025f, 1e-4f);  // the unit vector 1 -> 3 is +x
  EXPECT_NEAR(m.d.LaunchVelocity(3).y, impulse * 0.9025f * 0.4f, 1e-4f);  // y clamped up to 0.4
}

TEST_F(LevelDestructionTest, AHundredThousandVoxelChainBreaksWithoutDeepRecursion) {
  const VoxelIndex n = 100000;
  std::vector<std::vector<VoxelIndex>> lists(n);
  for (VoxelIndex i = 0; i + 1 < n; ++i) lists[i] = {i + 1};
  Model m(n, Lists(lists));
  m.d.Destruct(0, Vec3::Up(), 1);
  ASSERT_EQ(m.view.broken.size(), static_cast<size_t>(n));
  EXPECT_EQ(m.view.broken.front(), 0u);
  EXPECT_EQ(m.view.broken[n / 2], n / 2);
  EXPECT_EQ(m.view.broken.back(), n - 1);
  EXPECT_TRUE(m.d.FullDestroy());
  // A push on a fresh chain of healthy voxels fades after six levels, however long the chain.
  Model healthy(n, Lists(lists), 100);
  healthy.d.Push(0, Vec3::Forward(), 12, 0.02f);
  EXPECT_EQ(healthy.view.posed, 6);
}

TEST_F(LevelDestructionTest, SetupDrawsLifetimeImpulseAndTargetPerVoxel) {
  {
    engine::ScopedRandom low{std::make_shared<FixedRandom>(0.0f)};
    Model m(2);
    EXPECT_FLOAT_EQ(m.d.Lifetime(1), 0.54f);
    EXPECT_FLOAT_EQ(m.d.Impulse(1), 2.7f);
    EXPECT_EQ(m.d.TargetRotate(1), (Vec3{50, 50, 50}));
  }
  engine::ScopedRandom high{std::make_shared<FixedRandom>(1.0f)};
  Model m(1);
  EXPECT_FLOAT_EQ(m.d.Lifetime(0), 1.7f);  // 0.6 + 1.1, not 0.6 x 1.1
  EXPECT_FLOAT_EQ(m.d.Impulse(0), 4.1f);
  EXPECT_EQ(m.d.TargetRotate(0), (Vec3{360, 360, 360}));
}

TEST_F(LevelDestructionTest, DebrisBouncesThreeTimesOnThePodiumThenRestsAndVanishes) {
  Model m(1);
  m.d.Destruct(0, Vec3::Up(), 1);
  const float dt = 1.0f / 60;
  int frames = 0;
  while (m.d.Rebounds(0) < 3 && frames < 2000) m.d.Update(dt), ++frames;
  EXPECT_EQ(m.d.Rebounds(0), 3);
  EXPECT_FALSE(m.d.Resting(0));
  while (!m.d.Resting(0) && frames < 4000) m.d.Update(dt), ++frames;
  ASSERT_TRUE(m.d.Resting(0));
  Vec3 rest = m.d.Position(0);
  EXPECT_LT(rest.y, 0.2f);
  EXPECT_EQ(m.d.Rebounds(0), 3);
  while (m.d.Flying(0) && frames < 6000) {
    m.d.Update(dt), ++frames;
    EXPECT_EQ(m.d.Position(0), rest);  // resting debris does not move
  }
  EXPECT_TRUE(m.d.Hidden(0));
  EXPECT_EQ(m.view.finished, (std::vector<VoxelIndex>{0}));
}

TEST_F(LevelDestructionTest, DebrisBeyondThePodiumsEdgeNeverBouncesAndFallsThrough) {
  Recorder view;
  VoxelDestruction d{&view};
  d.Load({{4.8f, 0.1f, 0}, {0, 0.1f, 4.79f}}, {1, 1}, Lists({{}, {}}), {{}, 0.2f});
  d.Setup();
  d.Destruct(0, Vec3::Up(), 1);
  d.Destruct(1, Vec3::Up(), 1);
  float lowest = 1;
  for (int f = 0; f < 600 && d.Flying(0); ++f) {
    d.Update(1.0f / 60);
    lowest = std::min(lowest, d.Position(0).y);
  }
  EXPECT_EQ(d.Rebounds(0), 0);
  EXPECT_FALSE(d.Resting(0));
  EXPECT_LT(lowest, -1.0f);  // fell below the podium's top
  EXPECT_TRUE(d.Hidden(0));
  EXPECT_GT(d.Rebounds(1), 0);  // just inside the edge it bounces
}

TEST_F(LevelDestructionTest, EffectsEveryTenthBreakAndEverySecondFinishedDebris) {
  Model m(100);
  for (VoxelIndex v = 0; v < 25; ++v) m.d.Destruct(v, Vec3::Up(), 1);
  ASSERT_EQ(m.view.explosions.size(), 2u);
  EXPECT_EQ(m.view.explosions[0], m.d.Position(9));
  for (int f = 0; f < 1000 && m.d.FlyingCount() > 0; ++f) m.d.Update(1.0f / 60);
  EXPECT_EQ(m.view.finished.size(), 25u);
  EXPECT_EQ(m.view.debris.size(), 12u);
}

TEST_F(LevelDestructionTest, BurstSoundsAt20_21_90And91) {
  struct Case {
    int burst;
    int medium, big;
  };
  for (Case c : {Case{20, 0, 0}, Case{21, 1, 0}, Case{89, 1, 0}, Case{90, 0, 0}, Case{91, 0, 1}}) {
    Model m(1000);
    for (int v = 0; v < c.burst; ++v) m.d.Destruct(static_cast<VoxelIndex>(v), Vec3::Up(), 1);
    EXPECT_EQ(m.d.BurstCount(), c.burst);
    m.d.Update(0.05f);  // within the burst's pause
    m.d.Update(0.06f);  // past it: the burst ended
    EXPECT_EQ(m.view.medium, c.medium) << c.burst;
    EXPECT_EQ(m.view.big, c.big) << c.burst;
    EXPECT_EQ(m.d.BurstCount(), 0) << c.burst;
  }
  // A long burst praises once per 91 voxels while it lasts.
  Model m(1000);
  for (int v = 0; v < 91; ++v) m.d.Destruct(static_cast<VoxelIndex>(v), Vec3::Up(), 1);
  m.d.Update(0.01f);
  for (int v = 91; v < 182; ++v) m.d.Destruct(static_cast<VoxelIndex>(v), Vec3::Up(), 1);
  m.d.Update(0.01f);
  EXPECT_EQ(m.view.big, 2);
}

TEST_F(LevelDestructionTest, AWinFractionOutsideTheOpenIntervalIsReportedAndClamped) {
  game::VoxelModelScene scene;
  scene.percentToWin = 1.0f;
  Model m(10, {}, 1, scene);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "win fraction 1 is outside (0, 1)"));
  EXPECT_FLOAT_EQ(m.d.Settings().scene.percentToWin, 0.99f);
  for (VoxelIndex v = 0; v < 10; ++v) m.d.Destruct(v, Vec3::Up(), 1);
  EXPECT_TRUE(m.d.FullDestroy());  // winnable, not stuck below an unreachable share

  Model empty(0);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "voxels count - 0 !!!"));
  empty.d.Update(0.02f);
}

TEST_F(LevelDestructionTest, AModelAtRestCostsNothingPerFrame) {
  Model m(1000);
  m.d.Update(0.02f);
  EXPECT_EQ(m.view.posed, 0);
  EXPECT_EQ(m.d.FlyingCount(), 0u);
  EXPECT_GT(m.d.HotBytes(), 0u);
  EXPECT_LT(m.d.HotBytes() / 1000, 128u);
}
