/*
 * Runs render components inside a stepped engine and checks what reaches the renderer. Most tests
 * share a fixture with a null-mode renderer: they create objects, call Step, and then read the
 * frame statistics or the render world, so a change counts as drawn once a step has passed. They
 * cover batching, hiding, property blocks, lines, particles, the main camera and the UI. The last
 * tests turn command line options into launch settings and run the real frame loop offscreen,
 * where a screenshot file and the exit code are the result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TempDir.h"
#include "engine/Platform.h"
#include "tests/support/TestEngine.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Viewport.h"
#include "engine/render/Image.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneRenderer.h"

namespace engine::render {
namespace {

// Common setup: a 1080 by 1920 viewport, an engine and a null-mode renderer whose statistics the
// tests read. The cube mesh and the voxel material are shared by the voxels a test makes, which is
// what lets them fall into one batch.
struct ComponentsFixture : ::testing::Test {
  ScopedViewportSize viewport{{1080, 1920}};
  TestEngine engine;
  std::unique_ptr<SceneRenderer> renderer;
  MeshPtr cube = Mesh::Cube();
  MaterialPtr voxel = MaterialLibrary::Shared().Find("VoxelColored");

  void SetUp() override {
    std::string error;
    renderer = std::make_unique<SceneRenderer>(engine, RenderSystem::Create(RenderMode::Null, {}, error));
  }
  // The renderer holds on to the engine it was built with, so it is released here while the engine
  // member is still alive.
  void TearDown() override { renderer.reset(); }
  const RenderStats& Stats() { return renderer->Stats(); }
  MeshRenderer* Voxel(Vec3 at, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create("voxel", parent);
    go->transform().SetLocalPosition(at);
    return go->AddComponent<MeshRenderer>(cube, voxel);
  }
};

TEST_F(ComponentsFixture, AVoxelModelOfRenderersIsOneDrawAndOnlyMovedVoxelsAreSent) {
  GameObject* model = GameObject::Create("model");
  std::vector<MeshRenderer*> voxels;
  // Lays the voxels out in rows of 20, so x stays between 0 and 19 and y between 0 and 99. Voxel
  // 1500, for example, starts at (0, 75, 0).
  for (int i = 0; i < 2000; ++i) voxels.push_back(Voxel({static_cast<float>(i % 20), static_cast<float>(i / 20), 0}, &model->transform()));
  engine.Step();
  EXPECT_EQ(Stats().drawCalls, 1);
  EXPECT_EQ(Stats().instancesDrawn, 2000u);
  engine.Step();
  EXPECT_EQ(Stats().instanceBytesUploaded, 0u) << "nothing moved";

  voxels[7]->transform().SetLocalPosition({50, 50, 50});
  voxels[1500]->transform().Translate({0, -1, 0});
  engine.Step();
  // Upload size follows the number of changed instances: two voxels moved, so two records are sent
  // and not the 2000 in the batch.
  EXPECT_EQ(Stats().instanceBytesUploaded, 2 * sizeof(InstanceGpu));
  const InstanceBatch* batch = renderer->World().Batches().at(0);
  bool found = false;
  // Searches the batch instead of assuming that voxel 7 sits in slot 7. An x of 50 is unique
  // because the grid ends at 19.
  for (std::uint32_t s = 0; s < batch->Count(); ++s) found |= batch->Data()[s].Position().x == 50.0f;
  EXPECT_TRUE(found) << "the moved voxel's new pose reached the batch";

  model->transform().SetLocalPosition({0, 0, 1});  // every child moves with its parent
  engine.Step();
  EXPECT_EQ(Stats().instanceBytesUploaded, 2000 * sizeof(InstanceGpu));
}

TEST_F(ComponentsFixture, SwitchingRenderersAndObjectsOffHidesThem) {
  MeshRenderer* a = Voxel({0, 0, 0});
  MeshRenderer* b = Voxel({1, 0, 0});
  MeshRenderer* c = Voxel({2, 0, 0});
  engine.Step();
  EXPECT_EQ(Stats().instancesDrawn, 3u);
  a->SetEnabled(false);
  // The two ways of hiding are tested side by side: a has its component switched off, b has its
  // whole object deactivated.
  b->gameObject()->SetActive(false);
  engine.Step();
  EXPECT_EQ(Stats().instancesDrawn, 1u);
  EXPECT_FALSE(a->IsDrawn());
  EXPECT_TRUE(c->IsDrawn());
  b->gameObject()->transform().SetLocalPosition({9, 9, 9});  // moved while hidden
  b->gameObject()->SetActive(true);
  engine.Step();
  EXPECT_EQ(Stats().instancesDrawn, 2u);
  // Elements 12, 13 and 14 of the matrix hold the x, y and z translation, so this reads the
  // position set while the object was inactive.
  EXPECT_FLOAT_EQ(renderer->World().GetTransform(b->Instance())->m[12], 9.0f);

  Destroy(c->gameObject());
  engine.Step();
  EXPECT_EQ(renderer->World().InstanceCount(), 2u) << "a destroyed renderer leaves the world";
}

TEST_F(ComponentsFixture, PropertyBlockColoursOneRendererOnly) {
  MeshRenderer* a = Voxel({0, 0, 0});
  MeshRenderer* b = Voxel({1, 0, 0});
  PropertyBlock block;
  block.SetColor(kColorProperty, Color{0.2f, 0.9f, 0.1f, 1});
  a->SetPropertyBlock(block);
  // The expected colour takes the same trip through 8-bit channels as the stored one. Green 0.9 is
  // 229.5 on the 0 to 255 scale and cannot be kept exactly, so a comparison with the original
  // floats would fail.
  EXPECT_EQ(renderer->World().GetColor(a->Instance()), Rgba8::FromColor({0.2f, 0.9f, 0.1f, 1}).ToColor());
  EXPECT_EQ(renderer->World().GetColor(b->Instance()), std::nullopt);
  engine.Step();
  EXPECT_EQ(Stats().drawCalls, 1) << "still one batch";

  PropertyBlock readBack;
  a->GetPropertyBlock(readBack);
  EXPECT_EQ(readBack, block);
  // Asking for the material through material() gives this renderer a private copy. Two different
  // materials can no longer share a batch, hence the second draw call below.
  b->material()->SetColor(kColorProperty, Color{1, 0, 0, 1});  // its own copy now
  engine.Step();
  EXPECT_EQ(Stats().drawCalls, 2);
  EXPECT_EQ(voxel->MainColor(), Color::White()) << "the shared material is untouched";
}

TEST_F(ComponentsFixture, RenderersMovedWhileSwitchedOffComeBackWhereTheyAre) {
  MeshRenderer* mesh = Voxel({0, 0, 0});
  auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
  auto* particles = GameObject::Create("effect")->AddComponent<ParticleSystem>();
  // Keeps the effect from starting a run when it is switched back on, as this test is about the
  // pose alone.
  particles->main().playOnEnable = false;
  engine.Step();
  // The particle system comes last and no step follows its SetEnabled(true), so for it the
  // enabling itself has to bring the emitter position up to date.
  for (Component* c : std::vector<Component*>{mesh, line, particles}) {
    c->SetEnabled(false);
    engine.Step();
    c->transform().SetPosition({4, 5, 6});
    engine.Step();  // the move is not sent while it is off
    c->SetEnabled(true);
  }
  EXPECT_FLOAT_EQ(renderer->World().GetTransform(mesh->Instance())->m[12], 4.0f);
  EXPECT_FLOAT_EQ(line->line().transform.m[13], 5.0f);
  EXPECT_FLOAT_EQ(particles->simulation().EmitterTransform().m[14], 6.0f);
}

TEST_F(ComponentsFixture, RenderersWorkWithoutAnyRenderer) {
  // The renderer goes before the components are created, so they have to keep their state without
  // a render world to register in.
  renderer.reset();
  MeshRenderer* r = Voxel({0, 0, 0});
  PropertyBlock block;
  block.SetColor(kColorProperty, Color{1, 0, 0, 1});
  r->SetPropertyBlock(block);
  r->SetEnabled(false);
  engine.Step();
  EXPECT_FALSE(r->IsDrawn());
  EXPECT_TRUE(r->HasPropertyBlock());
  EXPECT_FALSE(Screenshot("/tmp/unused.png"));
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "no renderer is running"));
}

TEST_F(ComponentsFixture, LineRendererDrawsItsPointsWhileOn) {
  GameObject* go = GameObject::Create("trajectory");
  auto* line = go->AddComponent<LineRenderer>();
  line->SetSharedMaterial(MaterialLibrary::Shared().Find("Line"));
  line->SetWidth(0.3f, 0.3f);
  line->SetPositionCount(5);
  for (int i = 0; i < 5; ++i) line->SetPosition(i, {static_cast<float>(i), 1, 0});
  // Works on the line's own copy of the material; the next check confirms that the library's
  // shared one still has a scale of 1 by 1.
  line->material()->SetMainTextureScale({200, 1});
  EXPECT_EQ(MaterialLibrary::Shared().Find("Line")->MainTextureScale(), Vec2(1, 1));
  engine.Step();
  EXPECT_EQ(Stats().drawCalls, 1);
  // A line sends two vertices per point, one for each side of the strip: 5 points give 10, and the
  // 2 points left later give 4.
  EXPECT_EQ(Stats().streamVertices, 10u);
  line->SetPositionCount(2);  // the preview stopped at a voxel
  engine.Step();
  EXPECT_EQ(Stats().streamVertices, 4u);
  EXPECT_EQ(line->GetPosition(1), Vec3(1, 1, 0));
  // Reading past the last point returns a zero vector instead of failing; only indices 0 and 1
  // exist here.
  EXPECT_EQ(line->GetPosition(7), Vec3());
  line->SetPositionCount(0);  // hidden
  engine.Step();
  EXPECT_EQ(Stats().drawCalls, 0);
  // Three points would be enough to draw something, so the zero draw calls that follow come from
  // the component being off.
  line->SetPositionCount(3);
  line->SetEnabled(false);
  engine.Step();
  EXPECT_EQ(Stats().drawCalls, 0);
  Destroy(go);
  engine.Step();
  EXPECT_EQ(renderer->World().LineCount(), 0u);
}

TEST_F(ComponentsFixture, ParticleEffectPlaysOnEnableAndReportsItsStopOncePerRun) {
  GameObject* go = GameObject::Create("sparkle");
  // The object is inactive while the component is added and set up, so the effect starts with the
  // finished settings on SetActive(true) and not with the defaults.
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>(5u);
  ps->main().duration = 0.2f;
  ps->main().startLifetime = 0.5f;
  ps->main().bursts = {{0, 25}};
  int stops = 0;
  // The handler deactivates the very object that is reporting, so the component has to cope with
  // being switched off during its own notification.
  ps->stopped.Add([&] {
    ++stops;
    go->SetActive(false);  // back to its pool, as the effects do
  });

  go->transform().SetPosition({3, 0, 0});
  go->SetActive(true);
  // The burst is due at time 0 and is emitted during activation, so the 25 particles exist before
  // the engine has taken a step.
  EXPECT_EQ(ps->particleCount(), 25u);
  EXPECT_NEAR(ps->simulation().WorldPosition(ps->simulation().Particles()[0]).x, 3.0f, 1.0f) << "from the object";
  engine.Step();
  EXPECT_EQ(Stats().drawCalls, 1);
  // Each particle is drawn as a quad of four vertices, and 25 times 4 is 100.
  EXPECT_EQ(Stats().streamVertices, 100u);
  // The limit of 120 steps turns a missing stop notice into a failed test instead of an endless
  // loop.
  ASSERT_TRUE(engine.StepUntil([&] { return stops > 0; }, 120));
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(go->activeSelf());
  engine.StepFrames(10);
  EXPECT_EQ(stops, 1);

  go->SetActive(true);  // handed out again: plays again
  EXPECT_TRUE(ps->isPlaying());
  engine.StepFrames(2);
  go->SetActive(false);  // taken away mid-flight: cleared, no notice
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_EQ(stops, 1);
  engine.Step();
  EXPECT_EQ(Stats().drawCalls, 0);
}

TEST_F(ComponentsFixture, TheMainCameraDrivesTheView) {
  engine.Step();
  // Compares with a default-constructed view, which is what the renderer falls back to while no
  // object carries the main camera tag.
  EXPECT_EQ(renderer->LastView().position, CameraView{}.position) << "no camera: a default view";
  GameObject* b = GameObject::Create("b");
  b->tag = Camera::kMainCameraTag;
  b->transform().SetPosition({0, 2, -10});
  auto* camera = b->AddComponent<Camera>();
  camera->backgroundColor = Color{0.1f, 0.2f, 0.3f, 1};
  engine.Step();
  EXPECT_EQ(renderer->LastView().background, camera->backgroundColor);
  EXPECT_EQ(renderer->LastView().position, Vec3(0, 2, -10));
  b->transform().SetPosition({1, 2, -10});
  engine.Step();
  EXPECT_EQ(renderer->LastView().position, Vec3(1, 2, -10));
}

TEST_F(ComponentsFixture, TheUiDrawsIntoEachFrameAtTheScreenSize) {
  int frames = 0;
  auto c = renderer->drawUi.Connect([&](DrawList2D& list) {
    ++frames;
    EXPECT_EQ(list.Width(), 1080);
    EXPECT_EQ(list.Height(), 1920);
    list.DrawRect({0, 0, 100, 100}, Color::White());
  });
  engine.StepFrames(3);
  EXPECT_EQ(frames, 3);
  // The count belongs to the latest frame and does not add up over the three steps. With an empty
  // scene, the rectangle is the single draw.
  EXPECT_EQ(Stats().drawCalls, 1);
}

TEST_F(ComponentsFixture, ScreenshotsFailLoudlyWhenNothingIsDrawn) {
  // Both flags start at the opposite of the expected outcome, so the checks below hold only if the
  // callback really ran and reported failure.
  bool called = false, ok = true;
  EXPECT_FALSE(Screenshot("/tmp/unused.png", [&](bool success, const std::string&) {
    called = true;
    ok = success;
  }));
  EXPECT_TRUE(called);
  EXPECT_FALSE(ok);
  renderer->ScreenshotAndQuit("/tmp/unused.png", 2);
  EXPECT_EQ(renderer->Run(), 1);
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "nothing is drawn"));
}

TEST(RenderLaunchOptions, ScreenshotOptionChoosesOffscreen) {
  CommandLine cl("vorlakin");
  AddRenderOptions(cl);
  ASSERT_TRUE(cl.Parse({"--screenshot", "/tmp/x.png", "--screenshot-frame", "5"}).Ok());
  RenderLaunch launch = RenderLaunchFrom(cl);
  EXPECT_EQ(launch.mode, RenderMode::Offscreen);
  EXPECT_EQ(launch.screenshot, "/tmp/x.png");
  EXPECT_EQ(launch.screenshotFrame, 5);
  EXPECT_EQ(launch.window.title, "Vorlakin");

  CommandLine plain("vorlakin");
  AddRenderOptions(plain);
  ASSERT_TRUE(plain.Parse(std::vector<std::string>{}).Ok());
  EXPECT_TRUE(RenderLaunchFrom(plain).screenshot.empty());
  EXPECT_NE(RenderLaunchFrom(plain).mode, RenderMode::Offscreen);
  // Zero is refused while parsing, because screenshot frames are counted from 1.
  EXPECT_FALSE(plain.Parse({"--screenshot-frame", "0"}).Ok());
}

// A frame limit ends the loop; one that comes before the screenshot's frame fails the run
// instead of quitting as if the picture had been written.
TEST(RenderScreenshotMode, AFrameLimitStopsTheLoopAndFailsAPendingScreenshot) {
  struct Case {
    int shotFrame;  // 0: no screenshot asked for
    long long maxFrames;
    int code;
    std::uint64_t frames;
  };
  // With no screenshot the limit of 4 simply ends the run with code 0. With a shot due on frame 5
  // and a limit of 2, the loop stops after 2 frames with code 1 and no file. With a shot on frame
  // 2 and a limit of 6, the picture is taken first and ends the loop at frame 2.
  for (const Case& c : {Case{0, 4, 0, 4}, Case{5, 2, 1, 2}, Case{2, 6, 0, 2}}) {
    PlatformRecorder platform;
    TestEngine engine;
    vktest::TempDir dir;
    RenderLaunch launch;
    launch.mode = RenderMode::Offscreen;
    if (c.shotFrame > 0) {
      launch.screenshot = dir / "shot.png";
      launch.screenshotFrame = c.shotFrame;
    }
    std::string error;
    auto sr = SceneRenderer::Launch(engine, launch, error);
    ASSERT_TRUE(sr) << "offscreen OpenGL through SDL and Mesa is required: " << error;
    // The sink is installed after Launch, so the message looked for below has to come from Run and
    // not from startup.
    auto log = std::make_shared<CaptureLogSink>();
    ScopedLogSink scoped{log};
    EXPECT_EQ(sr->Run(c.maxFrames), c.code) << c.shotFrame << " " << c.maxFrames;
    EXPECT_EQ(log->Contains(LogLevel::Error, "before frame"), c.code != 0);
    EXPECT_EQ(engine.time().frameCount, c.frames) << c.shotFrame << " " << c.maxFrames;
    EXPECT_EQ(std::filesystem::exists(dir / "shot.png"), c.shotFrame > 0 && c.code == 0);
  }
}

// The whole path of "--screenshot FILE": a scene of components, the frame loop, offscreen GL.
TEST(RenderScreenshotMode, FrameLoopWritesTheChosenFrameAndQuits) {
  PlatformRecorder platform;
  TestEngine engine;
  vktest::TempDir dir;
  RenderLaunch launch;
  launch.mode = RenderMode::Offscreen;
  launch.screenshot = dir / "shot.png";
  launch.screenshotFrame = 3;
  std::string error;
  auto sr = SceneRenderer::Launch(engine, launch, error);
  ASSERT_TRUE(sr) << "offscreen OpenGL through SDL and Mesa is required: " << error;
  EXPECT_EQ(Viewport::Size(), Vec2(540, 960)) << "cameras see the window";

  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = Camera::kMainCameraTag;
  cam->transform().SetPosition({0, 1, -6});
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = Color{0, 0, 0, 1};
  camera->fieldOfView = 60;
  MaterialPtr voxel = MaterialLibrary::Shared().Find("VoxelColored");
  for (int i = 0; i < 25; ++i) {
    GameObject* go = GameObject::Create("voxel");
    // Builds a 5 by 5 grid with a spacing of 0.5, x from -1 to 1 and y from 0 to 2. Voxel 12 lands
    // on (0, 1, 0), straight ahead of the camera at (0, 1, -6), and so covers the centre pixel
    // (270, 480).
    go->transform().SetPosition({(static_cast<float>(i % 5) - 2) * 0.5f, 1 + (static_cast<float>(i / 5) - 2) * 0.5f, 0});
    go->transform().SetLocalScale(Vec3::One() * 0.45f);
    auto* r = go->AddComponent<MeshRenderer>(Mesh::Cube(), voxel);
    PropertyBlock block;
    block.SetColor(kColorProperty, Color{0.1f, 0.9f, 0.2f, 1});
    r->SetPropertyBlock(block);
  }
  EXPECT_EQ(sr->Run(), 0);
  EXPECT_EQ(engine.time().frameCount, 3u);
  Image img;
  ASSERT_TRUE(Image::ReadPng(dir / "shot.png", img, error)) << error;
  Color centre = img.At(270, 480).ToColor();
  // Bounds instead of exact values leave room for shading; what matters is that green clearly
  // dominates.
  EXPECT_GT(centre.g, 0.5f);
  EXPECT_LT(centre.r, 0.3f);
  // The grid reaches about 1.2 units from its centre on each side, well short of the picture's
  // corner, so this pixel shows the plain background.
  EXPECT_EQ(img.At(5, 5), (Rgba8{0, 0, 0, 255}));
}

}  // namespace
}  // namespace engine::render
