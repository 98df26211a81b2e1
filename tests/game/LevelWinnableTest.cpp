// Each committed level can be won: shots from a slingshot in front of the podium, flown
// ballistically through the model with the projectile's and the voxels' own rules (health,
// slowdowns, hit cooldown, pushes, breaks through the dependencies), reach the win within the
// ammunition of the upgrades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <unordered_map>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "game/level/VoxelDestruction.h"
#include "game/level/VoxelModelFile.h"
#include "game/level/slingshot/ProjectileState.h"
#include "tools/LevelCommand.h"

using engine::Vec3;

namespace {

struct Upgrades {
  int ammo;
  float power;
  float size;  // projectile diameter = 0.2 x size
};

// The voxels by cell of their starting position, so a flight looks only near its path.
// Pushes move voxels a little; the lookup is widened by that much.
struct VoxelCells {
  static constexpr float kCell = 0.5f;
  std::unordered_map<std::uint64_t, std::vector<game::VoxelIndex>> cells;
  static std::uint64_t Key(int x, int y, int z) {
    return (static_cast<std::uint64_t>(x + 512) << 40) | (static_cast<std::uint64_t>(y + 512) << 20) |
           static_cast<std::uint64_t>(z + 512);
  }
  static int C(float v) { return static_cast<int>(std::floor(v / kCell)); }
  explicit VoxelCells(const game::VoxelDestruction& d) {
    for (game::VoxelIndex v = 0; v < d.Count(); ++v) {
      Vec3 p = d.Position(v);
      cells[Key(C(p.x), C(p.y), C(p.z))].push_back(v);
    }
  }
  template <typename Fn>
  void Near(Vec3 a, Vec3 b, float margin, Fn&& fn) const {
    Vec3 lo = Vec3::Min(a, b) - Vec3::One() * margin, hi = Vec3::Max(a, b) + Vec3::One() * margin;
    for (int x = C(lo.x); x <= C(hi.x); ++x)
      for (int y = C(lo.y); y <= C(hi.y); ++y)
        for (int z = C(lo.z); z <= C(hi.z); ++z)
          if (auto it = cells.find(Key(x, y, z)); it != cells.end())
            for (game::VoxelIndex v : it->second) fn(v);
  }
};

// Flies one projectile at `target` from `from` with launch speed `speed`, through the model.
void Shoot(game::VoxelDestruction& d, const VoxelCells& cells, float voxelSize, Vec3 from, Vec3 target, float speed,
           const Upgrades& u) {
  const Vec3 gravity{0, -9.81f, 0};
  // The lower of the two ballistic angles that reach the target.
  Vec3 flat{target.x - from.x, 0, target.z - from.z};
  float x = flat.Length(), y = target.y - from.y, g = 9.81f, v2 = speed * speed;
  float disc = v2 * v2 - g * (g * x * x + 2 * y * v2);
  float angle = disc >= 0 ? std::atan((v2 - std::sqrt(disc)) / (g * x)) : 0.6f;
  Vec3 velocity = flat.Normalized() * (speed * std::cos(angle)) + Vec3{0, speed * std::sin(angle), 0};

  game::ProjectileState p;
  p.Setup(u.power);
  const float radius = 0.1f * u.size + voxelSize * 0.5f;
  std::vector<char> touched(d.Count(), 0);
  Vec3 pos = from;
  const float dt = 0.02f;
  std::vector<std::pair<float, game::VoxelIndex>> hits;
  for (int step = 0; step < 300; ++step) {
    p.Advance(dt);
    Vec3 next = pos + velocity * dt;
    // Voxels whose sphere the path enters this step, nearest first.
    hits.clear();
    Vec3 seg = next - pos;
    float len2 = std::max(seg.SqrLength(), 1e-9f);
    cells.Near(pos, next, radius + 1.0f, [&](game::VoxelIndex v) {
      if (touched[v] || d.Destroyed(v)) return;
      Vec3 c = d.Position(v);
      float t = engine::math::Clamp01(Vec3::Dot(c - pos, seg) / len2);
      if ((pos + seg * t - c).SqrLength() <= radius * radius) hits.push_back({t, v});
    });
    std::sort(hits.begin(), hits.end());
    for (auto [t, v] : hits) {
      if (d.Destroyed(v)) continue;
      touched[v] = 1;
      Vec3 at = pos + seg * t;
      float power = p.Power(velocity.Length());
      auto touch = d.TakeHit(v, at, power);
      if (!touch) continue;
      auto r = p.Collision(velocity, touch->remaining, touch->awayFromVoxel);
      velocity = r.velocity + r.impulse;  // a unit mass
      d.PushFrom(v, at, power, dt);
    }
    pos = next;
    velocity += gravity * dt;
    if (pos.y < -2 || pos.z > 5) break;
  }
}

// Replays the shots so far on a fresh model (the draws are seeded, so replays agree).
struct Playtest {
  const game::VoxelModel& model;
  Upgrades u;
  Vec3 slingshot{0, 1.2f, -7};

  std::unique_ptr<game::VoxelDestruction> Replay(const std::vector<Vec3>& shots) const {
    engine::ScopedRandom random(std::make_shared<engine::DefaultRandom>(7));
    auto d = std::make_unique<game::VoxelDestruction>();
    d->Load(model);
    d->Setup();
    VoxelCells cells(*d);
    for (const Vec3& target : shots) Shoot(*d, cells, model.voxelSize, slingshot, target, 21.0f, u);
    return d;
  }

  // A greedy player: of some standing voxels, aims at the one whose shot breaks the most.
  int ShotsToWin() const {
    std::vector<Vec3> shots;
    std::mt19937 pick(11);
    for (int shot = 1; shot <= u.ammo; ++shot) {
      auto now = Replay(shots);
      std::vector<game::VoxelIndex> standing;
      for (game::VoxelIndex v = 0; v < now->Count(); ++v)
        if (!now->Destroyed(v)) standing.push_back(v);
      Vec3 best{};
      int bestCount = -1;
      for (int k = 0; k < 12 && !standing.empty(); ++k) {
        Vec3 target = now->Position(standing[pick() % standing.size()]);
        auto trial = shots;
        trial.push_back(target);
        int count = Replay(trial)->TotalDestroyed();
        if (count > bestCount) bestCount = count, best = target;
      }
      shots.push_back(best);
      auto after = Replay(shots);
      if (std::getenv("VK_PLAYTEST_TRACE"))
        std::printf("  shot %d at (%.2f %.2f %.2f): %d of %zu destroyed\n", shot, best.x, best.y, best.z,
                    after->TotalDestroyed(), after->Count());
      if (after->FullDestroy()) return shot;
    }
    return -1;
  }
};

}  // namespace

TEST(LevelWinnableTest, EveryLevelFallsWithinTheAmmunitionOfHalfTheUpgrades) {
  auto log = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scoped(log);
  const Upgrades full{12, 12, 3.5f};
  const Upgrades mid{7, 7, 2.5f};      // about 4,000 coins of upgrades: a few attempts' coins
  const Upgrades start{2, 2, 1.5f};
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(game::DefaultLevelsDir()))
    if (e.path().filename().string().rfind("level-", 0) == 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 8u);
  for (const auto& file : files) {
    auto load = game::ReadVoxelModelFile(file);
    ASSERT_TRUE(load.Ok()) << load.Message();
    int withFull = Playtest{load.model, full}.ShotsToWin();
    int withMid = Playtest{load.model, mid}.ShotsToWin();
    int atStart = Playtest{load.model, start}.ShotsToWin();
    std::printf("%s (%s): shots to win: %d with every upgrade, %d with half, %d with none (-1: not won)\n",
                file.filename().string().c_str(), load.model.name.c_str(), withFull, withMid, atStart);
    EXPECT_GT(withFull, 0) << file << " cannot be won with every upgrade";
    EXPECT_GT(withMid, 0) << file << " cannot be won with half the upgrades";
  }
}
