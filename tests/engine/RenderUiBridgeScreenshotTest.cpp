// A UI tree built with the UI components, drawn by the scene renderer offscreen (SDL's
// offscreen driver and Mesa, no display) and written to PNG; pixels checked in a few places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "engine/camera/Camera.h"
#include "engine/render/PixelProbe.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateUi.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTree.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;

// A point to probe: what names it in a failure message, and x and y are image pixels with y
// counted up from the bottom row.
struct Pixel {
  const char* what;
  int x, y;
};

// Each test gets its own engine, offscreen renderer and UI tree. A test may alter the tree before
// it calls Shoot, which runs the frames that draw it. The renderer is built on engine, so it is
// declared after it and released before it.
struct UiScreenshot : ::testing::Test {
  vktest::TempDir temp;
  TestEngine engine;
  std::unique_ptr<SceneRenderer> renderer;
  // These colours are both given to the tree and expected by the probes, so a change here moves
  // both sides together. Keep them further apart than the tolerances: background and panelColor
  // differ by 0.75 in blue, against a tolerance of 0.06.
  const Color background{0.08f, 0.08f, 0.1f, 1};
  const Color panelColor{0.2f, 0.45f, 0.85f, 1};
  const Color buttonColor{0.25f, 0.8f, 0.3f, 1};
  const Color fillColor{0.9f, 0.2f, 0.2f, 1};
  const Color labelColor{1, 1, 0, 1};
  int clicks = 0;

  void SetUp() override {
    std::string error;
    auto system = RenderSystem::Create(RenderMode::Offscreen, WindowOptions{"Vorlakin", 540, 960}, error);
    // A failure here leaves SetUp, and the test body is then skipped. TearDown still runs, and
    // resetting the null renderer does nothing.
    ASSERT_TRUE(system) << "offscreen OpenGL through SDL's offscreen driver is required: " << error;
    renderer = std::make_unique<SceneRenderer>(engine, std::move(system));
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = Camera::kMainCameraTag;
    cameraObject->AddComponent<Camera>()->backgroundColor = background;
    BuildUi();
  }
  void TearDown() override { renderer.reset(); }

  // Position is the offset of the element's centre from its parent's centre, in canvas units with
  // y up. The panel's centre is (540, 960 - 200) = (540, 760), so Play at (0, -250) is centred on
  // (540, 510), which is pixel (270, 255).
  GameObject* Element(const char* name, Transform& parent, Vec2 position, Vec2 size) {
    GameObject* go = Ui::CreateElement(name, &parent);
    RectTransform& rt = RectTransform::Require(*go);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return go;
  }

  // At 540 x 960 the canvas scales its 1080 x 1920 units by one half:
  //   the panel    (70, 155) - (470, 605), sliced, blue;
  //   the button   (145, 210) - (395, 300), sliced round button, green, with "Играть" in white;
  //   the dial     (195, 680) - (345, 830), a quarter filled clockwise from the top, red;
  //   the label    "AVG:60" in yellow from 10 px below and right of the top-left corner.
  void BuildUi() {
    Canvas* canvas = Ui::CreateCanvas("Canvas");
    Transform& root = canvas->gameObject()->transform();
    GameObject* panel = Element("Panel", root, {0, -200}, {800, 900});
    // The component is written engine::Image because plain Image in this namespace is the picture
    // that Shoot returns.
    auto* panelImage = panel->AddComponent<engine::Image>();
    panelImage->SetSprite("Panel");
    panelImage->type = ImageType::Sliced;
    panelImage->color = panelColor;

    GameObject* play = Element("Play", panel->transform(), {0, -250}, {500, 180});
    auto* playImage = play->AddComponent<engine::Image>();
    playImage->SetSprite("RoundButton");
    playImage->type = ImageType::Sliced;
    playImage->color = buttonColor;
    auto* button = play->AddComponent<Button>();
    button->colors.normalColor = Color::White();
    button->onClick.AddListener([this] { ++clicks; });
    GameObject* caption = Ui::CreateElement("Caption", &play->transform());
    // The caption fills the whole button, so the centred text lands around the button's own
    // middle, where the ink is counted later.
    RectTransform::Require(*caption).Stretch();
    Text* text = caption->AddComponent<Text>();
    text->text = "Играть";
    text->fontSize = 90;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::White();
    text->raycastTarget = false;

    GameObject* dial = Element("Dial", root, {0, 550}, {300, 300});
    auto* dialImage = dial->AddComponent<engine::Image>();
    dialImage->SetSprite("White");
    dialImage->type = ImageType::Filled;
    dialImage->fillMethod = engine::FillMethod::Radial360;
    // Origin 2 is the top. A quarter turn clockwise from there covers the upper right quadrant, x
    // 270 to 345 and y 755 to 830.
    dialImage->fillOrigin = 2;
    dialImage->fillClockwise = true;
    dialImage->SetFillAmount(0.25f);
    dialImage->color = fillColor;

    // The label belongs to no canvas: its rectangle is in pixels with y down from the top. Rows 10
    // to 50 there are rows 910 to 950 of the image. A local struct cannot reach the fixture's
    // members, so the yellow is written out.
    struct Counter : Component {
      void OnImmediateUi() override { ImmediateUi::Label({10, 10, 300, 40}, "AVG:60", 32, Color{1, 1, 0, 1}); }
    };
    GameObject::Create("Frame rate")->AddComponent<Counter>();
  }

  Image Shoot(const std::string& name) {
    engine.StepFrames(2);
    const fs::path path = temp.Path() / name;
    bool done = false, ok = false;
    std::string error;
    // The callback writes to locals of this function, so it has to run before Shoot returns; the
    // single Step below is expected to bring it. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(renderer->RequestScreenshot(path, [&](bool success, const std::string& e) {
      done = true;
      ok = success;
      error = e;
    }));
    engine.Step();
    EXPECT_TRUE(done);
    EXPECT_TRUE(ok) << error;
    Image img;
    EXPECT_TRUE(Image::ReadPng(path, img, error)) << error;
    // The directory named by the variable must already exist: copy_file creates none and throws on
    // failure.
    if (const char* keep = std::getenv("VK_KEEP_SCREENSHOTS")) fs::copy_file(path, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    return img;
  }
};

TEST_F(UiScreenshot, PanelButtonCyrillicCaptionDialAndLabelAreDrawnWhereTheTreePutsThem) {
  Image img = Shoot("ui.png");
  ASSERT_EQ(img.Width(), 540);
  ASSERT_EQ(img.Height(), 960);

  // The first two points lie 25 to 30 pixels inside opposite corners of the panel, so a shifted or
  // wrongly sized panel misses one of them.
  for (Pixel p : {Pixel{"panel, top-left part", 100, 575}, Pixel{"panel, bottom-right part", 440, 180},
                  Pixel{"panel, between the button and its top", 270, 450}}) {
    Color c = AverageAround(img, p.x, p.y);
    EXPECT_TRUE(NearColor(c, panelColor, 0.06f)) << p.what << ": " << c.r << " " << c.g << " " << c.b;
  }
  for (Pixel p : {Pixel{"button, left of the caption", 168, 262}, Pixel{"button, right of the caption", 372, 262}}) {
    Color c = AverageAround(img, p.x, p.y);
    EXPECT_TRUE(NearColor(c, buttonColor, 0.06f)) << p.what << ": " << c.r << " " << c.g << " " << c.b;
  }
  for (Pixel p : {Pixel{"the dial's filled quarter", 310, 795}}) {
    Color c = AverageAround(img, p.x, p.y);
    EXPECT_TRUE(NearColor(c, fillColor, 0.06f)) << p.what << ": " << c.r << " " << c.g << " " << c.b;
  }
  // The two dial points tell wrong fills apart: (230, 795) would be red if the fill ran
  // anticlockwise, and (300, 715) if it went past a quarter.
  for (Pixel p : {Pixel{"the dial's empty top-left quarter", 230, 795}, Pixel{"the dial's empty bottom half", 300, 715},
                  Pixel{"between the panel and the dial", 270, 640}, Pixel{"left of the panel", 35, 380},
                  Pixel{"right of the dial", 500, 760}, Pixel{"below the panel", 270, 60},
                  Pixel{"the top-right corner", 525, 945}}) {
    Color c = AverageAround(img, p.x, p.y);
    EXPECT_TRUE(NearColor(c, background, 0.03f)) << p.what << ": " << c.r << " " << c.g << " " << c.b;
  }

  // The caption: white strokes around the button's middle, where the button alone is green.
  int ink = 0;
  for (int y = 240; y < 272; ++y)
    for (int x = 200; x < 340; ++x)
      if (Color c = img.At(x, y).ToColor(); c.r > buttonColor.r + 0.3f && c.b > buttonColor.b + 0.3f) ++ink;
  EXPECT_GT(ink, 300) << "the letters of \"Играть\"";
  int stray = 0;
  for (int y = 215; y < 295; ++y)
    for (int x = 150; x < 185; ++x)
      if (Color c = img.At(x, y).ToColor(); c.r > buttonColor.r + 0.3f && c.b > buttonColor.b + 0.3f) ++stray;
  EXPECT_EQ(stray, 0) << "centred, the caption leaves the button's ends alone";

  // The frame-rate label: yellow ink near the top-left corner, none in the bottom-left.
  auto yellow = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (Color c = img.At(x, y).ToColor(); c.r > 0.7f && c.g > 0.7f && c.b < 0.3f) ++n;
    return n;
  };
  EXPECT_GT(yellow(10, 910, 200, 950), 150) << "the label, from the top-left, y down";
  EXPECT_EQ(yellow(10, 10, 200, 50), 0) << "not flipped to the bottom";
}

TEST_F(UiScreenshot, HiddenAndFadedElementsChangeThePicture) {
  GameObject* panel = UiTree::Find("Canvas/Panel");
  ASSERT_TRUE(panel);
  auto* group = panel->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  UiTree::Find("Canvas/Dial")->SetActive(false);
  Image img = Shoot("faded.png");
  // At half alpha the panel mixes evenly with what lies behind it: blue becomes (0.1 + 0.85) / 2 =
  // 0.475 and red (0.08 + 0.2) / 2 = 0.14.
  Color half = AverageAround(img, 100, 575);
  EXPECT_TRUE(NearColor(half, Color::Lerp(background, panelColor, 0.5f), 0.06f)) << half.r << " " << half.g << " " << half.b;
  EXPECT_TRUE(NearColor(AverageAround(img, 310, 795), background, 0.03f)) << "the dial is gone";
}

}  // namespace
}  // namespace engine::render
