// Physics step cost against model size: 3 projectiles flying through a block of N voxels (size
// 0.25), once with the voxels in the static trigger grid and once as one Bullet object each
// ("PerVoxel"). Every projectile flies the same path at every N, so the voxels it crosses are the
// same; only the size of the model changes. Also 50 sphere overlaps (a trajectory preview's
// checks) against the model.
//
// Counters: median_us is the median time of one step (or one batch of 50 overlaps); enters is the
// number of trigger enters one step delivers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

using namespace engine;
using namespace engine::physics;

namespace {

constexpr int kVoxelLayer = 9;
constexpr int kProjectileLayer = 8;
constexpr float kVoxelSize = 0.25f;
constexpr float kProjectileRadius = 0.2f;
constexpr float kProjectileSpeed = 40.0f;

struct BlockSize {
  int x, y, z;
};

BlockSize BlockFor(int voxels) {
  switch (voxels) {
    case 1000: return {10, 10, 10};
    case 10000: return {20, 20, 25};
    default: return {40, 25, 50};  // 50,000
  }
}

// The three paths lie inside the smallest block, so they cross the same voxels in every block.
const Vec3 kStarts[3] = {{0.47f, 1.125f, 0.3f}, {1.125f, 1.125f, 0.3f}, {1.78f, 1.125f, 0.3f}};

struct Scene {
  PhysicsWorld world;
  std::vector<BodyHandle> projectiles;
  int enters = 0;

  Scene(int voxels, bool grid) : world(Settings(grid)) {
    const BlockSize b = BlockFor(voxels);
    ColliderDesc voxel;
    voxel.radius = kVoxelSize * 0.5f;
    voxel.trigger = true;
    voxel.layer = kVoxelLayer;
    for (int i = 0; i < b.x; ++i)
      for (int j = 0; j < b.y; ++j)
        for (int k = 0; k < b.z; ++k) world.CreateCollider(voxel, {i * kVoxelSize, j * kVoxelSize, k * kVoxelSize});
    for (const Vec3& start : kStarts) {
      BodyDesc body;
      body.position = start;
      BodyHandle h = world.CreateBody(body);
      ColliderDesc sphere;
      sphere.radius = kProjectileRadius;
      sphere.layer = kProjectileLayer;
      world.CreateCollider(sphere, {}, {}, Vec3::One(), h);
      projectiles.push_back(h);
    }
    // What a voxel that breaks does to the projectile: it keeps 98 % of its speed, and the next
    // voxel of the same step sees that.
    world.SetTriggerHandler([this](const TriggerEnter& e) {
      ++enters;
      BodyHandle body = world.ColliderBody(e.other);
      world.SetLinearVelocity(body, world.LinearVelocity(body) * 0.98f);
    });
  }

  static PhysicsSettings Settings(bool grid) {
    PhysicsSettings s;
    s.triggerGrid = grid;
    return s;
  }

  void Rewind() {
    for (std::size_t i = 0; i < projectiles.size(); ++i) {
      world.SetBodyPose(projectiles[i], kStarts[i], {});
      world.SetLinearVelocity(projectiles[i], {0, 0, kProjectileSpeed});
    }
  }
};

Scene& SceneFor(int voxels, bool grid) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Scene>> scenes;
  auto& slot = scenes[{voxels, grid}];
  if (!slot) slot = std::make_unique<Scene>(voxels, grid);
  return *slot;
}

double Median(std::vector<double>& samples) {
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

void ProjectileStep(benchmark::State& state, int voxels, bool grid) {
  Scene& scene = SceneFor(voxels, grid);
  std::vector<double> samples;
  int enters = 0;
  for (auto _ : state) {
    scene.Rewind();
    scene.enters = 0;
    const auto t0 = std::chrono::steady_clock::now();
    scene.world.Step();
    const auto t1 = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1e6);
    enters = scene.enters;
  }
  state.counters["median_us"] = Median(samples);
  state.counters["enters"] = enters;
}

void PreviewOverlaps(benchmark::State& state, int voxels, bool grid) {
  Scene& scene = SceneFor(voxels, grid);
  // A preview arc that runs over the model and ends inside it.
  std::vector<Vec3> points;
  for (int i = 0; i < 50; ++i) {
    const float t = 0.02f * i;
    points.push_back(Vec3(1.1f, 2, -3) + Vec3(0, 3, 12) * t + scene.world.Gravity() * (0.5f * t * t));
  }
  std::vector<ColliderHandle> found;
  std::vector<double> samples;
  std::size_t touched = 0;
  for (auto _ : state) {
    touched = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const Vec3& p : points) {
      found.clear();
      scene.world.OverlapSphere(p, 0.3f, LayerBit(kVoxelLayer), true, found);
      touched += found.size();
    }
    const auto t1 = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1e6);
    benchmark::DoNotOptimize(touched);
  }
  state.counters["median_us"] = Median(samples);
  state.counters["voxels_found"] = static_cast<double>(touched);
}

}  // namespace

int main(int argc, char** argv) {
  for (bool grid : {true, false})
    for (int voxels : {1000, 10000, 50000}) {
      const std::string name = std::string("PhysicsStep/") + (grid ? "Grid" : "PerVoxel") + "/" + std::to_string(voxels);
      benchmark::RegisterBenchmark(name.c_str(), ProjectileStep, voxels, grid)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  for (bool grid : {true, false}) {
    const std::string name = std::string("SphereOverlaps50/") + (grid ? "Grid" : "PerVoxel") + "/50000";
    benchmark::RegisterBenchmark(name.c_str(), PreviewOverlaps, 50000, grid)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
