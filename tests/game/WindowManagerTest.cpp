/*
 * Checks which window UIManager shows for each game state, how the shop, settings and exit windows
 * cover it, and how closing them leads back. Most tests call Build, move the state with Set, then
 * act through the manager or a window's own method. The outcome is read from the canvas, the
 * player input, the joystick and the fixture's states, levels, wallet and recorded events. Tests
 * about missing or destroyed parts depend on order: the manager takes references to the canvas and
 * the skin controller, so both exist before it.
 */
#include "tests/support/WindowTestSupport.h"
#include "engine/ui/Text.h"
#include "game/screens/ExitWindow.h"
#include "game/screens/FailWindow.h"
#include "game/screens/GameCompleteWindow.h"
#include "game/screens/GameLoopWindow.h"
#include "game/screens/LobbyWindow.h"
#include "game/screens/TutorialWindow.h"
#include "engine/ui/UiDump.h"
#include "game/settings/SettingsWindow.h"
#include "game/skins/ShopWindow.h"

using game::GameState;
using vktest::WindowTest;

TEST_F(WindowTest, EveryWindowIsFoundAndTheStateShowsItsWindow) {
  Build();
  EXPECT_TRUE(ui->WindowProblems().empty());
  // The five windows of the table below, plus shop, settings and exit.
  EXPECT_EQ(ui->Windows().size(), 8u);
  EXPECT_EQ(ui->Joystick(), canvas.joystick);
  struct Case {
    GameState state;
    const game::UIWindow* shown;
  };
  const Case cases[] = {
      {GameState::Setup, canvas.lobby},       {GameState::Tutorial, canvas.tutorial},
      {GameState::GameLoop, canvas.hud},      {GameState::GameFail, canvas.fail},
      {GameState::GameComplete, canvas.complete},
  };
  for (const Case& c : cases) {
    Set(c.state);
    // The comparison works both ways: the state's own window must show and the other seven must be
    // hidden.
    for (game::UIWindow* w : ui->Windows()) EXPECT_EQ(Shown(w), w == c.shown) << game::ToString(c.state) << " " << w->WindowName();
    EXPECT_EQ(ui->ActiveWindow(), c.shown);
  }
  Set(GameState::GameSave);  // nothing changes
  EXPECT_TRUE(Shown(canvas.complete));
}

// Back opens the exit window only in Setup and GameLoop. In the other states of the table it must
// leave both the active window and the player input as they are.
TEST_F(WindowTest, BackTable) {
  struct Case {
    GameState state;
    bool exitShown;
  };
  const Case cases[] = {{GameState::Setup, true},     {GameState::GameLoop, true}, {GameState::Tutorial, false},
                        {GameState::GameFail, false}, {GameState::GameComplete, false}, {GameState::GameSave, false}};
  for (const Case& c : cases) {
    // Each case starts from a fresh canvas, since an open exit window and disabled input would
    // carry over into the next state.
    Build();
    Set(c.state);
    ui->ButtonBack();
    EXPECT_EQ(ui->ActiveWindow() == canvas.exit, c.exitShown) << game::ToString(c.state);
    EXPECT_EQ(input.Player().enabled(), !c.exitShown) << game::ToString(c.state);
    // The manager holds references to the canvas and the skin controller, so it is dropped before
    // either of them.
    ui.reset();
    engine::DestroyImmediate(canvas.canvas->gameObject());
    skins.reset();
  }
}

TEST_F(WindowTest, BackDuringPlaySwitchesTheJoystickOffAndContinueBringsItBack) {
  Build();
  Set(GameState::Setup);
  Set(GameState::GameLoop);
  EXPECT_TRUE(canvas.joystick->enabled());
  // The keyboard's Escape feeds the Back action.
  engine::InputSystem::Get().Queue(engine::InputEvent::KeyDown(engine::Key::Escape));
  Frames(1);
  EXPECT_TRUE(Shown(canvas.exit));
  EXPECT_FALSE(canvas.joystick->enabled());
  EXPECT_FALSE(input.Player().enabled());
  // Closing the exit window has to undo both switches made by Back, the joystick's and the player
  // input's. If either stayed off, the player would return to a HUD that does not react.
  canvas.exit->ContinueGame();
  EXPECT_TRUE(Shown(canvas.hud));
  EXPECT_FALSE(Shown(canvas.exit));
  EXPECT_TRUE(canvas.joystick->enabled());
  EXPECT_TRUE(input.Player().enabled());
}

TEST_F(WindowTest, BackOnTheLobbyAndContinueReturnsToTheLobby) {
  Build();
  Set(GameState::Setup);
  ui->ButtonBack();
  // The lobby is remembered when the exit window opens; ContinueGame uses that to find its way
  // back.
  EXPECT_EQ(ui->PreviousWindow(), canvas.lobby);
  canvas.exit->ContinueGame();
  EXPECT_TRUE(Shown(canvas.lobby));
  EXPECT_EQ(ui->ActiveWindow(), canvas.lobby);
}

TEST_F(WindowTest, AGonePreviousWindowFallsBackToTheStatesWindow) {
  Build();
  Set(GameState::Setup);
  ui->OpenShop();
  // The lobby goes away while the shop shows.
  engine::DestroyImmediate(canvas.lobby->gameObject());
  // The fixture would otherwise keep naming a destroyed window.
  canvas.lobby = nullptr;
  canvas.shop->ContinueGame();
  // The state is still Setup, whose window is the destroyed lobby. The shop closes all the same,
  // the fallback finds nothing to show, and a warning records it.
  EXPECT_FALSE(Shown(canvas.shop));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Warning, "previous window is gone"));
  // No lobby at all: nothing else is shown, and nothing crashes.
  for (game::UIWindow* w : ui->Windows()) EXPECT_FALSE(Shown(w)) << w->WindowName();
  // With a state whose window exists, that one shows.
  ui->OpenSettings();
  // The field is written directly, without Set, so the HUD is not brought up by a state change.
  // The shop was the last active window when settings opened, and an existing previous window wins
  // over the state's own.
  states.state = GameState::GameLoop;
  ui->ShowPreviousWindow();  // previous is the shop: shown
  EXPECT_TRUE(Shown(canvas.shop));
}

TEST_F(WindowTest, MissingWindowsAreReportedAtBuild) {
  // The fixture is put together by hand here instead of through Build: the two windows have to be
  // gone before the manager is constructed, because it looks for its windows then.
  analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
  canvas = game::BuildLevelCanvas(game::LevelCanvasArt::Default());
  engine::DestroyImmediate(canvas.tutorial->gameObject());
  engine::DestroyImmediate(canvas.fail->gameObject());
  skins = std::make_unique<game::SkinController>(states, progress, [] { return 1; });
  ui = std::make_unique<game::UIManager>(states, *canvas.canvas, wallet, input, settings, progress, gun, *skins,
                                         levels);
  // The whole list is compared, so the order of the problems counts as well as their text.
  EXPECT_EQ(ui->WindowProblems(),
            (std::vector<std::string>{"TutorialWindow is missing", "FailWindow is missing"}));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "FailWindow is missing"));
  Set(GameState::Setup);
  ui->ButtonStart();  // no tutorial window: play starts
  EXPECT_EQ(states.state, GameState::GameLoop);
}

TEST_F(WindowTest, OverlaysDisableInputAndCloseBack) {
  Build();
  Set(GameState::Setup);
  struct Case {
    const char* name;
    std::function<void()> open;
    game::UIWindow* window;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"shop", [&] { ui->OpenShop(); }, canvas.shop, [&] { canvas.shop->ContinueGame(); }},
      {"settings", [&] { ui->OpenSettings(); }, canvas.settings, [&] { canvas.settings->ContinueGame(); }},
      {"exit", [&] { ui->ButtonBack(); }, canvas.exit, [&] { canvas.exit->ContinueGame(); }},
  };
  // The cases share one build, and each opens its window from the lobby. Closing must therefore
  // restore the lobby and the input fully, or the next case would start from the wrong window.
  for (const Case& c : cases) {
    c.open();
    EXPECT_TRUE(Shown(c.window)) << c.name;
    EXPECT_FALSE(Shown(canvas.lobby)) << c.name;
    EXPECT_FALSE(input.Player().enabled()) << c.name;
    c.close();
    EXPECT_TRUE(Shown(canvas.lobby)) << c.name;
    EXPECT_FALSE(Shown(c.window)) << c.name;
    EXPECT_TRUE(input.Player().enabled()) << c.name;
  }
}

TEST_F(WindowTest, RestartAndNextLevel) {
  Build();
  // Three different numbers, so a level, count or attempt reported under the wrong parameter would
  // be noticed.
  levels.level = 2;
  levels.count = 5;
  levels.attempt = 3;
  Set(GameState::GameFail);
  // Drops anything recorded on the way into GameFail, so the two events counted below come from
  // RestartLevel.
  events.clear();
  ui->RestartLevel();
  EXPECT_EQ(states.state, GameState::GameSave);
  EXPECT_EQ(levels.restarts, 1);
  ASSERT_EQ(events.size(), 2u);  // the fail, then its time
  EXPECT_EQ(events[0].EventType, analytics::QelvAnalyticsGameEventType::Fail);
  EXPECT_EQ(events[0].TryGetParam<std::string>("missionID"), "2");
  EXPECT_EQ(events[0].TryGetParam<std::int32_t>("missionAttempt"), 3);
  EXPECT_EQ(events[0].TryGetParam<std::int32_t>("levelCount"), 5);
  EXPECT_EQ(events[1].QelvAnalyticsEventType, analytics::QelvAnalyticsEventType::Custom);
  ui->NextLevel();
  EXPECT_EQ(levels.loads, 1);
}

TEST_F(WindowTest, ReturnToLobbyRaisesItsEventAndLoadsNothing) {
  Build();
  int raised = 0;
  ui->OnClickReturnLobbyEvent.Add([&] { ++raised; });
  ui->OnClickReturnLobby();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(states.state, GameState::GameSave);
  // Neither counter goes below zero, so a sum of zero means that nothing was loaded and nothing
  // restarted.
  EXPECT_EQ(levels.loads + levels.restarts, 0);
  // No control for it is placed on any screen.
  EXPECT_EQ(engine::UiTree::Find("ReturnLobby"), nullptr);
}

TEST_F(WindowTest, UpgradeButtonEventNeedsAListener) {
  Build();
  int priced = 0;
  ui->ButtonUpgrade("_ammo", [&](int) { ++priced; });  // no listener: nothing
  EXPECT_EQ(priced, 0);
  // The listener sets the price: it receives the upgrade's key with the caller's callback and
  // answers through it. The 120 is back before ButtonUpgrade returns, so the check below needs no
  // frame in between.
  ui->OnUpgradeButtonEvent.Add([](const std::string& key, const game::UIManager::UpgradeCallback& cb) {
    EXPECT_EQ(key, "_ammo");
    cb(120);
  });
  int price = 0;
  ui->ButtonUpgrade("_ammo", [&](int p) { price = p; });
  EXPECT_EQ(price, 120);
}

TEST_F(WindowTest, TeardownInEitherOrderLeavesNoListener) {
  Build();
  // Makes the zero at the end meaningful: the wallet did have listeners to lose.
  EXPECT_GT(wallet.changed.Count(), 0u);
  // The window manager goes first, then the canvas: nothing dangles.
  ui.reset();
  EXPECT_EQ(states.changed.Count(), 1u);  // only the skin controller's
  engine::DestroyImmediate(canvas.canvas->gameObject());
  EXPECT_EQ(wallet.changed.Count(), 0u);
  EXPECT_EQ(gun.ammoChanged.Count(), 0u);
  // Destroying the canvas takes the progress listeners of its windows along, which leaves the one
  // that skins.reset() removes.
  EXPECT_EQ(progress.Count(), 1u);  // the skin controller's
  skins.reset();
  EXPECT_EQ(progress.Count(), 0u);
}

TEST_F(WindowTest, UiDumpShowsNamesFlagsTextsAndInteractable) {
  // Stored before the button is pressed, so that it leads to GameLoop and not to the tutorial.
  engine::Stores::Save().SetBool("TutorialComplete", true);
  Build();
  Set(GameState::Setup);
  nlohmann::json tree = engine::UiDump::Tree();
  ASSERT_EQ(tree["canvases"].size(), 1u);
  const nlohmann::json& canvasNode = tree["canvases"][0];
  EXPECT_EQ(canvasNode["name"], "MainCanvas");
  // Depth-first search by full path, null when nothing matches. It is a std::function because the
  // lambda calls itself by name. The result points into the json passed in, so it can be read only
  // while that tree lives.
  std::function<const nlohmann::json*(const nlohmann::json&, const std::string&)> find =
      [&](const nlohmann::json& n, const std::string& path) -> const nlohmann::json* {
    if (n["path"] == path) return &n;
    for (const auto& c : n["children"])
      if (const nlohmann::json* f = find(c, path)) return f;
    return nullptr;
  };
  const nlohmann::json* start = find(canvasNode, "MainCanvas/Lobby/StartButton");
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE((*start)["interactable"].get<bool>());
  EXPECT_TRUE((*start)["active"].get<bool>());
  const nlohmann::json* level = find(canvasNode, "MainCanvas/Lobby/LevelText");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ((*level)["text"], "LvL 1");
  const nlohmann::json* hud = find(canvasNode, "MainCanvas/GameLoop");
  ASSERT_NE(hud, nullptr);
  EXPECT_FALSE((*hud)["active"].get<bool>());
  canvas.lobby->_buttonStartGame->Press();
  start = find(engine::UiDump::Tree()["canvases"][0], "MainCanvas/Lobby/StartButton");
  ASSERT_NE(start, nullptr);  // the lobby is hidden, but its start button is listed, no longer interactable
  nlohmann::json again = engine::UiDump::Tree();
  EXPECT_FALSE((*find(again["canvases"][0], "MainCanvas/Lobby/StartButton"))["interactable"].get<bool>());
  EXPECT_TRUE((*find(again["canvases"][0], "MainCanvas/GameLoop"))["active"].get<bool>());
}
