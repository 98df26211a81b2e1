/*
 * Covers the path from input events to actions: a JSON description is parsed into an asset with
 * maps, actions and bindings, queued events are applied by an engine step, and the actions then
 * report values, per-frame press states and notices. The fixture parses one player map for the
 * behaviour tests, which must enable the asset before its actions react. Separate tests feed
 * broken descriptions to the parser and translate SDL window events into the same input events
 * that the other tests queue by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestEngine.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"

#include <SDL.h>

using namespace engine;

namespace {

// The game's "Player" map: five actions, twelve bindings, two control schemes.
const char* kPlayerInput = R"json({
  "name": "PlayerInput",
  "maps": [{
    "name": "Player", "id": "3c5e8a7e-0001",
    "actions": [
      {"name": "TouchPosition", "type": "PassThrough", "id": "a1", "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": false},
      {"name": "TouchDelta", "type": "PassThrough", "id": "a2", "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": false},
      {"name": "Touch", "type": "Button", "id": "a3", "expectedControlType": "Button", "processors": "", "interactions": "Press(behavior=2)", "initialStateCheck": false},
      {"name": "Move", "type": "Value", "id": "a4", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": true},
      {"name": "Back", "type": "Button", "id": "a5", "expectedControlType": "Button", "processors": "", "interactions": "Press", "initialStateCheck": false}
    ],
    "bindings": [
      {"name": "", "id": "b1", "path": "<Touchscreen>/primaryTouch/position", "interactions": "", "processors": "", "groups": "Touch", "action": "TouchPosition", "isComposite": false, "isPartOfComposite": false},
      {"name": "", "id": "b2", "path": "<Mouse>/position", "interactions": "", "processors": "", "groups": "Keyboard", "action": "TouchPosition", "isComposite": false, "isPartOfComposite": false},
      {"name": "", "id": "b3", "path": "<Touchscreen>/primaryTouch/press", "interactions": "", "processors": "", "groups": "Touch", "action": "Touch", "isComposite": false, "isPartOfComposite": false},
      {"name": "", "id": "b4", "path": "<Mouse>/press", "interactions": "", "processors": "", "groups": "Keyboard", "action": "Touch", "isComposite": false, "isPartOfComposite": false},
      {"name": "2D Vector", "id": "b5", "path": "2DVector", "interactions": "", "processors": "", "groups": "", "action": "Move", "isComposite": true, "isPartOfComposite": false},
      {"name": "up", "id": "b6", "path": "<Keyboard>/w", "interactions": "", "processors": "", "groups": "Keyboard", "action": "Move", "isComposite": false, "isPartOfComposite": true},
      {"name": "down", "id": "b7", "path": "<Keyboard>/s", "interactions": "", "processors": "", "groups": "Keyboard", "action": "Move", "isComposite": false, "isPartOfComposite": true},
      {"name": "left", "id": "b8", "path": "<Keyboard>/a", "interactions": "", "processors": "", "groups": "Keyboard", "action": "Move", "isComposite": false, "isPartOfComposite": true},
      {"name": "right", "id": "b9", "path": "<Keyboard>/d", "interactions": "", "processors": "", "groups": "Keyboard", "action": "Move", "isComposite": false, "isPartOfComposite": true},
      {"name": "", "id": "b10", "path": "<Touchscreen>/primaryTouch/delta", "interactions": "", "processors": "", "groups": "Touch", "action": "TouchDelta", "isComposite": false, "isPartOfComposite": false},
      {"name": "", "id": "b11", "path": "<Mouse>/delta", "interactions": "", "processors": "", "groups": "Keyboard", "action": "TouchDelta", "isComposite": false, "isPartOfComposite": false},
      {"name": "", "id": "b12", "path": "<Keyboard>/escape", "interactions": "", "processors": "", "groups": "Touch;Keyboard", "action": "Back", "isComposite": false, "isPartOfComposite": false}
    ]
  }],
  "controlSchemes": [
    {"name": "Touch", "bindingGroup": "Touch", "devices": [{"devicePath": "<Touchscreen>", "isOptional": false, "isOR": false}]},
    {"name": "Keyboard", "bindingGroup": "Keyboard", "devices": [{"devicePath": "<Keyboard>", "isOptional": false, "isOR": false}]}
  ]
})json";

// Starts each test with a new engine and a newly parsed asset that is not yet enabled, so a test
// can arrange held keys or a binding mask first.
class InputActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    asset = InputActionAsset::FromJson(kPlayerInput);
    // The second argument makes a missing name throw, so a typo stops the test here instead of
    // leaving a null pointer for later.
    map = asset->FindActionMap("Player", true);
    touch = map->FindAction("Touch", true);
    position = map->FindAction("TouchPosition", true);
    delta = map->FindAction("TouchDelta", true);
    move = map->FindAction("Move", true);
    back = map->FindAction("Back", true);
  }
  // One frame of input: queues the events in the given order, then steps once. Whatever is passed
  // together falls into the same frame, and an empty list gives a frame without input.
  void Frame(std::vector<InputEvent> events) {
    for (auto& e : events) input().Queue(std::move(e));
    engine.Step();
  }
  InputSystem& input() { return InputSystem::Get(); }

  TestEngine engine;
  // Owns the map and the actions that the raw pointers below refer to; once it is reset, those
  // pointers must not be used.
  std::unique_ptr<InputActionAsset> asset;
  InputActionMap* map = nullptr;
  InputAction *touch = nullptr, *position = nullptr, *delta = nullptr, *move = nullptr, *back = nullptr;
};

}  // namespace

TEST_F(InputActionTest, PlayerMapParsesWithItsActionsBindingsAndGroups) {
  EXPECT_EQ(asset->name, "PlayerInput");
  ASSERT_EQ(asset->actionMaps().size(), 1u);
  ASSERT_EQ(map->actions().size(), 5u);
  ASSERT_EQ(map->bindings().size(), 12u);
  EXPECT_EQ(touch->type(), InputActionType::Button);
  EXPECT_EQ(position->type(), InputActionType::PassThrough);
  EXPECT_EQ(move->type(), InputActionType::Value);
  EXPECT_TRUE(move->initialStateCheck);
  ASSERT_TRUE(touch->press.has_value());
  // Comes from "Press(behavior=2)" in the description. Back has plain "Press" with no parameter,
  // which gives PressOnly.
  EXPECT_EQ(touch->press->behavior, PressBehavior::PressAndRelease);
  EXPECT_EQ(back->press->behavior, PressBehavior::PressOnly);

  const auto& b = map->bindings();
  EXPECT_EQ(b[0].groups, std::vector<std::string>{"Touch"});
  EXPECT_EQ(b[1].groups, std::vector<std::string>{"Keyboard"});
  EXPECT_TRUE(b[4].isComposite);
  EXPECT_TRUE(b[4].groups.empty());
  EXPECT_EQ(b[4].name, "2D Vector");
  // Indices 5 to 8 are the up, down, left and right parts, which follow their composite at index
  // 4.
  for (int i = 5; i <= 8; ++i) EXPECT_TRUE(b[i].isPartOfComposite) << i;
  // The description holds "Touch;Keyboard" as one string; the semicolon separates the groups.
  EXPECT_EQ(b[11].groups, (std::vector<std::string>{"Touch", "Keyboard"}));
  EXPECT_TRUE(b[11].InGroup("Touch") && b[11].InGroup("Keyboard"));
  // These are positions in the map's binding list, not in a list of the action's own. For Move,
  // only the composite at 4 is listed and its four parts are left out.
  EXPECT_EQ(touch->bindingIndices(), (std::vector<int>{2, 3}));
  EXPECT_EQ(move->bindingIndices(), (std::vector<int>{4}));

  ASSERT_EQ(asset->controlSchemes().size(), 2u);
  EXPECT_EQ(asset->FindControlSchemeIndex("Keyboard"), 1);
  EXPECT_EQ(asset->FindControlSchemeIndex("Gamepad"), -1);
  EXPECT_EQ(asset->controlSchemes()[0].devices[0].device, InputDevice::Touchscreen);

  EXPECT_EQ(asset->FindAction("Player/Back"), back);
  // The same lookup takes a "map/action" path or the id from the description; "a3" is the id of
  // Touch.
  EXPECT_EQ(asset->FindAction("a3"), touch);
  EXPECT_TRUE(asset->Contains(move));
  EXPECT_EQ(asset->Actions().size(), 5u);
  InputAction* owner = nullptr;
  // The first binding of the Keyboard group is the mouse position at index 1; the action it
  // belongs to comes back through the second argument.
  EXPECT_EQ(asset->FindBinding("Keyboard", &owner), 1);
  EXPECT_EQ(owner, position);
  EXPECT_THROW(map->FindAction("Jump", true), InputDescriptionError);
  EXPECT_EQ(map->FindAction("Jump"), nullptr);
}

TEST_F(InputActionTest, TouchIsPressedAndReleasedInTheRightFrames) {
  asset->Enable();
  std::vector<std::string> notices;
  touch->started.Add([&](const InputCallbackContext&) { notices.push_back("started"); });
  // With PressAndRelease, performed is raised for both edges, so the listener reads the button
  // value to tell them apart. That is also why the release shows up as performed and no "canceled"
  // is expected.
  touch->performed.Add([&](const InputCallbackContext& c) { notices.push_back(c.ReadValueAsButton() ? "press" : "release"); });
  touch->canceled.Add([&](const InputCallbackContext&) { notices.push_back("canceled"); });

  Frame({InputEvent::MouseDown({100, 200})});
  EXPECT_TRUE(touch->WasPressedThisFrame());
  EXPECT_FALSE(touch->WasReleasedThisFrame());
  EXPECT_TRUE(touch->IsPressed());
  EXPECT_EQ(position->ReadValueVector2(), Vec2(100, 200));
  // A frame without events ends the "this frame" answer but not the press: the button stays down
  // until its release arrives.
  Frame({});
  EXPECT_FALSE(touch->WasPressedThisFrame());
  EXPECT_TRUE(touch->IsPressed());
  Frame({InputEvent::MouseUp({100, 200})});
  EXPECT_TRUE(touch->WasReleasedThisFrame());
  EXPECT_FALSE(touch->IsPressed());
  EXPECT_EQ(notices, (std::vector<std::string>{"started", "press", "release"}));

  // A tap inside one frame reports both.
  notices.clear();
  // Both edges fall into one frame, so the two "this frame" answers are true together while
  // IsPressed already gives the final state, released.
  Frame({InputEvent::MouseDown({5, 5}), InputEvent::MouseUp({5, 5})});
  EXPECT_TRUE(touch->WasPressedThisFrame());
  EXPECT_TRUE(touch->WasReleasedThisFrame());
  EXPECT_FALSE(touch->IsPressed());
  EXPECT_EQ(notices, (std::vector<std::string>{"started", "press", "release"}));
  Frame({});
  EXPECT_FALSE(touch->WasPressedThisFrame() || touch->WasReleasedThisFrame());
}

TEST_F(InputActionTest, TouchscreenFeedsPositionAndPerFrameDelta) {
  // Leaves only the touch events as a source, so the results come from the Touchscreen bindings.
  input().mouseSimulatesTouch = false;
  asset->Enable();
  int positions = 0;
  position->performed.Add([&](const InputCallbackContext&) { ++positions; });
  Frame({InputEvent::TouchDown(3, {300, 400})});
  EXPECT_TRUE(touch->WasPressedThisFrame());
  EXPECT_EQ(position->ReadValueVector2(), Vec2(300, 400));
  Frame({InputEvent::TouchMove(3, {310, 420}), InputEvent::TouchMove(7, {0, 0})});  // a second finger is ignored
  // Measured from the finger's last position: 310 - 300 and 420 - 400 give (10, 20). Finger 7's
  // move to (0, 0) changes neither the delta nor the position.
  EXPECT_EQ(delta->ReadValueVector2(), Vec2(10, 20));
  EXPECT_EQ(position->ReadValueVector2(), Vec2(310, 420));
  // The delta belongs to a single frame, so a frame without movement must bring it back to zero
  // instead of repeating the last one.
  Frame({});
  EXPECT_EQ(delta->ReadValueVector2(), Vec2(0, 0));
  Frame({InputEvent::TouchUp(3, {310, 420})});
  EXPECT_TRUE(touch->WasReleasedThisFrame());
  // At least the touch down and the move; the release at an unchanged position may or may not add
  // another.
  EXPECT_GE(positions, 2);
}

TEST_F(InputActionTest, EscapePerformsBackOnceAndOnlyWhileEnabled) {
  int backs = 0;
  back->performed.Add([&](const InputCallbackContext&) { ++backs; });
  // The asset is not enabled yet, so this full press and release must leave the count at 0.
  Frame({InputEvent::KeyDown(Key::Escape), InputEvent::KeyUp(Key::Escape)});
  EXPECT_EQ(backs, 0);
  asset->Enable();
  Frame({InputEvent::KeyDown(Key::Escape)});
  Frame({InputEvent::KeyDown(Key::Escape)});  // a key repeat
  Frame({InputEvent::KeyUp(Key::Escape)});
  EXPECT_EQ(backs, 1);
  // A listener that disables the input on Back gets no second notice.
  back->performed.Add([&](const InputCallbackContext&) { asset->Disable(); });
  // The counting listener was added first, so it sees the first key down and makes the count 2;
  // then the other one disables the asset. The second key down of this same frame must already
  // find the action off.
  Frame({InputEvent::KeyDown(Key::Escape), InputEvent::KeyUp(Key::Escape), InputEvent::KeyDown(Key::Escape)});
  EXPECT_EQ(backs, 2);
  EXPECT_FALSE(asset->enabled());
}

TEST_F(InputActionTest, MoveCompositeReadsFourKeysAndChecksItsInitialState) {
  // Pressed before Enable, so no later key down will announce it; Move can learn of it only from
  // the state of the keyboard.
  input().Queue(InputEvent::KeyDown(Key::W));
  engine.Step();
  asset->Enable();  // W is already held: Move checks its initial state
  int started = 0, canceled = 0;
  move->started.Add([&](const InputCallbackContext&) { ++started; });
  move->canceled.Add([&](const InputCallbackContext&) { ++canceled; });
  // The listeners were added after Enable and still get the notice, so the initial state is taken
  // up in the next step and not inside Enable.
  Frame({});
  EXPECT_EQ(move->ReadValueVector2(), Vec2(0, 1));
  EXPECT_EQ(started, 1);
  Frame({InputEvent::KeyDown(Key::D)});
  Vec2 v = move->ReadValueVector2();
  // W and D together give (1, 1), which is scaled to length 1: each part becomes 1 / sqrt(2),
  // about 0.7071. Diagonal movement is thus no faster than straight movement.
  EXPECT_NEAR(v.x, 0.70710678f, 1e-5);
  EXPECT_NEAR(v.y, 0.70710678f, 1e-5);
  Frame({InputEvent::KeyUp(Key::W), InputEvent::KeyUp(Key::D)});
  EXPECT_EQ(move->ReadValueVector2(), Vec2(0, 0));
  // Both keys go up in one frame, yet only the return to zero counts as canceled, not each key on
  // its own.
  EXPECT_EQ(canceled, 1);
}

TEST_F(InputActionTest, ButtonHeldWhenEnabledCountsOnlyAfterRelease) {
  input().mouseSimulatesTouch = false;
  // The finger is down before the asset is enabled. Unlike Move, Touch has initialStateCheck set
  // to false, so this press must not count for it.
  Frame({InputEvent::TouchDown(1, {10, 10})});
  asset->Enable();
  Frame({InputEvent::TouchMove(1, {20, 20})});
  EXPECT_FALSE(touch->IsPressed());
  Frame({InputEvent::TouchUp(1, {20, 20})});
  // A release is reported only for a press that the action has seen. It does clear the way, so
  // that the next touch down counts as a new press.
  EXPECT_FALSE(touch->WasReleasedThisFrame());
  Frame({InputEvent::TouchDown(1, {20, 20})});
  EXPECT_TRUE(touch->WasPressedThisFrame());
}

TEST_F(InputActionTest, BindingMaskAndDevicesChooseTheBindings) {
  input().mouseSimulatesTouch = false;
  // Limits the asset to bindings of the Touch group, which leaves out the mouse binding of the
  // Touch action.
  asset->bindingMask = "Touch";
  asset->Enable();
  Frame({InputEvent::MouseDown({1, 1})});
  EXPECT_FALSE(touch->IsPressed());
  // The mouse goes up in the same frame as the finger goes down, so the press that follows can
  // only come from the touchscreen.
  Frame({InputEvent::MouseUp({1, 1}), InputEvent::TouchDown(0, {2, 2})});
  EXPECT_TRUE(touch->IsPressed());
  int backs = 0;
  back->performed.Add([&](const InputCallbackContext&) { ++backs; });
  Frame({InputEvent::KeyDown(Key::Escape)});  // Back is in both groups
  EXPECT_EQ(backs, 1);

  asset->bindingMask.reset();
  // The mask is lifted while the asset stays enabled, and the device list takes over. Escape is a
  // keyboard key and the list holds only the mouse, so the count stays at 1.
  asset->devices = std::vector<InputDevice>{InputDevice::Mouse};
  Frame({InputEvent::KeyUp(Key::Escape), InputEvent::KeyDown(Key::Escape)});
  EXPECT_EQ(backs, 1);
}

TEST_F(InputActionTest, ListenerMayDestroyTheAsset) {
  asset->Enable();
  // Destroys the action in the middle of its own notice, with a mouse up still waiting in the same
  // frame. The dispatch must not touch the action after this, and the later frame must find
  // nothing left to notify.
  touch->started.Add([&](const InputCallbackContext&) { asset.reset(); });
  Frame({InputEvent::MouseDown({1, 1}), InputEvent::MouseUp({1, 1})});
  // The pointers taken in SetUp dangle by now, so the asset pointer is the only thing left to
  // check.
  EXPECT_EQ(asset, nullptr);
  Frame({InputEvent::MouseDown({1, 1})});
}

TEST(InputDescriptionTest, BadDescriptionsNameWhatIsWrong) {
  TestEngine engine;
  struct Case {
    const char* text;
    // A part of the expected error text, so the wording around it may change without breaking the
    // case.
    const char* message;
  };
  const Case cases[] = {
      {"{\"maps\": [", "malformed JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{}", "no \"maps\""},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "Fire", "type": "Button"}],
           "bindings": [{"path": "<Keyboard>/space", "action": "Jump"}]}]})j",
       "names action \"Jump\", which map \"P\" does not have"},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "Fire", "type": "Button"}],
           "bindings": [{"path": "<Keyboard>/hyperspace", "action": "Fire"}]}]})j",
       "unknown control path \"<Keyboard>/hyperspace\""},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "Fire", "type": "Button"}],
           "bindings": [{"path": "<Joystick>/trigger", "action": "Fire"}]}]})j",
       "unknown control path \"<Joystick>/trigger\""},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "Fire", "type": "Trigger"}]}]})j", "unknown type \"Trigger\""},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "Fire", "type": "Button", "interactions": "Hold"}]}]})j",
       "unknown interaction \"Hold\""},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "Fire", "type": "Button", "interactions": "Press(behavior=7)"}]}]})j",
       "bad value \"7\""},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "M"}],
           "bindings": [{"name": "up", "path": "<Keyboard>/w", "action": "M", "isPartOfComposite": true}]}]})j",
       "no composite before it"},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "M"}],
           "bindings": [{"name": "v", "path": "2DVector", "action": "M", "isComposite": true},
                        {"name": "forward", "path": "<Keyboard>/w", "action": "M", "isPartOfComposite": true}]}]})j",
       "unknown composite part \"forward\""},
      {R"j({"maps": [{"name": "P", "actions": [{"name": "M"}, {"name": "m"}]}]})j", "two actions are named"},
      {R"j({"maps": [{"name": "P"}], "controlSchemes": [{"name": "Pad", "devices": [{"devicePath": "<Gamepad>"}]}]})j",
       "unknown device \"<Gamepad>\""},
  };
  for (const Case& c : cases) {
    std::string error;
    // TryFromJson reports a bad description by returning null and filling in the error, where
    // FromJson throws.
    EXPECT_EQ(InputActionAsset::TryFromJson(c.text, &error), nullptr) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    // rfind with start position 0 matches only at the very beginning, so this checks that the
    // message starts with the common prefix.
    EXPECT_EQ(error.rfind("input description: ", 0), 0u) << error;
  }
  EXPECT_THROW(InputActionAsset::FromJson("nope"), InputDescriptionError);
}

// The two numbers passed along are the window's width and height. SDL counts y from the top, while
// input events count it from the bottom, so the height is needed to turn y over.
TEST(SdlInputTest, WindowEventsBecomeInputEventsWithYUp) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  // The Android back button reaches SDL as this key and is turned into Escape, which is the key
  // that Back is bound to in the player map.
  e.key.keysym.sym = SDLK_AC_BACK;
  auto back = TranslateSdlEvent(e, 1080, 1920);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type, InputEventType::KeyDown);
  EXPECT_EQ(back->key, Key::Escape);

  // SDL_Event is a union, so it is cleared before it is filled in as another kind of event.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 20;
  auto down = TranslateSdlEvent(e, 1080, 1920);
  ASSERT_TRUE(down);
  // y is turned over within the height: 1920 - 20 = 1900. x stays as it is.
  EXPECT_EQ(down->position, Vec2(100, 1900));
  e.button.which = SDL_TOUCH_MOUSEID;  // made up by SDL from a touch
  // The finger events already report that touch, so passing on the imitated mouse event as well
  // would count it twice.
  EXPECT_FALSE(TranslateSdlEvent(e, 1080, 1920));

  e = {};
  e.type = SDL_FINGERMOTION;
  e.tfinger.fingerId = 4;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  auto move = TranslateSdlEvent(e, 1080, 1920);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->touchId, 4);
  // Finger coordinates are fractions of the window, not pixels: 0.5 * 1080 = 540, and (1 - 0.25) *
  // 1920 = 1440 after y is turned over.
  EXPECT_EQ(move->position, Vec2(540, 1440));
  // An event that is not input gives an empty result, which the caller has to check before using
  // it.
  e.type = SDL_WINDOWEVENT;
  EXPECT_FALSE(TranslateSdlEvent(e, 1080, 1920));
}
