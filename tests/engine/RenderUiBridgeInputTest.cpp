// SDL events through the window into the input system and on to the UI: the translation to
// drawable pixels, then real events pushed into SDL's queue of an offscreen window (no display)
// and drained by the scene renderer's frame, reaching a button, the "Back" action and the keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include "tests/support/TestEngine.h"
#include "engine/camera/Viewport.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiBridge.h"
#include "engine/render/WindowInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

namespace engine::render {
namespace {

SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 windowId = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = windowId;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Finger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 7;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1;
  return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  return e;
}

TEST(WindowInputEvents, WindowCoordinatesBecomeDrawablePixelsWithYUp) {
  // A high-density window: 270 x 480 in SDL's window coordinates, 540 x 960 pixels.
  const WindowSizes sizes{270, 480, 540, 960};
  struct Case {
    const char* name;
    SDL_Event event;
    InputEventType type;
    Vec2 position;
  };
  SDL_Event touchMouse = MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
  touchMouse.button.which = SDL_TOUCH_MOUSEID;
  const Case cases[] = {
      {"mouse down", MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), InputEventType::MouseDown, {20, 920}},
      {"mouse up at the bottom-right", MouseButton(SDL_MOUSEBUTTONUP, 270, 480), InputEventType::MouseUp, {540, 0}},
      {"finger down", Finger(SDL_FINGERDOWN, 0.25f, 0.25f), InputEventType::TouchDown, {135, 720}},
      {"finger up", Finger(SDL_FINGERUP, 1, 1), InputEventType::TouchUp, {540, 0}},
      {"escape", KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), InputEventType::KeyDown, {0, 0}},
      {"the back key", KeyEvent(SDL_KEYUP, SDLK_AC_BACK), InputEventType::KeyUp, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<InputEvent> e = WindowInputEvent(c.event, sizes);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, c.type);
    EXPECT_NEAR(e->position.x, c.position.x, 1e-3);
    EXPECT_NEAR(e->position.y, c.position.y, 1e-3);
    if (c.type == InputEventType::KeyDown || c.type == InputEventType::KeyUp) {
      EXPECT_EQ(e->key, Key::Escape);
    }
  }
  EXPECT_FALSE(WindowInputEvent(touchMouse, sizes)) << "the finger itself arrives";
  EXPECT_FALSE(WindowInputEvent(KeyEvent(SDL_KEYDOWN, SDLK_F13), sizes));
  EXPECT_FALSE(WindowInputEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), WindowSizes{})) << "no window size yet";
}

// The back action as the game describes it.
const char* kBackMap = R"json({
  "name": "Back",
  "maps": [{
    "name": "Player", "id": "m1",
    "actions": [{"name": "Back", "type": "Button", "id": "a1", "expectedControlType": "Button", "processors": "", "interactions": "Press", "initialStateCheck": false}],
    "bindings": [{"name": "", "id": "b1", "path": "<Keyboard>/escape", "interactions": "", "processors": "", "groups": "Keyboard", "action": "Back", "isComposite": false, "isPartOfComposite": false}]
  }],
  "controlSchemes": []
})json";

struct OffscreenWindowInput : ::testing::Test {
  TestEngine engine;
  std::unique_ptr<SceneRenderer> renderer;
  Uint32 windowId = 0;
  int clicks = 0;
  Button* button = nullptr;

  void SetUp() override {
    std::string error;
    auto system = RenderSystem::Create(RenderMode::Offscreen, WindowOptions{"Vorlakin", 540, 960}, error);
    ASSERT_TRUE(system) << "offscreen OpenGL through SDL's offscreen driver is required: " << error;
    renderer = std::make_unique<SceneRenderer>(engine, std::move(system));
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_TRUE(window);
    windowId = SDL_GetWindowID(window);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // A 300 x 120 button, 500 reference units above the centre: (195, 700) to (345, 760) in pixels.
    Canvas* canvas = Ui::CreateCanvas();
    GameObject* go = Ui::CreateElement("Play", &canvas->gameObject()->transform());
    RectTransform& rt = RectTransform::Require(*go);
    rt.SetSizeDelta({300, 120});
    rt.SetAnchoredPosition({0, 500});
    go->AddComponent<engine::Image>();
    button = go->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  void TearDown() override { renderer.reset(); }

  // Pushes events as the window system would and runs the frame that drains them.
  void Frame(std::initializer_list<SDL_Event> events) {
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    engine.Step();
  }
};

TEST_F(OffscreenWindowInput, TheViewportIsTheWindowsDrawable) {
  EXPECT_EQ(Viewport::Size(), Vec2(540, 960));
  Ui::UpdateCanvases();
  EXPECT_NEAR(button->GetComponent<RectTransform>()->ScreenRect().center().y, 730, 1e-3);
}

TEST_F(OffscreenWindowInput, AMouseClickReachesTheButtonsListener) {
  // SDL counts y from the top: the button's centre (270, 730) is at (270, 230).
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 270, 230, windowId), MouseButton(SDL_MOUSEBUTTONUP, 270, 230, windowId)});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(InputSystem::Get().MousePosition(), Vec2(270, 730));

  // The same x at the bottom of the screen misses: a flipped y would have hit.
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 270, 730, windowId), MouseButton(SDL_MOUSEBUTTONUP, 270, 730, windowId)});
  EXPECT_EQ(clicks, 1);

  // Pressed on the button and released in another frame: still a click.
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 200, 205, windowId)});
  EXPECT_TRUE(InputSystem::Get().IsTouching()) << "the mouse is the primary touch";
  Frame({MouseButton(SDL_MOUSEBUTTONUP, 210, 210, windowId)});
  EXPECT_EQ(clicks, 2);
}

TEST_F(OffscreenWindowInput, AFingerTapReachesTheButtonsListener) {
  Frame({Finger(SDL_FINGERDOWN, 0.5f, 230.0f / 960), Finger(SDL_FINGERUP, 0.5f, 230.0f / 960)});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(InputSystem::Get().HasDevice(InputDevice::Touchscreen));
}

TEST_F(OffscreenWindowInput, EscapeAndTheBackKeyPerformBack) {
  auto asset = InputActionAsset::FromJson(kBackMap);
  InputAction* back = asset->FindAction("Player/Back");
  ASSERT_TRUE(back);
  int backs = 0;
  back->performed.Add([&](const InputCallbackContext&) { ++backs; });
  asset->Enable();
  Frame({KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE)});
  EXPECT_TRUE(InputSystem::Get().WasKeyPressedThisFrame(Key::Escape));
  Frame({KeyEvent(SDL_KEYUP, SDLK_ESCAPE)});
  Frame({KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK), KeyEvent(SDL_KEYUP, SDLK_AC_BACK)});
  EXPECT_EQ(backs, 2);
}

}  // namespace
}  // namespace engine::render
