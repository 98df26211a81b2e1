// The frame loop's own cost: idle components (no per-frame hook) must cost nothing per
// frame; updating components cost their update calls.
#include <benchmark/benchmark.h>

#include "tests/support/TestEngine.h"

using namespace engine;

namespace {
struct IdleComponent : Component {
  int value = 0;
};
struct UpdatingComponent : Component {
  int ticks = 0;
  void OnUpdate() override { ++ticks; }
};

template <typename C>
void FrameWith(benchmark::State& state) {
  TestEngine engine;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) GameObject::Create("c")->AddComponent<C>();
  engine.Step();
  for (auto _ : state) engine.Step(1.0 / 60.0);
  state.counters["components"] = n;
  state.SetLabel("time per frame");
}

void BM_FrameEmpty(benchmark::State& state) {
  TestEngine engine;
  for (auto _ : state) engine.Step(1.0 / 60.0);
}
void BM_FrameIdleComponents(benchmark::State& state) { FrameWith<IdleComponent>(state); }
void BM_FrameUpdatingComponents(benchmark::State& state) { FrameWith<UpdatingComponent>(state); }
}  // namespace

BENCHMARK(BM_FrameEmpty);
BENCHMARK(BM_FrameIdleComponents)->Arg(10000);
BENCHMARK(BM_FrameUpdatingComponents)->Arg(10000);
BENCHMARK_MAIN();
