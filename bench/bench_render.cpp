// Frame time of a voxel model drawn offscreen at 540 x 960 (SDL's offscreen driver, Mesa),
// each voxel its own renderer: the static model, and the model with 1 % of its voxels moving
// every frame as debris does; first straight on the render world, then as scene objects with
// MeshRenderer components through the engine's whole frame. The draw calls per frame are
// reported with each figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/camera/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneRenderer.h"

namespace {

using namespace engine;
using namespace engine::render;

// The id list holds the voxels only, not the podium, so the debris benchmark can index it freely
// and never moves the podium.
struct Model {
  std::unique_ptr<RenderSystem> rs;
  std::vector<MeshInstanceId> voxels;
  CameraView camera;
  std::string error;
};

// A roughly cubic block of `count` voxels on a podium, coloured by height like a level model.
std::unique_ptr<Model> MakeModel(int count) {
  auto m = std::make_unique<Model>();
  m->rs = RenderSystem::Create(RenderMode::Offscreen, WindowOptions{"Vorlakin", 540, 960}, m->error);
  // On failure the caller still gets a Model, with rs null and error filled, so it must test rs
  // before drawing.
  if (!m->rs) return m;
  RenderWorld& world = m->rs->World();
  MeshPtr cube = Mesh::Cube();
  MaterialPtr voxel = MaterialLibrary::Shared().Find("VoxelColored");
  // Rounds up so that side cubed is at least count: 10000 gives 22 (cube root about 21.5) and
  // 50000 gives 37. The top layer may be partly filled.
  const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(count))));
  const float size = 4.0f / static_cast<float>(side);
  for (int i = 0; i < count; ++i) {
    // Fills x first, then z, then y. With side 22, voxel 500 lands at x 16, z 0, y 1, because one
    // layer takes 484 voxels.
    int x = i % side, z = (i / side) % side, y = i / (side * side);
    // The block spans about 4 units whatever the count, so both sizes fill a similar part of the
    // picture. With side 22 the spacing is about 0.18, and x and z run from -2 to about 1.82.
    Vec3 p{(static_cast<float>(x) - side * 0.5f) * size, 0.6f + static_cast<float>(y) * size,
           (static_cast<float>(z) - side * 0.5f) * size};
    // The scale is 95 % of the spacing, which leaves a thin gap between neighbours.
    MeshInstanceId id = world.CreateInstance(cube, voxel, Mat4::TRS(p, Quat::Identity(), Vec3::One() * size * 0.95f));
    world.SetColor(id, Color::Lerp({0.2f, 0.5f, 0.9f, 1}, {0.9f, 0.9f, 0.3f, 1}, static_cast<float>(y) / side));
    m->voxels.push_back(id);
  }
  auto stone = std::make_shared<Material>("Podium");
  stone->SetColor(kColorProperty, {0.55f, 0.55f, 0.6f, 1});
  world.CreateInstance(Mesh::Cylinder(48), stone, Mat4::TRS({0, 0.25f, 0}, Quat::Identity(), {9.6f, 0.5f, 9.6f}));
  m->camera = CameraView::LookingAt({0, 6, -11}, {0, 2.2f, 0});
  return m;
}

// One complete frame, shared by the untimed warm-up and the timed loops. Finish belongs to it, so
// rendering work it waits for is charged to this frame and not to a later one.
void Frame(Model& m) {
  m.rs->BeginFrame();
  m.rs->EndFrame(m.camera);
  m.rs->Renderer().Finish();
}

// Call it after the timed loop: the counters are plain values taken from the statistics as they
// stand then, not averages over the iterations. The benchmark library may run a function several
// times while it settles on an iteration count, so the printed line can repeat.
void Report(benchmark::State& state, Model& m) {
  const RenderStats& s = m.rs->Stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["instances"] = static_cast<double>(s.instancesDrawn);
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["upload_KiB"] = static_cast<double>(s.instanceBytesUploaded) / 1024.0;
  std::printf("voxels %lld: %d draw calls per frame\n", static_cast<long long>(state.range(0)), s.drawCalls);
}

void BM_StaticVoxelModel(benchmark::State& state) {
  // Declared before the model so that it is destroyed after it.
  Engine engine;  // the material library is the run's
  auto m = MakeModel(static_cast<int>(state.range(0)));
  if (!m->rs) {
    state.SkipWithError(("no offscreen OpenGL: " + m->error).c_str());
    return;
  }
  Frame(*m);  // first upload outside the timing
  for (auto _ : state) Frame(*m);
  Report(state, *m);
}

void BM_VoxelModelWithDebris(benchmark::State& state) {
  Engine engine;
  auto m = MakeModel(static_cast<int>(state.range(0)));
  if (!m->rs) {
    state.SkipWithError(("no offscreen OpenGL: " + m->error).c_str());
    return;
  }
  Frame(*m);
  // One percent by integer division: 100 of 10000 voxels, 500 of 50000.
  const size_t moving = m->voxels.size() / 100;
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (size_t i = 0; i < moving; ++i) {
      // A stride of 97 scatters the movers through the block instead of taking one run of
      // neighbours. At 50000 the last index is 499 * 97 = 48403, so no index wraps and no voxel is
      // picked twice.
      size_t k = (i * 97) % m->voxels.size();
      // This is a copy; the world sees the change only through SetTransform below.
      Mat4 pose = *m->rs->World().GetTransform(m->voxels[k]);
      // The offset adds to the pose left by the previous frame, and i shifts the phase so that the
      // movers differ from each other.
      pose.m[13] += 0.001f * std::sin(t + static_cast<float>(i));
      m->rs->World().SetTransform(m->voxels[k], pose);
    }
    Frame(*m);
  }
  Report(state, *m);
}

// The same model as scene objects: one GameObject with a MeshRenderer per voxel, drawn by the
// scene renderer at the end of each engine frame; `moving` voxels move every frame.
void VoxelSceneThroughEngine(benchmark::State& state, bool moving) {
  Engine engine;
  std::string error;
  auto system = RenderSystem::Create(RenderMode::Offscreen, WindowOptions{"Vorlakin", 540, 960}, error);
  if (!system) {
    state.SkipWithError(("no offscreen OpenGL: " + error).c_str());
    return;
  }
  // Takes over the render system, so the local pointer is null from here on and later code goes
  // through renderer.System().
  SceneRenderer renderer(engine, std::move(system));
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = Camera::kMainCameraTag;
  cam->AddComponent<Camera>();
  cam->transform().SetPosition({0, 6, -11});
  cam->transform().LookAt({0, 2.2f, 0});
  const int count = static_cast<int>(state.range(0));
  const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(count))));
  const float size = 4.0f / static_cast<float>(side);
  MeshPtr cube = Mesh::Cube();
  MaterialPtr voxel = MaterialLibrary::Shared().Find("VoxelColored");
  GameObject* model = GameObject::Create("Model");
  std::vector<Transform*> voxels;
  for (int i = 0; i < count; ++i) {
    int x = i % side, z = (i / side) % side, y = i / (side * side);
    GameObject* go = GameObject::Create("Voxel", &model->transform());
    // Uses the same grid arithmetic as MakeModel, to keep the two kinds of benchmark comparable;
    // change both together.
    go->transform().SetLocalPosition({(static_cast<float>(x) - side * 0.5f) * size, 0.6f + static_cast<float>(y) * size,
                                      (static_cast<float>(z) - side * 0.5f) * size});
    go->transform().SetLocalScale(Vec3::One() * size * 0.95f);
    auto* r = go->AddComponent<MeshRenderer>(cube, voxel);
    // The colour goes into a block per renderer because all voxels share one material.
    PropertyBlock block;
    block.SetColor(kColorProperty, Color::Lerp({0.2f, 0.5f, 0.9f, 1}, {0.9f, 0.9f, 0.3f, 1}, static_cast<float>(y) / side));
    r->SetPropertyBlock(block);
    voxels.push_back(&go->transform());
  }
  // An untimed first frame, matching the warm-up in the direct benchmarks.
  engine.Step(1.0 / 60);
  // With zero movers the loop below does nothing, so both variants run the same timed code.
  const size_t movers = moving ? voxels.size() / 100 : 0;
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (size_t i = 0; i < movers; ++i) voxels[(i * 97) % voxels.size()]->Translate({0, 0.001f * std::sin(t), 0});
    engine.Step(1.0 / 60);
    renderer.System().Renderer().Finish();
  }
  const RenderStats& s = renderer.Stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["instances"] = static_cast<double>(s.instancesDrawn);
  state.counters["upload_KiB"] = static_cast<double>(s.instanceBytesUploaded) / 1024.0;
  std::printf("voxels %d as scene objects: %d draw calls per frame\n", count, s.drawCalls);
  engine.Shutdown();
}

void BM_VoxelSceneThroughEngine(benchmark::State& state) { VoxelSceneThroughEngine(state, false); }
void BM_VoxelSceneWithDebrisThroughEngine(benchmark::State& state) { VoxelSceneThroughEngine(state, true); }

}  // namespace

// UseRealTime bases the figures on wall-clock time, which includes waiting and work on driver
// threads that this thread's CPU time would miss.
BENCHMARK(BM_VoxelSceneThroughEngine)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VoxelSceneWithDebrisThroughEngine)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StaticVoxelModel)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VoxelModelWithDebris)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
