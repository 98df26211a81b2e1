/*
 * Drives the player's input map and the virtual joystick with simulated key and mouse events.
 * Events are queued and the engine is then stepped once, so those passed together fall in the same
 * frame, and the tests judge the outcome by what receivers and event handlers have recorded. The
 * map is also followed through its life: receivers are swapped, its scene is unloaded, and it is
 * disposed of.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "game/input/JoystickVirtual.h"
#include "game/input/PlayerInput.h"

using namespace game;
using engine::InputCallbackContext;
using engine::InputEvent;
using engine::Vec2;

namespace {
// Keeps one string per callback, so tests can count calls or find that none came. Only OnTouch
// notes the phase, because the tests need to tell a started touch from a performed one.
struct Receiver : PlayerInput::IPlayerActions {
  std::vector<std::string> calls;
  void OnTouchPosition(const InputCallbackContext&) override { calls.push_back("position"); }
  void OnTouchDelta(const InputCallbackContext&) override { calls.push_back("delta"); }
  void OnTouch(const InputCallbackContext& c) override {
    calls.push_back(c.phase == engine::InputActionPhase::Started     ? "touch.started"
                    : c.phase == engine::InputActionPhase::Performed ? "touch.performed"
                                                                     : "touch.other");
  }
  void OnMove(const InputCallbackContext&) override { calls.push_back("move"); }
  void OnBack(const InputCallbackContext&) override { calls.push_back("back"); }
  int Count(const std::string& what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
};

// Takes the list by value because each event is moved out of it into the queue.
void Frame(engine::TestEngine& engine, std::vector<InputEvent> events) {
  for (auto& e : events) engine::InputSystem::Get().Queue(std::move(e));
  engine.Step();
}
}  // namespace

TEST(PlayerInputTest, TheBuiltInMapHasItsActionsBindingsAndSchemes) {
  engine::TestEngine engine;
  PlayerInput input;
  ASSERT_NE(input.asset(), nullptr);
  EXPECT_EQ(input.asset()->name, "PlayerInput");
  EXPECT_EQ(input.Player().Get()->name(), "Player");
  EXPECT_EQ(input.Actions().size(), 5u);
  const auto bindings = input.bindings();
  ASSERT_EQ(bindings.size(), 12u);
  EXPECT_EQ(bindings[4].name, "2D Vector");
  EXPECT_TRUE(bindings[4].isComposite);
  // One binding may belong to the groups of several schemes.
  EXPECT_EQ(bindings[11].groups, (std::vector<std::string>{"Touch", "Keyboard"}));
  EXPECT_EQ(input.Player().Touch()->name(), "Touch");
  EXPECT_EQ(input.Player().Back()->press->behavior, engine::PressBehavior::PressOnly);
  EXPECT_EQ(input.Player().Touch()->press->behavior, engine::PressBehavior::PressAndRelease);
  EXPECT_TRUE(input.Player().Move()->initialStateCheck);
  ASSERT_NE(input.TouchScheme(), nullptr);
  EXPECT_EQ(input.TouchScheme()->bindingGroup, "Touch");
  EXPECT_EQ(input.KeyboardScheme()->name, "Keyboard");
  // Repeated lookups give the same pointer, so schemes can be compared by address.
  EXPECT_EQ(input.TouchScheme(), input.TouchScheme());
  EXPECT_TRUE(input.Contains(input.Player().Move()));
  EXPECT_EQ(input.FindAction("Player/TouchDelta"), input.Player().TouchDelta());
  // The second argument makes a failed lookup throw instead of giving null.
  EXPECT_THROW(input.FindAction("Jump", true), engine::InputDescriptionError);
  engine::InputAction* first = nullptr;
  EXPECT_EQ(input.FindBinding("Keyboard", &first), 1);
  EXPECT_EQ(first, input.Player().TouchPosition());
  input.SetBindingMask(std::string("Touch"));
  EXPECT_EQ(input.bindingMask(), std::optional<std::string>("Touch"));
}

TEST(PlayerInputTest, CallbacksMoveFromReceiverToReceiver) {
  engine::TestEngine engine;
  PlayerInput input;
  input.Enable();
  EXPECT_TRUE(input.Player().enabled());
  Receiver a, b;
  input.Player().SetCallbacks(&a);
  Frame(engine, {InputEvent::KeyDown(engine::Key::Escape)});
  EXPECT_EQ(a.Count("back"), 2);  // started and performed
  Frame(engine, {InputEvent::KeyUp(engine::Key::Escape)});
  input.Player().SetCallbacks(&b);
  Frame(engine, {InputEvent::MouseDown({10, 10})});
  EXPECT_GE(b.Count("touch.started"), 1);
  EXPECT_GE(b.Count("touch.performed"), 1);
  EXPECT_EQ(a.Count("touch.started"), 0);
  // Null detaches b without a successor. Both receivers are declared after input and so die before
  // it, which makes this call also the one that leaves no pointer to a dead receiver.
  input.Player().SetCallbacks(nullptr);
  const size_t before = b.calls.size();
  Frame(engine, {InputEvent::MouseUp({10, 10})});
  EXPECT_EQ(b.calls.size(), before);
  input.Disable();
  EXPECT_FALSE(input.Player().enabled());
}

TEST(PlayerInputTest, DisposedWithItsLevel) {
  engine::TestEngine engine;
  engine::SceneRegistry::Register("InputLevel", [](const engine::Scene&) {
    engine::GameObject::Create("player")->AddComponent<PlayerInputHolder>();
  });
  engine.scenes().LoadSceneNow("InputLevel");
  PlayerInputHolder* h = nullptr;
  for (auto* root : engine.scenes().GetSceneByName("InputLevel").GetRootGameObjects())
    if (auto* c = root->GetComponent<PlayerInputHolder>()) h = c;
  ASSERT_NE(h, nullptr);
  // Reached through a component of the level, so neither h nor input may be used once the scene is
  // unloaded.
  PlayerInput* input = &h->Input();
  input->Enable();
  Receiver r;
  input->Player().SetCallbacks(&r);
  engine.scenes().UnloadSceneAsync("InputLevel");
  // The unload is asynchronous and needs a step before the scene counts as gone.
  engine.Step();
  EXPECT_EQ(engine.scenes().GetSceneByName("InputLevel").IsValid(), false);
  // Input after the level is gone reaches nobody and nothing breaks.
  Frame(engine, {InputEvent::MouseDown({5, 5}), InputEvent::KeyDown(engine::Key::Escape)});
  // The receiver was never detached by hand, so the silence comes from the unload alone.
  EXPECT_TRUE(r.calls.empty());
}

TEST(PlayerInputTest, DisposeIsFinal) {
  engine::TestEngine engine;
  PlayerInput input;
  input.Dispose();
  EXPECT_TRUE(input.IsDisposed());
  // Enabling or disposing again must do nothing, and the lookups below answer with null or an
  // empty list instead of throwing.
  input.Enable();
  input.Dispose();
  EXPECT_EQ(input.FindAction("Touch"), nullptr);
  EXPECT_TRUE(input.Actions().empty());
  EXPECT_EQ(input.TouchScheme(), nullptr);
  EXPECT_FALSE(input.Player().enabled());
  Receiver r;
  input.Player().SetCallbacks(&r);
}

namespace {
// Builds a stick with a child knob, each with its own image, and records touch-down and release in
// the order they are raised.
class StickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = engine::Ui::CreateCanvas("Canvas");
    auto* area = engine::Ui::CreateElement("stick", &canvas->gameObject()->transform());
    area->AddComponent<engine::Image>();
    auto* knob = engine::Ui::CreateElement("knob", &area->transform());
    knob->AddComponent<engine::Image>();
    stick = area->AddComponent<JoystickVirtual>();
    // Limit times sensitivity is 100 * 0.01 = 1, so a stick pushed all the way gives a direction
    // of length 1.
    stick->_limitOffsetStickImage = 100;
    stick->_sensitivity = 0.01f;
    stick->_speedStickImage = 6;
    input.Enable();
    stick->Setup(&input);
    stick->OnTouchDownEvent.Add([this] { events.push_back("down"); });
    stick->OnTouchReleasedEvent.Add([this] { events.push_back("release"); });
  }
  // Declared before input, so the input is destroyed while the engine still exists.
  engine::TestEngine engine;
  PlayerInput input;
  engine::Canvas* canvas = nullptr;
  JoystickVirtual* stick = nullptr;
  std::vector<std::string> events;
};
}  // namespace

TEST_F(StickTest, ResetSwitchesTheImagesOff) {
  // No event has been sent yet: this is how the stick stands before its first touch.
  EXPECT_FALSE(stick->gameObject()->GetComponent<engine::Image>()->enabled());
  EXPECT_FALSE(stick->transform().GetChild(0)->gameObject().GetComponent<engine::Image>()->enabled());
  EXPECT_FALSE(stick->IsTouch());
}

TEST_F(StickTest, ATapInOneFrameRaisesDownThenReleaseAndLeavesNoDirection) {
  // The button is already up when the frame ends, so looking only at its final state would miss
  // the tap.
  Frame(engine, {InputEvent::MouseDown({300, 400}), InputEvent::MouseUp({300, 400})});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "release"}));
  EXPECT_EQ(stick->Direction(), engine::Vec3());
  EXPECT_FALSE(stick->IsTouch());
}

TEST_F(StickTest, HoldingTwiceTheLimitAwaySettlesAtLimitTimesSensitivity) {
  Frame(engine, {InputEvent::MouseDown({300, 400})});
  EXPECT_TRUE(stick->IsTouch());
  // The stick moves to the pressed point, and the drag below is measured from there.
  EXPECT_EQ(stick->transform().position(), engine::Vec3(300, 400, 0));
  // The offset (-120, 160) is 200 long, twice the limit, so it is cut to (-60, 80); times 0.01
  // that is (-0.6, 0.8). The knob glides towards its place, which is why many frames pass before
  // the check.
  Frame(engine, {InputEvent::MouseMove({300 - 120, 400 + 160})});
  engine.StepFrames(240);
  const engine::Vec3 d = stick->Direction();
  EXPECT_NEAR(d.Length(), 1.0f, 1e-3);
  EXPECT_NEAR(d.x, -0.6f, 1e-3);
  EXPECT_NEAR(d.y, 0.8f, 1e-3);
  Frame(engine, {InputEvent::MouseUp({180, 560})});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "release"}));
  EXPECT_EQ(stick->Direction(), engine::Vec3());
}

TEST_F(StickTest, APressOverTheInterfaceIsIgnoredForTheWholeFrame) {
  auto* button = engine::Ui::CreateElement("button", &canvas->gameObject()->transform());
  engine::RectTransform::Of(button)->SetSizeDelta({200, 200});  // at the centre: 540, 960
  button->AddComponent<engine::Image>();
  Frame(engine, {InputEvent::MouseDown({540, 960}), InputEvent::MouseUp({540, 960})});
  EXPECT_TRUE(events.empty());
  // A release without a touch-down still raises the release event.
  Frame(engine, {InputEvent::MouseDown({540, 960})});
  // Press and release now fall in different frames, and the press is ignored only in its own, so
  // the release gets through.
  Frame(engine, {InputEvent::MouseUp({540, 960})});
  EXPECT_EQ(events, (std::vector<std::string>{"release"}));
}

TEST_F(StickTest, DisablingMidDragResetsWithoutARelease) {
  Frame(engine, {InputEvent::MouseDown({300, 400})});
  Frame(engine, {InputEvent::MouseMove({350, 400})});
  engine.StepFrames(5);
  // The knob is still on its way after five frames, so only the sign is checked.
  EXPECT_GT(stick->Direction().x, 0);
  stick->SetEnabled(false);
  EXPECT_FALSE(stick->IsTouch());
  EXPECT_EQ(stick->Direction(), engine::Vec3());
  EXPECT_EQ(events, (std::vector<std::string>{"down"}));
  // The button comes up after the stick was disabled, and the release must not be raised late.
  Frame(engine, {InputEvent::MouseUp({350, 400})});
  EXPECT_EQ(events, (std::vector<std::string>{"down"}));
}
