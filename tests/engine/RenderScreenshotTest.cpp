// Renders a small scene offscreen through SDL's offscreen driver and Mesa, writes it to PNG and
// checks pixels. Needs no display; if no GL context can be made the test fails, loudly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "engine/render/GeneratedArt.h"
#include "engine/render/PixelProbe.h"
#include "engine/render/RenderSystem.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;

struct ScreenshotScene : ::testing::Test {
  TestEngine run;  // the material library and UI sprites are the run's
  vktest::TempDir temp;
  fs::path dir = temp.Path();
  std::unique_ptr<RenderSystem> rs;
  CameraView camera = CameraView::LookingAt({0, 5, -12}, {0, 2.2f, 0});
  std::vector<MeshInstanceId> voxels;
  ParticleSimulation* particles = nullptr;
  const Color background{0.15f, 0.2f, 0.3f, 1};
  const Color panelColor{0.2f, 0.45f, 0.85f, 1};
  const Color buttonColor{0.25f, 0.8f, 0.3f, 1};
  const Rect panel{40, 40, 460, 280}, button{120, 70, 300, 110}, caption{60, 210, 420, 90};

  void SetUp() override {
    std::string error;
    rs = RenderSystem::Create(RenderMode::Offscreen, WindowOptions{"Vorlakin", kWidth, kHeight}, error);
    ASSERT_TRUE(rs) << "offscreen OpenGL 3.3 through SDL's offscreen driver and Mesa EGL is required: " << error;
    ASSERT_EQ(rs->Renderer().Kind(), RendererKind::OpenGL);
    ASSERT_EQ(rs->Width(), kWidth);
    ASSERT_EQ(rs->Height(), kHeight);
    camera.background = background;

    RenderWorld& world = rs->World();
    MeshPtr cube = Mesh::Cube();
    MaterialPtr voxel = MaterialLibrary::Shared().Find("VoxelColored");
    ASSERT_TRUE(voxel);
    // 8 x 8 x 5 voxels of 0.4, coloured from dark red at the bottom to orange at the top.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 5; ++z) {
          Vec3 p{(static_cast<float>(x) - 3.5f) * 0.4f, 0.7f + static_cast<float>(y) * 0.4f, static_cast<float>(z) * 0.4f};
          MeshInstanceId id = world.CreateInstance(cube, voxel, Mat4::TRS(p, Quat::Identity(), Vec3::One() * 0.38f));
          world.SetColor(id, Color::Lerp({0.8f, 0.1f, 0.05f, 1}, {1, 0.55f, 0.1f, 1}, static_cast<float>(y) / 7));
          voxels.push_back(id);
        }
    auto stone = std::make_shared<Material>("Podium");
    stone->SetColor(kColorProperty, {0.55f, 0.55f, 0.6f, 1});
    world.CreateInstance(Mesh::Cylinder(48), stone, Mat4::TRS({0, 0.25f, 0}, Quat::Identity(), {9.6f, 0.5f, 9.6f}));

    // The dotted trajectory: a ballistic arc to the left of the model.
    MaterialPtr dotted = MaterialLibrary::Shared().Find("Line")->Clone("Trajectory");
    RibbonLine* line = world.Line(world.CreateLine(dotted));
    for (int i = 0; i < 24; ++i) {
      float t = static_cast<float>(i) * 0.05f;
      line->points.push_back({-3.0f + t, 0.8f + 6 * t - 0.5f * 9.81f * t * t, -6 + t * 6});
    }
    line->startWidth = line->endWidth = 0.25f;
    dotted->SetMainTextureScale({2.0f * static_cast<float>(line->points.size()), 1});

    // A burst of sparks up and to the right of the model.
    ParticlesId pid = world.CreateParticles(MaterialLibrary::Shared().Find("Particle"), 11);
    particles = world.Particles(pid);
    particles->settings.bursts = {{0, 80}};
    particles->settings.startSpeed = {0.5f, 1.5f};
    particles->settings.startSize = 0.5f;
    particles->settings.startColor = {1, 0.7f, 0.2f, 1};
    particles->SetEmitterTransform(Mat4::TRS({2.6f, 4.6f, -1}, Quat::Identity(), Vec3::One()));
    particles->Play();
    particles->Simulate(0.15f);
  }
  void TearDown() override {
    rs.reset();
  }

  void DrawUi() {
    DrawList2D& ui = rs->Ui();
    Sprite panelSprite = GeneratedArt::GetSprite(ArtKind::Panel);
    Sprite buttonSprite = GeneratedArt::GetSprite(ArtKind::RoundButton);
    ImageStyle ps;
    ps.kind = ImageKind::Sliced;
    ps.color = panelColor;
    ui.DrawImage(&panelSprite, panel, {}, ps);
    ImageStyle bs = ps;
    bs.color = buttonColor;
    ui.DrawImage(&buttonSprite, button, {}, bs);
    auto font = Font::Default();
    ASSERT_TRUE(font);
    TextStyle ts;
    ts.size = 44;
    ts.color = Color::White();
    ts.align = TextAlign::Center;
    ts.valign = TextVAlign::Middle;
    ui.DrawText(*font, "Играть", button, ts);
    ts.size = 34;
    ui.DrawText(*font, "Уровень 3 ≈ 90%", caption, ts);
  }

  Image Shoot(const std::string& name) {
    rs->BeginFrame();
    DrawUi();
    bool done = false, ok = false;
    std::string error;
    rs->RequestScreenshot(dir / name, [&](bool success, const std::string& e) {
      done = true;
      ok = success;
      error = e;
    });
    rs->EndFrame(camera);
    EXPECT_TRUE(done);
    EXPECT_TRUE(ok) << error;
    Image img;
    EXPECT_TRUE(Image::ReadPng(dir / name, img, error)) << error;
    if (const char* keep = std::getenv("VK_KEEP_SCREENSHOTS")) fs::copy_file(dir / name, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    return img;
  }
};

TEST_F(ScreenshotScene, SceneWithModelRibbonParticlesAndUiRendersToPng) {
  Image img = Shoot("scene.png");
  ASSERT_EQ(img.Width(), kWidth);
  ASSERT_EQ(img.Height(), kHeight);

  // One instanced draw for the 320 voxels, one for the podium, one for the ribbon, one for the
  // sparks, and the UI's runs (panel and button share a texture; text is another).
  const RenderStats& s = rs->Stats();
  EXPECT_EQ(s.instancedDraws, 2);
  EXPECT_EQ(s.instancesDrawn, 321u);
  EXPECT_LE(s.drawCalls, 8);

  // The background where nothing stands.
  EXPECT_TRUE(NearColor(AverageAround(img, 20, kHeight - 20), background, 0.02f));

  // The model: the front face's middle is in the red-orange family, lit.
  Vec3 modelFront = camera.WorldToScreen({0, 2.1f, -0.2f}, kWidth, kHeight);
  Color model = AverageAround(img, static_cast<int>(modelFront.x), static_cast<int>(modelFront.y));
  EXPECT_GT(model.r, 0.45f) << model.r << " " << model.g << " " << model.b;
  EXPECT_GT(model.r, model.g + 0.15f);
  EXPECT_GT(model.g, model.b - 0.05f);
  EXPECT_LT(model.b, 0.25f);

  // The podium in grey beside the model.
  Vec3 podium = camera.WorldToScreen({3.6f, 0.5f, 0}, kWidth, kHeight);
  Color stone = AverageAround(img, static_cast<int>(podium.x), static_cast<int>(podium.y));
  EXPECT_LT(std::fabs(stone.r - stone.b), 0.12f);
  EXPECT_GT(stone.r, 0.3f);

  // The panel colour inside the panel away from its text and button; the button colour on the
  // button's edge; white text on the button's middle row.
  EXPECT_TRUE(NearColor(AverageAround(img, 70, 60), panelColor, 0.06f));
  EXPECT_TRUE(NearColor(AverageAround(img, 140, 125), buttonColor, 0.06f));
  int bright = 0;
  for (int x = static_cast<int>(button.x); x < static_cast<int>(button.Right()); ++x)
    for (int y = 110; y < 140; ++y)
      if (NearColor(img.At(x, y).ToColor(), Color::White(), 0.1f)) ++bright;
  EXPECT_GT(bright, 150) << "the button's Cyrillic caption";
  int captionInk = 0;
  for (int x = static_cast<int>(caption.x); x < static_cast<int>(caption.Right()); ++x)
    for (int y = static_cast<int>(caption.y); y < static_cast<int>(caption.Top()); ++y)
      if (!NearColor(img.At(x, y).ToColor(), panelColor, 0.15f)) ++captionInk;
  EXPECT_GT(captionInk, 400) << "the caption over the panel";

  // The ribbon's dots and the sparks add bright pixels where they are.
  auto brightAround = [&](Vec3 world, int radius) {
    Vec3 s = camera.WorldToScreen(world, kWidth, kHeight);
    int n = 0;
    for (int y = static_cast<int>(s.y) - radius; y <= static_cast<int>(s.y) + radius; ++y)
      for (int x = static_cast<int>(s.x) - radius; x <= static_cast<int>(s.x) + radius; ++x) {
        Color c = img.At(x, y).ToColor();
        if (c.r > 0.8f && c.g > 0.6f) ++n;
      }
    return n;
  };
  EXPECT_GT(brightAround({2.6f, 4.6f, -1}, 20), 40) << "the particle burst";
  float t = 0.5f;
  EXPECT_GT(brightAround({-3.0f + t, 0.8f + 6 * t - 0.5f * 9.81f * t * t, -6 + t * 6}, 12), 8) << "the dotted ribbon";
}

TEST_F(ScreenshotScene, ChangedInstancesAloneAreSentAndShowNextFrame) {
  Shoot("first.png");
  rs->BeginFrame();
  rs->EndFrame(camera);
  EXPECT_EQ(rs->Stats().instanceBytesUploaded, 0u);

  // Recolour the top layer (the last 40 voxels made) blue.
  for (size_t i = voxels.size() - 40; i < voxels.size(); ++i) rs->World().SetColor(voxels[i], Color{0.1f, 0.2f, 0.9f, 1});
  Image img = Shoot("second.png");
  EXPECT_EQ(rs->Stats().instanceBytesUploaded, 40 * sizeof(InstanceGpu));
  Vec3 top = camera.WorldToScreen({0, 3.5f, -0.2f}, kWidth, kHeight);
  Color c = AverageAround(img, static_cast<int>(top.x), static_cast<int>(top.y));
  EXPECT_GT(c.b, c.r + 0.2f) << c.r << " " << c.g << " " << c.b;
  Vec3 low = camera.WorldToScreen({0, 1.3f, -0.2f}, kWidth, kHeight);
  Color below = AverageAround(img, static_cast<int>(low.x), static_cast<int>(low.y));
  EXPECT_GT(below.r, below.b + 0.2f) << "the rest keeps its colour";
}

TEST_F(ScreenshotScene, CaptureWritesTheCurrentFrameAndBadPathsFailCleanly) {
  rs->BeginFrame();
  DrawUi();
  rs->EndFrame(camera);
  std::string error;
  ASSERT_TRUE(rs->CaptureScreenshot(dir / "now.png", error)) << error;
  Image img;
  ASSERT_TRUE(Image::ReadPng(dir / "now.png", img, error)) << error;
  EXPECT_TRUE(NearColor(AverageAround(img, 70, 60), panelColor, 0.06f));

  EXPECT_FALSE(rs->CaptureScreenshot(dir / "no" / "such" / "dir.png", error));
  EXPECT_FALSE(error.empty());
}

TEST(RenderModes, NullWithoutDisplayOffscreenForScreenshots) {
  TestEngine run;
  EXPECT_EQ(ChooseRenderMode(false, false), RenderMode::Null);
  EXPECT_EQ(ChooseRenderMode(false, true), RenderMode::Window);
  EXPECT_EQ(ChooseRenderMode(true, true), RenderMode::Offscreen);
  EXPECT_EQ(ChooseRenderMode(true, false), RenderMode::Offscreen);

  std::string error;
  auto rs = RenderSystem::Create(RenderMode::Null, {}, error);
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Renderer().Kind(), RendererKind::Null);
  EXPECT_EQ(rs->Width(), 540);
  EXPECT_EQ(rs->Height(), 960);
  rs->World().CreateInstance(Mesh::Cube(), MaterialLibrary::Shared().Find("Default"));
  rs->BeginFrame();
  rs->EndFrame(CameraView{});
  EXPECT_EQ(rs->Stats().drawCalls, 1);
  EXPECT_FALSE(rs->CaptureScreenshot("/tmp/never-written.png", error));
  EXPECT_NE(error.find("no pixels"), std::string::npos);
}

}  // namespace
}  // namespace engine::render
