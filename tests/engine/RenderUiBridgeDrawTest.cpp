// The UI tree as the scene renderer puts it into the 2D list, read back from the list's
// geometry without a GL context: places, transforms, fills, slices, clips, alpha, order,
// texts in the real font and the immediate-mode labels over everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/TestEngine.h"
#include "engine/camera/Viewport.h"
#include "engine/render/GeneratedArt.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/UiSprites.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateUi.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace engine::render {
namespace {

// Corners start inverted, so an empty vertex range gives min above max and fails a bounds check
// instead of passing as a zero-sized box.
struct Bounds {
  Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  Vec2 Center() const { return (min + max) * 0.5f; }
};

// Covers the vertices from first up to but not including end. The end is cut to the vector's size,
// so the default takes in the rest of the list, and a narrower range picks out one element.
Bounds BoundsOf(const std::vector<StreamVertex>& v, size_t first = 0, size_t end = SIZE_MAX) {
  Bounds b;
  for (size_t i = first; i < std::min(end, v.size()); ++i) {
    b.min = {std::min(b.min.x, v[i].position.x), std::min(b.min.y, v[i].position.y)};
    b.max = {std::max(b.max.x, v[i].position.x), std::max(b.max.y, v[i].position.y)};
  }
  return b;
}

// The expected edges come in the order left, bottom, right, top, with y counted upwards.
void ExpectBounds(const Bounds& b, float x0, float y0, float x1, float y1, float tolerance = 0.01f) {
  EXPECT_NEAR(b.min.x, x0, tolerance) << "left";
  EXPECT_NEAR(b.min.y, y0, tolerance) << "bottom";
  EXPECT_NEAR(b.max.x, x1, tolerance) << "right";
  EXPECT_NEAR(b.max.y, y1, tolerance) << "top";
}

// Runs a whole engine with a canvas and a scene renderer in Null mode, which still fills the 2D
// list. Members are built in the order they are declared, so the viewport size is in place before
// the engine starts, and the renderer, which is given the engine, is released before it.
struct BridgeDraw : ::testing::Test {
  ScopedViewportSize size{{540, 960}};  // half the reference resolution: the canvas scales by 0.5
  TestEngine engine;
  std::unique_ptr<SceneRenderer> renderer;
  Canvas* canvas = nullptr;

  void SetUp() override {
    std::string error;
    renderer = std::make_unique<SceneRenderer>(engine, RenderSystem::Create(RenderMode::Null, {}, error));
    canvas = Ui::CreateCanvas("Canvas");
  }
  void TearDown() override { renderer.reset(); }

  // Position and size are in canvas units, so they come out halved in pixels. Without a parent the
  // element goes directly under the canvas; otherwise its position is relative to the parent, and
  // it shares that parent's masks and groups. The element belongs to the scene, and callers hold
  // only a plain pointer.
  GameObject* Element(const char* name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    GameObject* go = Ui::CreateElement(name, parent ? &parent->transform() : &canvas->gameObject()->transform());
    RectTransform& rt = RectTransform::Require(*go);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return go;
  }
  // The engine:: prefix is needed because a bare Image in this namespace is the pixel image. The
  // fixture's member called engine does not get in the way, since lookup before :: considers only
  // namespaces, types and templates.
  engine::Image* ImageAt(const char* name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    return Element(name, pos, size, parent)->AddComponent<engine::Image>();
  }
  // Steps the engine by one frame, during which the renderer refills its list, and returns that
  // list's own geometry. The result is a reference, so values from one frame must be read before
  // the next call.
  const StreamGeometry& Frame() {
    engine.Step();
    return renderer->Ui().Geometry();
  }
  static Rect ScreenOf(Component* c) {
    engine::Rect r = RectTransform::Of(c->gameObject())->ScreenRect();
    return {r.x, r.y, r.width, r.height};
  }
};

TEST_F(BridgeDraw, ElementsLandOnTheirScreenRectanglesWithYUp) {
  // The list and the UI both count pixels from the bottom-left: an element in the canvas's
  // top-right corner ends at the list's top-right corner.
  struct Case {
    const char* name;
    Vec2 anchor, position, size;
    // In pixels, after the canvas scale. For the top-right case the centre is at (1080 - 100, 1920
    // - 50) = (980, 1870) in canvas units, so the edges at 880 to 1080 and 1820 to 1920 become 440
    // to 540 and 910 to 960.
    Bounds expected;
  };
  const Case cases[] = {
      {"top-right", {1, 1}, {-100, -50}, {200, 100}, {{440, 910}, {540, 960}}},
      {"bottom-left", {0, 0}, {100, 50}, {200, 100}, {{0, 0}, {100, 50}}},
      {"centre", {0.5f, 0.5f}, {0, 400}, {400, 200}, {{170, 630}, {370, 730}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Image* image = ImageAt(c.name, c.position, c.size);
    // Equal minimum and maximum anchors pin the element to one point, so its size delta is its
    // full size and does not stretch with the parent.
    RectTransform::Of(image->gameObject())->SetAnchors(c.anchor, c.anchor);
    const StreamGeometry& g = Frame();
    EXPECT_EQ(renderer->Ui().Width(), 540);
    EXPECT_EQ(renderer->Ui().Height(), 960);
    ASSERT_EQ(g.Vertices().size(), 4u);
    ExpectBounds(BoundsOf(g.Vertices()), c.expected.min.x, c.expected.min.y, c.expected.max.x, c.expected.max.y);
    // Hidden before the next case, which expects the list to hold only its own four vertices.
    image->gameObject()->SetActive(false);
  }
}

TEST_F(BridgeDraw, RotatedAndScaledElementsFollowTheirTransform) {
  engine::Image* image = ImageAt("spinner", {0, 0}, {200, 100});
  Transform& t = image->gameObject()->transform();
  // A turn about z keeps the element in the screen plane. With the canvas scale its sides are 200
  // * 0.5 * 1.5 = 150 and 75 pixels long.
  t.SetLocalEulerAngles({0, 0, 30});
  t.SetLocalScale({1.5f, 1.5f, 1});
  const StreamGeometry& g = Frame();
  ASSERT_EQ(g.Vertices().size(), 4u);
  // The quad's corners are the element's world corners (bottom-left, bottom-right, top-right,
  // top-left in the list; bottom-left, top-left, top-right, bottom-right in the element).
  auto corners = RectTransform::Of(image->gameObject())->GetWorldCorners();
  // Maps each list corner to the element's index for it, because the two go round the rectangle in
  // opposite directions.
  const int order[4] = {0, 3, 2, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(g.Vertices()[i].position.x, corners[order[i]].x, 1e-3) << i;
    EXPECT_NEAR(g.Vertices()[i].position.y, corners[order[i]].y, 1e-3) << i;
  }
  // Counter-clockwise by 30 degrees: the bottom-right corner rose above the bottom-left one.
  EXPECT_GT(g.Vertices()[1].position.y, g.Vertices()[0].position.y + 50);
}

TEST_F(BridgeDraw, FillsSlicesAspectAndTextureOffsetsReachTheList) {
  // A 400 x 200 element at the screen's centre: 200 x 100 pixels from (170, 430) to (370, 530).
  struct Case {
    const char* name;
    ImageType type;
    engine::FillMethod method;
    FillOrigin origin;
    bool clockwise;
    float amount;
    bool preserveAspect;
    const char* sprite;
    Bounds expected;
    // A plain or linearly filled image is one quad of 4, and a sliced one is 9 pieces of 4, which
    // makes 36.
    size_t vertices;
  };
  const Case cases[] = {
      {"simple", ImageType::Simple, engine::FillMethod::Horizontal, 0, true, 1, false, "", {{170, 430}, {370, 530}}, 4},
      {"left quarter", ImageType::Filled, engine::FillMethod::Horizontal, 0, true, 0.25f, false, "White", {{170, 430}, {220, 530}}, 4},
      {"right half", ImageType::Filled, engine::FillMethod::Horizontal, 1, true, 0.5f, false, "White", {{270, 430}, {370, 530}}, 4},
      {"top half", ImageType::Filled, engine::FillMethod::Vertical, 1, true, 0.5f, false, "White", {{170, 480}, {370, 530}}, 4},
      {"radial from the top, clockwise", ImageType::Filled, engine::FillMethod::Radial360, 2, true, 0.25f, false, "White",
       {{270, 480}, {370, 530}}, 6},
      {"radial from the top, counter-clockwise", ImageType::Filled, engine::FillMethod::Radial360, 2, false, 0.25f, false,
       "White", {{170, 480}, {270, 530}}, 6},
      {"sliced", ImageType::Sliced, engine::FillMethod::Horizontal, 0, true, 1, false, "Panel", {{170, 430}, {370, 530}}, 36},
      {"square coin kept square", ImageType::Simple, engine::FillMethod::Horizontal, 0, true, 1, true, "Coin",
       {{220, 430}, {320, 530}}, 4},
  };
  engine::Image* image = ImageAt("image", {0, 0}, {400, 200});
  // One element serves the whole table, so each pass sets every property the cases vary; one left
  // out would carry over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image->type = c.type;
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->SetFillAmount(c.amount);
    image->preserveAspect = c.preserveAspect;
    image->SetSprite(c.sprite);
    const StreamGeometry& g = Frame();
    EXPECT_EQ(g.Vertices().size(), c.vertices);
    // The coin case fits a square into 200 x 100 pixels: the side is the smaller 100, centred, so
    // x runs from 220 to 320. The radial quarters start from the centre at (270, 480).
    ExpectBounds(BoundsOf(g.Vertices()), c.expected.min.x, c.expected.min.y, c.expected.max.x, c.expected.max.y);
    ASSERT_EQ(g.Batches().size(), 1u);
    if (*c.sprite)
      EXPECT_EQ(g.Batches()[0].texture, GeneratedArt::GetTexture(*GeneratedArt::FromName(c.sprite)));
    else
      EXPECT_FALSE(g.Batches()[0].texture);
  }

  // Undoes the last table row's aspect setting and makes the type explicit, so the four vertices
  // below are the full quad and carry the complete 0 to 1 range before scale and offset.
  image->type = ImageType::Simple;
  image->preserveAspect = false;
  image->materialOffset = {0.25f, 0.5f};
  image->materialScale = {2, 3};
  const StreamGeometry& g = Frame();
  ASSERT_EQ(g.Vertices().size(), 4u);
  EXPECT_NEAR(g.Vertices()[0].uv.x, 0.25f, 1e-5);  // uv (0, 0) * scale + offset
  EXPECT_NEAR(g.Vertices()[0].uv.y, 0.5f, 1e-5);
  EXPECT_NEAR(g.Vertices()[2].uv.x, 2.25f, 1e-5);  // uv (1, 1) * scale + offset
  EXPECT_NEAR(g.Vertices()[2].uv.y, 3.5f, 1e-5);

  // An amount of 0 matters only for the Filled type, so the type is changed together with it
  // before the frame is drawn.
  image->SetFillAmount(0);
  image->type = ImageType::Filled;
  EXPECT_TRUE(Frame().Empty()) << "an empty fill draws nothing";
}

TEST_F(BridgeDraw, ColoursAlphaClipsAndOrderFollowTheTree) {
  GameObject* panel = Element("panel", {0, 0}, {600, 400});
  auto* panelImage = panel->AddComponent<engine::Image>();
  panelImage->color = Color{0.2f, 0.4f, 0.8f, 1};
  panel->AddComponent<RectMask>();
  // The group sits on the same object as the panel's image, and its alpha covers that image as
  // well as the children.
  auto* group = panel->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  // A child hanging over the panel's right edge, half transparent itself.
  engine::Image* child = ImageAt("child", {250, 0}, {200, 100}, panel);
  child->SetSprite("RoundButton");
  child->color = Color{1, 0, 0, 0.5f};
  GameObject* label = Element("label", {0, -150}, {400, 80}, panel);
  Text* text = label->AddComponent<Text>();
  text->text = "Уровень 3";
  text->color = Color::Black();

  const StreamGeometry& g = Frame();
  const auto& b = g.Batches();
  ASSERT_EQ(b.size(), 3u) << "panel, button, text: one run each, in the tree's order";
  EXPECT_FALSE(b[0].texture);
  EXPECT_EQ(b[1].texture, GeneratedArt::GetTexture(ArtKind::RoundButton));
  EXPECT_EQ(b[2].texture, Font::Default()->Atlas());
  // The mask clips its whole subtree to its screen rectangle: (120, 380) to (420, 580).
  for (const StreamBatch& batch : b) {
    ASSERT_TRUE(batch.clip.has_value());
    EXPECT_EQ(*batch.clip, (PixelRect{120, 380, 300, 200}));
  }
  const auto& v = g.Vertices();
  // Colour channels are scaled by 255, so 0.2 gives 51, while the group's 0.5 gives 127.5, rounded
  // to 128. Only alpha is multiplied by the group; the red, green and blue values stay as they
  // were set.
  EXPECT_EQ(v[0].color, (Rgba8{51, 102, 204, 128})) << "the group's alpha";
  // Vertices 4 to 7 are the child's quad, with alpha 0.5 * 0.5 * 255 = 63.75, rounded to 64. The
  // text begins at vertex 8.
  EXPECT_EQ(v[4].color, (Rgba8{255, 0, 0, 64})) << "the group's alpha times the image's";
  EXPECT_EQ(v[8].color, (Rgba8{0, 0, 0, 128}));
  ExpectBounds(BoundsOf(v, 4, 8), 345, 455, 445, 505);  // drawn in full; the clip cuts it
}

TEST_F(BridgeDraw, TextsAreLaidOutInTheRealFontAndMeasuredWithIt) {
  std::shared_ptr<Font> font = Font::Default();
  ASSERT_TRUE(font);
  GameObject* go = Element("caption", {0, 0}, {600, 200});
  Text* text = go->AddComponent<Text>();
  text->text = "Играть";
  text->fontSize = 80;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::White();

  // Layouts see the font's own measure, in the element's units.
  EXPECT_EQ(text->PreferredSize(), font->Measure("Играть", 80));
  text->text = "Играть снова и снова";
  // The second value is the width the lines may take, in the same units as the font size, before
  // the canvas scale.
  EXPECT_EQ(text->PreferredSize(300), font->Measure(text->text, 80, 300));
  EXPECT_GT(text->PreferredSize(300).y, 150) << "wrapped to several lines";
  // With wrapping off the given width must be ignored, so the result equals the measure without a
  // limit.
  text->wrap = false;
  EXPECT_EQ(text->PreferredSize(300), font->Measure(text->text, 80));
  // Back to the single word, since the quad count and the widths below are worked out for its six
  // letters.
  text->text = "Играть";

  const StreamGeometry& g = Frame();
  ASSERT_EQ(g.Vertices().size(), 6u * 4) << "one quad per Cyrillic letter";
  // Centred in the element's screen rectangle (120, 430) - (420, 530), 40 px high at half scale.
  Bounds b = BoundsOf(g.Vertices());
  // The bounds enclose the drawn glyphs, not the line box, so their centre may differ a little
  // from the rectangle's; more room is given vertically, where ascenders and descenders are
  // uneven.
  EXPECT_NEAR(b.Center().x, 270, 3);
  EXPECT_NEAR(b.Center().y, 480, 6);
  // The ink is the advance less the outer letters' side bearings.
  EXPECT_LE(b.max.x - b.min.x, font->Measure("Играть", 40).x);
  // Font size 80 at half scale is measured as 40. The lower limit of 8 px less than the advance
  // catches text drawn at a wrong scale.
  EXPECT_GT(b.max.x - b.min.x, font->Measure("Играть", 40).x - 8);

  struct Align {
    TextAnchor anchor;
    float x, y;  // the side the text keeps to, or -1
  };
  for (Align a : {Align{TextAnchor::UpperLeft, 120, 530}, Align{TextAnchor::LowerRight, 420, 430}}) {
    text->alignment = a.anchor;
    // Reduced to bounds at once, because the vertices are replaced when the other alignment is
    // drawn.
    Bounds ab = BoundsOf(Frame().Vertices());
    if (a.anchor == TextAnchor::UpperLeft) {
      EXPECT_NEAR(ab.min.x, a.x, 4);
      EXPECT_NEAR(ab.max.y, a.y, 8);
    } else {
      EXPECT_NEAR(ab.max.x, a.x, 4);
      EXPECT_NEAR(ab.min.y, a.y, 12);  // the descender room under the baseline
    }
  }

  // Without the renderer, layouts fall back to the estimate.
  const Vec2 real = text->PreferredSize();
  // Removing the renderer takes its font measure away from the text component, which must keep
  // working without it. TearDown resets the pointer again, and that does nothing on an empty one.
  renderer.reset();
  EXPECT_NE(text->PreferredSize(), real);
}

TEST_F(BridgeDraw, FontNamesPickAFaceAndNeverAPathOutsideTheFontFolder) {
  struct Case {
    const char* font;
    FontStyle style;
    // Whether the lookup ends at the very object Font::Default() returns. The bold style of a
    // known family is a face of its own, while a name that cannot be used falls back to the
    // default even when bold was asked for.
    bool defaultFace;
    bool warned;
  };
  const Case cases[] = {
      {"DejaVuSans", FontStyle::Normal, true, false},
      {"DejaVuSans", FontStyle::Bold, false, false},
      {"DejaVuSerif", FontStyle::Normal, false, false},
      {"../../../etc/passwd", FontStyle::Normal, true, true},
      {"NoSuchFace", FontStyle::Bold, true, true},
  };
  Text* text = Element("caption", {0, 0}, {600, 200})->AddComponent<Text>();
  text->text = "Счёт 42";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    // Cleared for each case so that a warning from an earlier name cannot satisfy or spoil the
    // check at the end.
    engine.log().Clear();
    text->font = c.font;
    text->fontStyle = c.style;
    std::shared_ptr<Font> face = UiRenderer::FontFor(c.font, c.style);
    ASSERT_TRUE(face);
    // Compares the pointers, so the default has to be the same shared object and not a second copy
    // of that face.
    EXPECT_EQ(face == Font::Default(), c.defaultFace);
    const StreamGeometry& g = Frame();
    ASSERT_EQ(g.Batches().size(), 1u);
    // Glyph quads refer to one face's atlas, so measuring in one face and drawing in another would
    // give wrong widths; both must come from the same lookup.
    EXPECT_EQ(g.Batches()[0].texture, face->Atlas()) << "drawn in the face it is measured in";
    EXPECT_EQ(text->PreferredSize(), face->Measure(text->text, static_cast<float>(text->fontSize)));
    EXPECT_EQ(engine.log().Contains(LogLevel::Warning, c.font), c.warned);
  }
}

TEST_F(BridgeDraw, ImmediateLabelsGoOverTheTreeFromTheTopLeft) {
  struct Counter : Component {
    // The rectangle is in screen pixels counted down from the top-left and is not halved by the
    // canvas scale.
    void OnImmediateUi() override { ImmediateUi::Label({5, 10, 300, 30}, "AVG:60", 20, Color{1, 1, 0, 1}); }
  };
  // At half scale 1080 x 1920 fills the 540 x 960 screen, so the label necessarily overlaps it and
  // the order of the two batches decides what is seen.
  ImageAt("backdrop", {0, 0}, {1080, 1920})->color = Color::Black();
  GameObject::Create("fps")->AddComponent<Counter>();
  const StreamGeometry& g = Frame();
  const auto& b = g.Batches();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_FALSE(b[0].texture) << "the tree first";
  EXPECT_EQ(b[1].texture, Font::Default()->Atlas()) << "the label over it";
  // Skips the backdrop's four vertices; what follows belongs to the label.
  Bounds label = BoundsOf(g.Vertices(), 4);
  EXPECT_GE(label.min.x, 5);
  // The label's y of 10 from the top becomes 960 - 10 = 950 in the list, which counts upwards. The
  // glyph tops must lie between 944 and 950.5.
  EXPECT_LE(label.max.y, 960 - 10 + 0.5f);
  EXPECT_GT(label.max.y, 960 - 10 - 6) << "its top near the rectangle's top, 10 px below the screen's";
  EXPECT_EQ(g.Vertices().back().color, (Rgba8{255, 255, 0, 255}));
}

TEST_F(BridgeDraw, SpritesComeFromTheCatalogueAndMissingOnesDrawNothing) {
  // Twice as wide as it is high, so that keeping the aspect gives a result different from the
  // square element.
  auto texture = std::make_shared<Texture>("icon", Image(16, 8, {255, 255, 255, 255}));
  UiSprites::Register("icon_coin", Sprite::FromTexture(texture));
  engine::Image* known = ImageAt("known", {0, 0}, {100, 100});
  known->SetSprite("icon_coin");
  known->preserveAspect = true;
  engine::Image* missing = ImageAt("missing", {0, 300}, {100, 100});
  missing->SetSprite("icon_nowhere");
  // The name is looked up as soon as it is set: the flag and the logged error are both there
  // before a frame has been drawn.
  EXPECT_TRUE(missing->spriteMissing());
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "icon_nowhere"));

  const StreamGeometry& g = Frame();
  // A single batch shows that the missing image left nothing behind, not even an untextured
  // rectangle.
  ASSERT_EQ(g.Batches().size(), 1u);
  EXPECT_EQ(g.Batches()[0].texture, texture);
  // The element covers 50 x 50 px around (270, 480). The full width is kept and the height becomes
  // 25, so y runs from 480 - 12.5 to 480 + 12.5.
  ExpectBounds(BoundsOf(g.Vertices()), 245, 467.5f, 295, 492.5f);  // 2:1, as the picture

  // A name given before the catalogue knew better is caught when drawn, and reported once.
  UiSprites::Unregister("icon_coin");
  EXPECT_TRUE(Frame().Empty());
  // A second frame with the sprite still absent, which would add another error if the report were
  // made on every draw.
  Frame();
  auto errors = engine.log().Texts(LogLevel::Error);
  // Counts only messages that name this sprite, because the log still holds the earlier error
  // about icon_nowhere.
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& e) { return e.find("icon_coin") != std::string::npos; }), 1);
}

}  // namespace
}  // namespace engine::render
