// The voxel model's costs in a headless engine (CPU only):
//  - a frame step at rest (updates, late updates, the physics step) with 1,000 and 50,000
//    voxels: the larger model must not cost per voxel;
//  - one hit that breaks the whole 50,000-voxel stress model through its dependencies: the
//    hit's frame, then the median frame while the debris flies;
//  - memory per voxel at rest: resident size of the 50,000 model less the 1,000 one, / 49,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "tests/support/TestEngine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneRenderer.h"
#include "game/level/LevelContent.h"
#include "game/level/VoxelModelBuilder.h"
#include "game/services/PoolManager.h"
#include "game/services/SoundManager.h"
#include "game/level/VoxelModelFile.h"

using namespace engine;

namespace {

const game::VoxelModel& StressModel() {
  static game::VoxelModel model = [] {
    auto load = game::ReadVoxelModelFile(std::filesystem::path(VK_SOURCE_DIR) / "assets/levels/stress-50k.json");
    if (!load.Ok()) std::fprintf(stderr, "%s\n", load.Message().c_str());
    return load.model;
  }();
  return model;
}

// The first n voxels of the stress model (its lowest layers), with their dependencies.
game::VoxelModel ModelOf(size_t n) {
  game::VoxelModel m = StressModel();
  m.voxels.resize(std::min(n, m.voxels.size()));
  m.dependencies = game::DeriveDependencies(m.voxels, m.dependencyOffsets);
  return m;
}

// A headless engine with the renderer that draws nothing: the render world is kept up to date
// (the CPU side of drawing) without a GPU.
struct Level {
  TestEngine engine;
  std::unique_ptr<render::SceneRenderer> renderer;
  Level() {
    std::string error;
    renderer = std::make_unique<render::SceneRenderer>(
        engine, render::RenderSystem::Create(render::RenderMode::Null, render::WindowOptions{}, error));
  }
  ~Level() {
    engine.Shutdown();
    renderer.reset();
  }
};

// This thread's CPU time, so other work on a busy machine does not count.
double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Bytes the general heap has handed out (small and mapped blocks), and the object heap's.
long HeapBytes() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<long>(m.uordblks + m.hblkhd);
}

long ResidentBytes() {
  // The second field of statm: resident pages.
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<long>(sysconf(_SC_PAGESIZE));
}

void BM_ModelAtRest(benchmark::State& state) {
  Level level;
  TestEngine& engine = level.engine;
  game::DestructibleObject* d = game::BuildVoxelModel(ModelOf(static_cast<size_t>(state.range(0))));
  d->Setup();
  engine.StepFrames(3);
  for (auto _ : state) engine.Step(1.0 / 60.0);
  state.counters["voxels"] = static_cast<double>(state.range(0));
}

void BM_HitBreaksTheStressModel(benchmark::State& state) {
  std::vector<double> hitFrames, flightFrames;
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<Level>();
    TestEngine* engine = &level->engine;
    engine->UseSeededRandom(5);
    game::DestructibleObject* d = game::BuildVoxelModel(StressModel());
    if (state.range(0)) {
      // The debris and explosion effects, made before the hit.
      game::RegisterLevelTemplates();
      game::UseLevelEffects(*d);
      d->_coinTemplate.clear();
      engine::GameObject* pool = engine::GameObject::Create("Pool");
      game::PoolManager::PoolPreLaunch(game::kVoxelExplosionTemplate, 5000, &pool->transform());
      game::PoolManager::PoolPreLaunch(game::kVoxelDebrisTemplate, 5000, &pool->transform());
    }
    // The sound service is there before the hit, as in a level: its first use searches the
    // scene, which is no part of a hit. Each run starts without one.
    game::SoundManager::Instance();
    d->Setup();
    engine->StepFrames(2);
    state.ResumeTiming();
    // The hit's frame: the voxel at the bottom of the front face takes everything with it.
    double t0 = CpuMs();
    d->Destruction().Destruct(0, {0, 0.5f, 1}, 1.0f);
    engine->Step(1.0 / 60.0);
    hitFrames.push_back(CpuMs() - t0);
    // The flight: frames until the debris is gone.
    std::vector<double> frames;
    for (int f = 0; f < 400 && d->Destruction().FlyingCount() > 0; ++f) {
      double a = CpuMs();
      engine->Step(1.0 / 60.0);
      frames.push_back(CpuMs() - a);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) flightFrames.push_back(frames[frames.size() / 2]);
    state.PauseTiming();
    level.reset();  // its pools go with its run
    state.ResumeTiming();
  }
  std::sort(hitFrames.begin(), hitFrames.end());
  std::sort(flightFrames.begin(), flightFrames.end());
  state.counters["hit_frame_ms"] = hitFrames[hitFrames.size() / 2];
  state.counters["flight_median_ms"] = flightFrames.empty() ? 0 : flightFrames[flightFrames.size() / 2];
}

void BM_MemoryPerVoxel(benchmark::State& state) {
  double perVoxel = 0, hot = 0, heap = 0;
  for (auto _ : state) {
    auto measure = [&](size_t n, size_t* hotBytes, long* heapBytes) {
      malloc_trim(0);
      Level level;
      TestEngine& engine = level.engine;
      long before = ResidentBytes(), heapBefore = HeapBytes();
      game::DestructibleObject* d = game::BuildVoxelModel(ModelOf(n));
      d->Setup();
      engine.StepFrames(3);
      long after = ResidentBytes();
      *heapBytes = HeapBytes() - heapBefore;
      if (hotBytes) *hotBytes = d->Destruction().HotBytes();
      return after - before;
    };
    size_t hotBytes = 0;
    long smallHeap = 0, largeHeap = 0;
    long small = measure(1000, nullptr, &smallHeap);
    long large = measure(50000, &hotBytes, &largeHeap);
    perVoxel = static_cast<double>(large - small) / 49000.0;
    // Handed out, not touched: reserved room counts here but not in the resident size, and
    // freed pages still resident count there but not here.
    heap = static_cast<double>(largeHeap - smallHeap) / 49000.0;
    std::printf("resident growth: %ld bytes for 1,000 voxels, %ld for 50,000\n", small, large);
    hot = static_cast<double>(hotBytes) / 50000.0;
  }
  state.counters["bytes_per_voxel"] = perVoxel;
  state.counters["model_state_bytes_per_voxel"] = hot;
  state.counters["heap_bytes_per_voxel"] = heap;
}

}  // namespace

// Memory first, before other runs leave freed pages behind.
BENCHMARK(BM_MemoryPerVoxel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelAtRest)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);
// 0: the model alone; 1: with its pooled debris and explosion effects.
BENCHMARK(BM_HitBreaksTheStressModel)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
