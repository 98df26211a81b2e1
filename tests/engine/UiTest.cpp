/*
 * Drives the UI through its public calls and queued input, and checks rectangles, clicks, draw
 * items and events after an update. The fixture opens a 1080 x 1920 viewport with one canvas,
 * where one canvas unit is one pixel and the centre is (540, 960). Screen y grows upwards and a
 * rectangle starts at its lower-left corner; most expected numbers follow from that. Input goes
 * into the InputSystem queue and takes effect in the next engine step, while layouts and canvases
 * can also be brought up to date without a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/TestEngine.h"
#include "engine/camera/Viewport.h"
#include "engine/input/InputSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateUi.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTree.h"

using namespace engine;

namespace {

// Compares the four numbers separately and labels them, so a failure says which one is off. The
// tolerance of a thousandth allows for float rounding.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3) << "x";
  EXPECT_NEAR(r.y, y, 1e-3) << "y";
  EXPECT_NEAR(r.width, w, 1e-3) << "width";
  EXPECT_NEAR(r.height, h, 1e-3) << "height";
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { canvas = Ui::CreateCanvas("Canvas"); }
  // A null parent puts the element straight under the canvas. The anchors are left at their
  // default, the parent's centre, so pos is the offset between the two centres: {0, 0} on the
  // canvas lands at (540, 960).
  GameObject* Element(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
    GameObject* go = Ui::CreateElement(name, parent ? &parent->transform() : &canvas->gameObject()->transform());
    RectTransform& rt = RectTransform::Require(*go);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return go;
  }
  // The Image gives pointers something to hit. The listener keeps the clicks pointer, so the
  // counter must live as long as the button can still be pressed.
  Button* MakeButton(const char* name, GameObject* parent, Vec2 pos, Vec2 size, int* clicks) {
    GameObject* go = Element(name, parent, pos, size);
    go->AddComponent<Image>();
    Button* b = go->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // One step handles both the press and the release, so a click has been counted when this
  // returns.
  void Tap(Vec2 p) {
    InputSystem::Get().QueueTap(p);
    engine.Step();
  }

  // Comes before the engine, so the viewport is set first and put back last.
  ScopedViewportSize size{{1080, 1920}};
  TestEngine engine;
  Canvas* canvas = nullptr;
};

}  // namespace

TEST_F(UiTest, CanvasScalesTheReferenceResolutionToTheViewport) {
  // Replaces the fixture's size until the test ends.
  ScopedViewportSize half({540, 960});
  GameObject* corner = Element("corner", nullptr, {-100, -50}, {200, 100});
  RectTransform& rt = RectTransform::Require(*corner);
  // Now measured from the top-right corner: a centre at (-100, -50) with half sizes 100 and 50
  // makes the element touch that corner exactly.
  rt.SetAnchors({1, 1}, {1, 1});
  Ui::UpdateCanvases();
  // Both sides are half the reference: 540 / 1080 = 960 / 1920 = 0.5.
  EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-6);
  ExpectRect(rt.ScreenRect(), 440, 910, 100, 50);  // the top-right corner of a 540 x 960 window
  // The canvas keeps its own rectangle in reference units around its centre; the scale is applied
  // on the way to the screen.
  ExpectRect(canvas->rectTransform().rect(), -540, -960, 1080, 1920);

  ScopedViewportSize wide({1080, 960});  // twice as wide as the reference aspect
  Ui::UpdateCanvases();
  // Width and height ratios are averaged as logarithms. Here they are 1 and 0.5, so k = 2^(0 -
  // 0.5), about 0.707, where a plain average would give 0.75.
  float k = std::exp2(0.5f * std::log2(1.0f) + 0.5f * std::log2(0.5f));
  EXPECT_NEAR(canvas->scaleFactor(), k, 1e-5);
  // Whatever the scale, an element anchored to the corner still ends at the window's edge.
  EXPECT_NEAR(rt.ScreenRect().xMax(), 1080, 1e-3);
  EXPECT_NEAR(rt.ScreenRect().yMax(), 960, 1e-3);
}

TEST_F(UiTest, RectTransformFollowsAnchorsParentSizeAndTransformMoves) {
  GameObject* panel = Element("panel", nullptr, {0, 0}, {400, 300});
  GameObject* fill = Element("fill", panel, {0, 0}, {0, 0});
  RectTransform& f = RectTransform::Require(*fill);
  f.Stretch();
  // A stretched element with no size delta takes the panel's rectangle: 540 - 200 = 340 and 960 -
  // 150 = 810.
  ExpectRect(f.ScreenRect(), 340, 810, 400, 300);
  RectTransform::Require(*panel).SetSizeDelta({600, 300});
  // No canvas update comes between, so the rectangle must be right as soon as it is read after the
  // parent's change.
  ExpectRect(f.ScreenRect(), 240, 810, 600, 300);

  GameObject* pinned = Element("pinned", panel, {10, 20}, {50, 50});
  RectTransform& p = RectTransform::Require(*pinned);
  p.SetAnchors({0, 0}, {0, 0});
  // The anchor is the panel's lower-left corner, (240, 810). The centre lies (10, 20) from it, and
  // half of 50 leads back to the element's own corner.
  ExpectRect(p.ScreenRect(), 240 + 10 - 25, 810 + 20 - 25, 50, 50);
  RectTransform::Require(*panel).SetSizeDelta({200, 100});  // the parent shrinks: its corner moves
  ExpectRect(p.ScreenRect(), 440 + 10 - 25, 910 + 20 - 25, 50, 50);

  pinned->transform().SetPosition({100, 100, 0});  // moved through the Transform (a tween, a coin)
  // The anchored position is worked back from the place on the screen, measured from the anchor at
  // (440, 910).
  Vec2 ap = p.anchoredPosition();
  EXPECT_NEAR(ap.x, 100 - 440, 1e-3);
  EXPECT_NEAR(ap.y, 100 - 910, 1e-3);
  EXPECT_TRUE(p.ContainsScreenPoint({110, 90}));
  pinned->transform().SetLocalEulerAngles({0, 0, 45});
  // Turned by 45 degrees, the square has its sides 25 from the centre along the diagonals. This
  // point is about 33.9 out on a diagonal, so it is outside.
  EXPECT_FALSE(p.ContainsScreenPoint({124, 124}));  // a corner of the unrotated square
  // Straight up, the turned square reaches 25 times the root of 2, about 35.4, so 34 is inside.
  EXPECT_TRUE(p.ContainsScreenPoint({100, 134}));

  GameObject* loose = GameObject::Create("loose");
  loose->transform().SetPosition({700, 500, 0});
  loose->transform().SetParent(&canvas->gameObject()->transform(), true);  // keeps its place
  RectTransform& l = RectTransform::Require(*loose);
  EXPECT_NEAR(l.ScreenCenter().x, 700, 1e-3);
  // With the place kept, the anchored position counts from the canvas centre: 500 - 960 = -460.
  EXPECT_NEAR(l.anchoredPosition().y, 500 - 960, 1e-3);
}

// A column of fixed rows is rebuilt by hand, then a row that shares out its width is rebuilt by
// the frame.
TEST_F(UiTest, LayoutGroupsPlaceTheirChildren) {
  GameObject* column = Element("column", nullptr, {0, 0}, {300, 600});
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom. Rows are therefore 300 - 10 - 20 = 270 wide, start at
  // 390 + 10 = 400 and begin 30 below the top.
  v->padding = {10, 20, 30, 40};
  v->spacing = 5;
  v->childControlWidth = true;
  v->childControlHeight = true;
  // With expansion on, spare height would be shared out and the rows would not keep their
  // preferred heights.
  v->childForceExpandHeight = false;
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    GameObject* row = Element(("row" + std::to_string(i)).c_str(), column, {0, 0}, {10, 10});
    auto* le = row->AddComponent<LayoutElement>();
    le->preferredHeight = 100 + 10 * i;
    rows.push_back(&RectTransform::Require(*row));
  }
  // Neither this child nor the hidden one may take up room; a gap or a height for them would show
  // in the preferred size below.
  GameObject* skipped = Element("skipped", column, {0, 0}, {10, 10});
  skipped->AddComponent<LayoutElement>()->ignoreLayout = true;
  GameObject* hidden = Element("hidden", column, {0, 0}, {10, 10});
  hidden->SetActive(false);
  LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Require(*column));
  // The column spans x 390..690 and y 660..1260 on the screen; rows go down from the top padding.
  ExpectRect(rows[0]->ScreenRect(), 400, 1260 - 30 - 100, 270, 100);
  ExpectRect(rows[1]->ScreenRect(), 400, 1260 - 30 - 100 - 5 - 110, 270, 110);
  // The 215 is the two rows above with the gap between them: 100 + 5 + 110.
  ExpectRect(rows[2]->ScreenRect(), 400, 1260 - 30 - 215 - 5 - 120, 270, 120);
  LayoutSizes s = LayoutRebuilder::SizesOf(RectTransform::Require(*column), 1);
  // Axis 1 is the vertical one: padding 30 + 40, rows 100 + 110 + 120 = 330 and two gaps of 5 give
  // 410.
  EXPECT_FLOAT_EQ(s.preferred, 30 + 40 + 330 + 10);

  GameObject* row = Element("buttons", nullptr, {0, -700}, {600, 100});
  auto* h = row->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 20;
  h->childAlignment = TextAnchor::MiddleCenter;
  h->childControlWidth = true;
  h->childControlHeight = false;
  GameObject* a = Element("a", row, {0, 0}, {10, 50});
  GameObject* b = Element("b", row, {0, 0}, {10, 50});
  b->AddComponent<LayoutElement>()->flexibleWidth = 2;
  engine.Step();  // layouts also rebuild every frame
  RectTransform& ra = RectTransform::Require(*a);
  RectTransform& rb = RectTransform::Require(*b);
  // 580 to share: a flexible 1 (forced), b flexible 2.
  EXPECT_NEAR(ra.ScreenRect().width, 580.0f / 3, 1e-3);
  // The width left is 600 - 20 = 580, split 1 to 2 into about 193.3 and 386.7. The set width of 10
  // plays no part.
  EXPECT_NEAR(rb.ScreenRect().width, 580.0f * 2 / 3, 1e-3);
  EXPECT_NEAR(rb.ScreenRect().x - ra.ScreenRect().xMax(), 20, 1e-3);
  EXPECT_NEAR(ra.ScreenRect().height, 50, 1e-3);  // not controlled: its own height, centred
  // The row sits 700 below the canvas centre: 960 - 700 = 260.
  EXPECT_NEAR(ra.ScreenCenter().y, 260, 1e-3);
}

// The group adds up its children's preferred heights and the fitter gives that sum to the same
// element.
TEST_F(UiTest, ContentSizeFitterGrowsWithItsChildren) {
  GameObject* list = Element("list", nullptr, {0, 0}, {300, 10});
  auto* v = list->AddComponent<VerticalLayoutGroup>();
  v->childControlHeight = true;
  v->childForceExpandHeight = false;
  auto* fit = list->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 4; ++i) Element("item", list, {0, 0}, {300, 10})->AddComponent<LayoutElement>()->preferredHeight = 50;
  Ui::UpdateCanvases();
  // Four items of 50 with no padding or spacing set make 200, in place of the 10 the list began
  // with.
  EXPECT_NEAR(RectTransform::Require(*list).rect().height, 200, 1e-3);
}

// Runs through the switches that decide who gets a tap, one at a time on the same two buttons, so
// the counts carry over from step to step.
TEST_F(UiTest, ClicksGoToTheTopmostRaycastTargetAndHonourTheFlags) {
  int a = 0, b = 0;
  Button* under = MakeButton("under", nullptr, {0, 0}, {200, 200}, &a);
  Button* over = MakeButton("over", nullptr, {50, 0}, {200, 200}, &b);  // later sibling: drawn on top
  // The first button covers x 440 to 640 and the second 490 to 690. So 590 lies on both and 460 on
  // the first alone.
  const Vec2 overlap{590, 960}, underOnly{460, 960};

  Tap(overlap);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(a, 0);
  Tap(underOnly);
  EXPECT_EQ(a, 1);

  // Being disabled stops the click but not the hit, so the tap is swallowed and neither count
  // moves.
  over->SetInteractable(false);  // still covers the button under it
  Tap(overlap);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);

  over->SetInteractable(true);
  over->GetComponent<Image>()->raycastTarget = false;  // pointers pass through it
  Tap(overlap);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);

  over->GetComponent<Image>()->raycastTarget = true;
  over->gameObject()->SetActive(false);
  Tap(overlap);
  EXPECT_EQ(a, 3);

  over->gameObject()->SetActive(true);
  // The group lets pointers through for the whole element, though its Image is a raycast target
  // again and the button is on.
  over->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap(overlap);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 1);

  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;  // everything under the canvas turns off
  // The button's own switch is still on; the answer takes in the groups above it.
  EXPECT_FALSE(under->IsInteractable());
  Tap(underOnly);
  EXPECT_EQ(a, 4);
  group->interactable = true;

  // A child graphic passes its click to the button above it.
  GameObject* label = Element("label", under->gameObject(), {-60, 0}, {60, 40});
  label->AddComponent<Text>()->text = "Play";
  Tap({480, 960});
  EXPECT_EQ(a, 5);

  // Pressed on one button, released on another: no click.
  InputSystem::Get().Queue(InputEvent::MouseDown(underOnly));
  InputSystem::Get().Queue(InputEvent::MouseUp({700, 960}));
  engine.Step();
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 1);
}

// Game code that asks during its update whether a press belongs to the UI must get the right
// answer in that very frame, not one frame late.
TEST_F(UiTest, PointerOverUiAlreadyHoldsInTheFrameOfThePress) {
  Element("panel", nullptr, {0, 0}, {200, 200})->AddComponent<Image>();
  struct Probe : Component {
    std::vector<bool> seen;
    void OnUpdate() override {
      // Recording starts with the first press and goes on in later frames, since from then on the
      // list is not empty.
      if (InputSystem::Get().IsPointerDown() || !seen.empty()) seen.push_back(EventSystem::Get().IsPointerOverUi());
    }
  };
  auto* probe = GameObject::Create("probe")->AddComponent<Probe>();
  InputSystem::Get().Queue(InputEvent::TouchDown(0, {540, 960}));
  engine.Step();
  // One step must give one record, taken in the press frame itself.
  ASSERT_EQ(probe->seen.size(), 1u);
  EXPECT_TRUE(probe->seen[0]);
  InputSystem::Get().Queue(InputEvent::TouchUp(0, {540, 960}));
  engine.Step();
  EXPECT_TRUE(EventSystem::Get().IsPointerOverUi());  // for the rest of the frame of the lift
  // One more frame without a touch clears the answer.
  engine.Step();
  EXPECT_FALSE(EventSystem::Get().IsPointerOverUi());

  InputSystem::Get().Queue(InputEvent::MouseDown({100, 100}));  // away from the panel
  engine.Step();
  EXPECT_FALSE(EventSystem::Get().IsPointerOverUi());
  // Raycast looks at the point it is given, not at the pointer: the panel is still found at (540,
  // 960) while the mouse is down elsewhere.
  EXPECT_EQ(EventSystem::Get().Raycast({100, 100}), nullptr);
  EXPECT_NE(EventSystem::Get().Raycast({540, 960}), nullptr);
}

TEST_F(UiTest, FillAmountIsClampedAndAlphaMultipliesThroughGroups) {
  GameObject* bar = Element("bar", nullptr, {0, 0}, {200, 20});
  auto* image = bar->AddComponent<Image>();
  image->type = ImageType::Filled;
  // Pairs of input and expected result. NaN needs a case of its own, because its comparisons are
  // false and a plain clamp would let it through.
  const float cases[][2] = {{0.25f, 0.25f}, {1.5f, 1}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1, 1}};
  for (auto& c : cases) {
    image->SetFillAmount(c[0]);
    EXPECT_EQ(image->fillAmount(), c[1]) << c[0];
  }
  image->SetFillAmount(0.5f);

  GameObject* window = Element("window", nullptr, {0, 300}, {400, 400});
  window->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = Element("inner", window, {0, 0}, {100, 100});
  // Group alphas multiply down the tree: 0.5 x 0.5 = 0.25. The icon's own alpha of 0.8 stays in
  // its colour and is not part of that product.
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* icon = inner->AddComponent<Image>();
  icon->color = {1, 0, 0, 0.8f};
  icon->SetSprite("icon_coin");
  GameObject* own = Element("own", window, {0, 0}, {10, 10});
  auto* g = own->AddComponent<CanvasGroup>();
  g->alpha = 0.9f;
  // Cuts the element off from the window's 0.5, so its alpha is 0.9 and not 0.45.
  g->ignoreParentGroups = true;
  own->AddComponent<Image>();
  GameObject* gone = Element("gone", nullptr, {0, 0}, {10, 10});
  gone->AddComponent<Image>()->color.a = 0;

  auto items = Ui::CollectDrawList();
  ASSERT_EQ(items.size(), 3u);  // the transparent one draws nothing
  EXPECT_EQ(items[0].graphic.Get(), image);
  EXPECT_EQ(items[0].fillAmount, 0.5f);
  EXPECT_EQ(items[0].imageType, ImageType::Filled);
  // The rectangle is the full one even at half fill; the amount travels beside it in the item.
  ExpectRect(items[0].screenRect, 440, 950, 200, 20);
  EXPECT_EQ(items[1].graphic.Get(), icon);
  EXPECT_FLOAT_EQ(items[1].alpha, 0.25f);
  EXPECT_EQ(items[1].color, (Color{1, 0, 0, 0.8f}));
  EXPECT_EQ(items[1].sprite, "icon_coin");
  EXPECT_FLOAT_EQ(items[2].alpha, 0.9f);
  // Items come in drawing order, with earlier siblings under later ones.
  EXPECT_LT(items[0].order, items[1].order);
  // The item carries a local rectangle and a transform. The window's centre is (540, 1260), so the
  // icon's lower-left corner is 50 less on both axes.
  Vec2 corner = items[1].toScreen.Apply({items[1].localRect.x, items[1].localRect.y});
  EXPECT_NEAR(corner.x, 490, 1e-3);
  EXPECT_NEAR(corner.y, 1210, 1e-3);

  // A sprite the catalogue does not know is reported once and drawn as nothing.
  Image::SetSpriteCatalogue([](std::string_view name) { return name == "icon_coin"; });
  icon->SetSprite("icon_gem");
  icon->SetSprite("icon_gem");
  EXPECT_EQ(engine.log().Count(LogLevel::Error), 1u);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "icon_gem"));
  // The icon drops out of the three items; the bar and the element with its own group remain.
  EXPECT_EQ(Ui::CollectDrawList().size(), 2u);
  // The catalogue belongs to the class, not to one image, so it would reach into later tests if
  // left set.
  Image::SetSpriteCatalogue(nullptr);
}

TEST_F(UiTest, ButtonColourStatesTintItsGraphic) {
  int clicks = 0;
  Button* b = MakeButton("b", nullptr, {0, 0}, {100, 100}, &clicks);
  b->colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
  b->SetInteractable(false);
  auto items = Ui::CollectDrawList();
  EXPECT_EQ(items[0].color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  // A press from code respects the switch just as a tap does.
  b->Press();
  EXPECT_EQ(clicks, 0);
  b->SetInteractable(true);
  // Pressed without a release, so the button stays in its pressed state and no click has come yet.
  InputSystem::Get().Queue(InputEvent::MouseDown({540, 960}));
  engine.Step();
  EXPECT_EQ(b->currentState(), SelectionState::Pressed);
  EXPECT_EQ(Ui::CollectDrawList()[0].color, b->colors.pressedColor);
  b->Press();
  // This one click is from the direct call; the held pointer has added none.
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ClickListenersFromSceneDataStayAndCarryTheirArgument) {
  struct Window : Component {
    std::vector<std::string> opened;
    void Open(std::string page) { opened.push_back(page); }
    void Close() { opened.push_back("closed"); }
  };
  int runtime = 0;
  Button* b = MakeButton("b", nullptr, {0, 0}, {100, 100}, &runtime);
  auto* w = GameObject::Create("window")->AddComponent<Window>();
  // The argument is stored with the binding and handed to Open at each press.
  b->onClick.AddPersistentCall(w, &Window::Open, std::string("shop"));
  b->onClick.AddPersistentCall(w, &Window::Close);
  ListenerToken extra = b->onClick.AddListener([&] { runtime += 10; });
  b->Press();
  EXPECT_EQ(w->opened, (std::vector<std::string>{"shop", "closed"}));
  // One from the listener that MakeButton adds and ten from the extra one.
  EXPECT_EQ(runtime, 11);
  EXPECT_TRUE(b->onClick.RemoveListener(extra));
  b->onClick.RemoveAllListeners();  // the scene's bindings stay
  b->Press();
  EXPECT_EQ(runtime, 11);
  // Two presses with two bindings each. The second press ran after the listeners were cleared, so
  // the bindings alone added to the list.
  EXPECT_EQ(w->opened.size(), 4u);
  DestroyImmediate(w->gameObject());
  b->Press();  // a binding whose target is gone is skipped
  // The dead bindings stay in the list and still count; they are passed over when the event is
  // raised.
  EXPECT_EQ(b->onClick.PersistentCount(), 2u);
}

TEST_F(UiTest, ToggleAndSliderChangeAndCanBeSetQuietly) {
  GameObject* t = Element("toggle", nullptr, {0, 200}, {100, 50});
  t->AddComponent<Image>();
  GameObject* check = Element("check", t, {0, 0}, {20, 20});
  auto* mark = check->AddComponent<Image>();
  auto* toggle = t->AddComponent<Toggle>();
  // The toggle shows its state by switching this graphic on and off.
  toggle->graphic = mark;
  std::vector<bool> changes;
  toggle->onValueChanged.AddListener([&](bool v) { changes.push_back(v); });
  Tap({540, 1160});
  // The toggle starts switched on, so the first tap turns it off.
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(mark->enabled());
  // Quiet means no event; the mark must follow all the same.
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(mark->enabled());
  toggle->SetIsOn(true);  // no change, no notice
  // The one entry is from the tap.
  EXPECT_EQ(changes, std::vector<bool>{false});

  GameObject* s = Element("slider", nullptr, {0, -200}, {400, 40});
  s->AddComponent<Image>();
  GameObject* fill = Element("fill", s, {0, 0}, {0, 0});
  auto* slider = s->AddComponent<Slider>();
  slider->fillRect = &RectTransform::Require(*fill);
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  // The slider covers x 340 to 740, so 300 along its 400 is 0.75.
  Tap({340 + 300, 760});
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
  // The fill shows the value through its right anchor, so it fits whatever the slider's width.
  EXPECT_NEAR(RectTransform::Require(*fill).anchorMax().x, 0.75f, 1e-4);
  slider->wholeNumbers = true;
  // Rounded to the nearest whole number, 0.4 becomes 0, which is a change and is reported.
  slider->SetValue(0.4f);
  EXPECT_EQ(slider->value(), 0);
  // Values beyond the range are held to it: 7 becomes 1.
  slider->SetValueWithoutNotify(7);
  EXPECT_EQ(slider->value(), 1);
  // The tap and SetValue reported 0.75 and 0; the quiet call and the switch to whole numbers
  // reported nothing.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1], 0);
}

TEST_F(UiTest, InputFieldTakesTypedTextMasksPasswordsAndEndsOnEnter) {
  GameObject* go = Element("password", nullptr, {0, 0}, {400, 80});
  go->AddComponent<Image>();
  GameObject* label = Element("text", go, {0, 0}, {380, 60});
  auto* text = label->AddComponent<Text>();
  text->raycastTarget = false;
  GameObject* hint = Element("placeholder", go, {0, 0}, {380, 60});
  auto* placeholder = hint->AddComponent<Text>();
  placeholder->text = "Password";
  auto* field = go->AddComponent<InputField>();
  field->textComponent = text;
  field->placeholder = placeholder;
  field->contentType = InputField::ContentType::Password;
  field->characterLimit = 5;
  std::vector<std::string> changes, ended;
  field->onValueChanged.AddListener([&](std::string v) { changes.push_back(v); });
  field->onEndEdit.AddListener([&](std::string v) { ended.push_back(v); });

  // Queued ahead of the tap in the same step, this text arrives while the field has no focus and
  // is dropped.
  InputSystem::Get().Queue(InputEvent::Text("typed before focus"));
  Tap({540, 960});
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(field->text(), "");
  InputSystem::Get().Queue(InputEvent::Text("пароль"));  // six letters, two bytes each
  engine.Step();
  // The limit counts letters, not bytes: five of the six stay, ten bytes in all. A limit in bytes
  // would cut a letter in half.
  EXPECT_EQ(field->text(), "парол");
  // The label gets one star per letter while the field keeps the real text.
  EXPECT_EQ(text->text, "*****");
  EXPECT_FALSE(placeholder->enabled());
  InputSystem::Get().Queue(InputEvent::KeyDown(Key::Backspace));
  engine.Step();
  // Backspace takes off a whole letter, here two bytes; one byte less would leave broken UTF-8.
  EXPECT_EQ(field->text(), "паро");
  InputSystem::Get().Queue(InputEvent::KeyDown(Key::Enter));
  engine.Step();
  EXPECT_FALSE(field->isFocused());
  // Enter closes the edit and reports the final text once, unmasked.
  EXPECT_EQ(ended, std::vector<std::string>{"паро"});
  EXPECT_EQ(changes.back(), "паро");
  // TextOf reads what the label shows, so a password comes back as stars.
  EXPECT_EQ(UiTree::TextOf(*go), "****");

  field->SetTextWithoutNotify("abc\x01\xff");  // control and broken bytes are dropped
  EXPECT_EQ(field->text(), "abc");
  // Counted after the quiet call, so the check below sees SetText alone.
  size_t before = changes.size();
  field->contentType = InputField::ContentType::Standard;
  field->SetText("hello world");
  // Text set from code is cut to the limit of 5 as well.
  EXPECT_EQ(field->text(), "hello");
  EXPECT_EQ(changes.size(), before + 1);
}

TEST_F(UiTest, TreeIsFoundReadAndClickedByPath) {
  GameObject* lobby = Element("Lobby", nullptr, {0, 0}, {1080, 1920});
  int clicks = 0;
  Button* start = MakeButton("Start", lobby, {0, -300}, {300, 120}, &clicks);
  Element("Label", start->gameObject(), {0, 0}, {300, 120})->AddComponent<Text>()->text = "LvL 3";
  GameObject* shop = Element("Shop", nullptr, {0, 0}, {100, 100});
  shop->SetActive(false);

  // A path may start at the canvas or further down; a bare name works too.
  EXPECT_EQ(UiTree::Find("Canvas/Lobby/Start"), start->gameObject());
  EXPECT_EQ(UiTree::Find("Lobby/Start"), start->gameObject());
  EXPECT_EQ(UiTree::Find("Start"), start->gameObject());
  EXPECT_EQ(UiTree::Find("Shop"), shop);  // inactive ones too
  EXPECT_EQ(UiTree::Find("Lobby/Missing"), nullptr);
  // With a root given, the path is read from that element.
  EXPECT_EQ(UiTree::Find(*lobby, "Start/Label"), UiTree::Find("Label"));
  EXPECT_EQ(UiTree::PathOf(*UiTree::Find("Label")), "Canvas/Lobby/Start/Label");
  EXPECT_EQ(UiTree::TextOf(*start->gameObject()), "LvL 3");

  auto nodes = UiTree::Inspect(*canvas->gameObject());
  // Parents come before their children: Canvas, Lobby, Start, Label, Shop. That fixes index 2 for
  // Start and 4 for Shop.
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[2].name, "Start");
  EXPECT_EQ(nodes[2].kinds, (std::vector<std::string>{"Image", "Button"}));
  EXPECT_TRUE(nodes[2].interactable);
  // Start's centre is (540, 960 - 300), so its corner is 540 - 150 = 390 and 660 - 60 = 600.
  ExpectRect(nodes[2].screenRect, 390, 600, 300, 120);
  EXPECT_FALSE(nodes[4].activeSelf);
  std::string dump = UiTree::Dump();
  // A line holds the name, the kinds, the rectangle and the text. The whole dump is printed on
  // failure, as a search that finds nothing would not say what was there.
  EXPECT_NE(dump.find("    Label [Text] @(390,600 300x120) \"LvL 3\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("Shop (inactive)"), std::string::npos);

  // The result tells whether the click could be made; the count is read after a step.
  EXPECT_TRUE(UiTree::Click("Canvas/Lobby/Start"));
  engine.Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(UiTree::Click("Shop"));
  EXPECT_FALSE(UiTree::Click("Nowhere"));
}

TEST_F(UiTest, AnimatedPanelShowsAndHides) {
  GameObject* popup = Element("popup", nullptr, {0, 0}, {500, 300});
  popup->AddComponent<Image>();
  popup->SetActive(false);
  auto* panel = popup->AddComponent<AnimatedPanel>();
  int shown = 0, hidden = 0;
  panel->shown.Add([&] { ++shown; });
  panel->hidden.Add([&] { ++hidden; });
  panel->Show();
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_TRUE(panel->isShown());
  // The panel brings its own CanvasGroup, since none is added here. The popup is on at once but
  // starts fully transparent and fades in over the next frames.
  EXPECT_EQ(popup->GetComponent<CanvasGroup>()->alpha, 0);
  engine.StepFrames(30);
  EXPECT_EQ(popup->GetComponent<CanvasGroup>()->alpha, 1);
  EXPECT_EQ(popup->transform().localScale(), Vec3(1, 1, 1));
  // The event comes at the end of the animation, once.
  EXPECT_EQ(shown, 1);
  panel->Show();  // already shown: nothing more
  engine.StepFrames(30);
  EXPECT_EQ(shown, 1);
  panel->Hide();
  // Hiding takes time: the popup stays active while it fades, but stops taking pointers at once so
  // that it cannot be clicked on its way out.
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_FALSE(popup->GetComponent<CanvasGroup>()->blocksRaycasts);
  engine.StepFrames(30);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_EQ(hidden, 1);
  panel->Hide();
  EXPECT_EQ(hidden, 1);
}

TEST_F(UiTest, UiTweensFadeAndMoveAndStopWithTheirElement) {
  GameObject* go = Element("e", nullptr, {0, 0}, {10, 10});
  auto* image = go->AddComponent<Image>();
  auto* group = go->AddComponent<CanvasGroup>();
  image->color.a = 0;
  Tweens::Fade(*image, 1, 1).SetEase(Ease::Linear);
  Tweens::Fade(*group, 0, 1).SetEase(Ease::InQuad);
  Tweens::AnchorPos(RectTransform::Require(*go), {100, 0}, 1).SetEase(Ease::Linear);
  engine.StepFrames(2, 0.25);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-5);
  // The eased progress at half time is 0.5 x 0.5 = 0.25, so the fade from 1 to 0 has reached 0.75.
  EXPECT_NEAR(group->alpha, 0.75f, 1e-5);
  EXPECT_NEAR(RectTransform::Require(*go).anchoredPosition().x, 50, 1e-3);
  // The tweens were started on an Image, a CanvasGroup and a RectTransform, yet they are counted
  // under the object that holds them.
  EXPECT_EQ(Tweens::Count(go), 3);
  Destroy(go);
  engine.StepFrames(2, 0.25);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(UiTest, ImmediateLabelsAreKeptForTheRenderer) {
  struct Counter : Component {
    // The rectangle is given from the top left with y going down, unlike the rest of the UI.
    void OnImmediateUi() override { ImmediateUi::Label({5, 40, 100, 25}, "AVG:60; MIN:59; MAX:61", 20); }
  };
  auto* c = GameObject::Create("fps")->AddComponent<Counter>();
  engine.Step();
  auto labels = ImmediateUi::Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "AVG:60; MIN:59; MAX:61");
  EXPECT_EQ(labels[0].fontSize, 20);
  // Turned to screen coordinates, the lower edge is 1920 - 40 - 25 = 1855.
  ExpectRect(labels[0].screenRect, 5, 1920 - 40 - 25, 100, 25);
  engine.Step();
  EXPECT_EQ(ImmediateUi::Labels().size(), 1u);  // one per pass, not piling up
  c->SetEnabled(false);
  engine.StepFrames(2);
  // Labels last for one pass, so a disabled component leaves none behind.
  EXPECT_TRUE(ImmediateUi::Labels().empty());
}

TEST_F(UiTest, AReparentedElementTakesItsNewParentsSize) {
  GameObject* small = Element("small", nullptr, {-200, 0}, {100, 100});
  GameObject* big = Element("big", nullptr, {200, 0}, {400, 400});
  GameObject* fill = Element("fill", small, {0, 0}, {0, 0});
  RectTransform& f = RectTransform::Require(*fill);
  f.Stretch();
  EXPECT_NEAR(f.rect().width, 100, 1e-3);
  // False gives up the old place on the screen; the element keeps its anchors and offsets and fits
  // itself to the new parent.
  fill->transform().SetParent(&big->transform(), false);
  EXPECT_NEAR(f.rect().width, 400, 1e-3);
  // The big panel's centre is (740, 960), so its corner is 200 less on both axes.
  ExpectRect(f.ScreenRect(), 540, 760, 400, 400);
}
