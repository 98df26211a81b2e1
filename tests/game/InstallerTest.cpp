/*
 * Builds a whole level from fakes and checks how its parts are wired: the order in which they hear
 * a state change, what happens with missing references, how a level ends, and what teardown leaves
 * behind. The fixture fills a LevelScene with fakes that write to one shared log, and each test
 * passes that scene, or a changed copy of it, to a LevelBuild. Build makes the parts and connects
 * them, Start sends the first state, and later states come from the manager or from events raised
 * on the fakes. The later tests cover the tick sets alone and the component that builds when its
 * object wakes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/WindowTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Canvas.h"
#include "game/cameras/CamBase.h"
#include "game/cameras/CamController.h"
#include "game/installer/GameInstaller.h"
#include "game/installer/GameManager.h"
#include "game/installer/LevelBuild.h"
#include "game/installer/TickSets.h"
#include "game/screens/GameCompleteWindow.h"
#include "game/screens/GameLoopWindow.h"
#include "game/screens/LobbyWindow.h"
#include "game/services/SoundManager.h"

using game::GameState;

namespace {
using Log = std::vector<std::string>;

// Its events are public so that a test can win the level by raising `won` and can count the
// listeners left on it. Setup only counts its calls, which shows whether a later state sets the
// model up again.
struct FakeModel : game::ILevelModel {
  engine::Event<float> progress;
  engine::Event<> won;
  int setups = 0;
  engine::Event<float>& OnProgressDestroyObjectEvent() override { return progress; }
  engine::Event<>& OnFullDestroyModelEvent() override { return won; }
  void Setup() override { ++setups; }
  float DestroyedFraction() const override { return 0; }
};

struct FakeGun : game::ILevelSlingshot {
  Log* log = nullptr;
  engine::Event<int> ammo;
  engine::Event<> empty;
  int setups = 0;
  engine::Event<int>& OnUpdateAmmoEvent() override { return ammo; }
  int Ammo() const override { return 3; }
  engine::Event<>& OnEmptyAmmoMagazineEvent() override { return empty; }
  void Setup(game::UIManager&, game::SkinController&, game::IWatcher&, game::JoystickVirtual* stick) override {
    ++setups;
    // The build has to find the virtual joystick on the canvas and pass it on. A null here fails
    // the test that is running, even if that test is about something else.
    EXPECT_NE(stick, nullptr);
  }
  // Writes through `log` without a null check, so the fixture must set the pointer before a state
  // change can reach the gun.
  void ResetValues() override { log->push_back("player"); }
  void HideTrajectory() override {}
};

struct FakeWallet : game::ILevelWallet {
  Log* log = nullptr;
  // Called at the moment a notice arrives, so the log entry also tells which camera was active
  // then. Asking after the state change would lose the order between the wallet and the camera.
  std::function<std::string()> probe;
  engine::Event<int> changed;
  engine::ScopedConnection connection;
  FakeWallet(game::IGameStateChanger& states, Log* l, std::function<std::string()> p) : log(l), probe(std::move(p)) {
    // The handler captures `this`. The scoped connection is a member, so it ends with the wallet
    // and the state machine cannot call into a dead object.
    connection = states.OnStateChanged().Connect([this](GameState) { log->push_back("wallet" + probe()); });
  }
  int Coins() const override { return 0; }
  engine::Event<int>& OnCoinsChanged() override { return changed; }
  void Destroy() override { connection.Disconnect(); }
};

struct FakeFlight : game::ICoinFlight, game::ITick {
  Log* log = nullptr;
  std::function<std::string()> probe;
  engine::ScopedConnection connection;
  int ticks = 0;
  void Setup(game::IUpdater& updater, game::IGameStateChanger& states, engine::RectTransform* icon,
             game::IScreenWallet&, engine::Canvas&) override {
    EXPECT_NE(icon, nullptr);
    // Adds itself to the tick set as the real flight does. The tests use this to check for one
    // tick per frame and for removal at teardown.
    updater.AddTo(*this);
    connection = states.OnStateChanged().Connect([this](GameState) { log->push_back("flight" + probe()); });
  }
  game::ITickable* Ticker() override { return this; }
  void Tick() override { ++ticks; }
  void AddCoin(int) override {}
  int LevelCoinsReward() const override { return 0; }
};

class InstallerTest : public vktest::WindowTest {
 protected:
  void SetUp() override {
    analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
    analytics::QelvAnalytics::AddOnLogEvent([this](analytics::QelvGameEvent e) { events.push_back(e); });
    gun.log = &log;
    flight.log = &log;
    root = engine::GameObject::Create("Installer");
    // The canvas hangs below the installer's root, so destroying the root takes the lobby, the HUD
    // and the other windows with it.
    level = game::BuildLevelCanvas(game::LevelCanvasArt::Default(), &root->transform());
    lobbyCam = engine::GameObject::Create("LobbyCam")->AddComponent<game::PreviewSceneCam>();
    playCam = engine::GameObject::Create("PlayCam")->AddComponent<game::FollowPlayerCam>();
    scene.root = root;
    scene.gameSettings = &settings;
    scene.coinsAsset = &flight;
    scene.destructibleObject = &model;
    scene.gunController = &gun;
    scene.camBases = {lobbyCam, playCam};
    scene.levels = &levels;
    // Looks the cameras up on every call because they don't exist yet when the lambda is made.
    // Until a camera controller is there and has picked the lobby camera, the result adds nothing
    // to the log entry.
    auto camProbe = [this] {
      game::CamController* cams = build.Cameras();
      return std::string(cams && cams->ActiveCam() == lobbyCam ? "(lobby camera)" : "");
    };
    flight.probe = camProbe;
    scene.makeWallet = [this, camProbe](game::IGameStateChanger& states) {
      auto w = std::make_unique<FakeWallet>(states, &log, camProbe);
      // Ownership goes to the caller with the return value. The fixture keeps only a raw pointer,
      // which is valid no longer than the build keeps the wallet.
      wallet = w.get();
      return w;
    };
  }
  // Runs while the fakes are still alive, so the build can take its listeners off their events.
  void TearDown() override { build.Teardown(); }

  Log log;
  FakeModel model;
  FakeGun gun;
  FakeFlight flight;
  FakeWallet* wallet = nullptr;
  engine::GameObject* root = nullptr;
  game::LevelCanvas level;
  game::PreviewSceneCam* lobbyCam = nullptr;
  game::FollowPlayerCam* playCam = nullptr;
  game::LevelScene scene;
  // Declared last and therefore destroyed first, before the scene and the fakes that it refers to.
  game::LevelBuild build;
};
}  // namespace

TEST_F(InstallerTest, StateChangesReachTheirListenersInBuildOrder) {
  ASSERT_TRUE(build.Build(scene));
  // These listeners go on between Build and Start, because Start sends the first state and a later
  // listener would miss it.
  build.Skins()->OnChangeSkinEvent.Add([this](int) { log.push_back("skin"); });
  level.lobby->OnShowing.Add([this] { log.push_back("ui"); });
  level.complete->OnShowing.Add([this] { log.push_back("ui"); });
  build.Start();
  // Skin controller, wallet, camera (the lobby camera is chosen after the wallet heard it),
  // window manager, coin flight.
  EXPECT_EQ(log, (Log{"skin", "wallet", "ui", "flight(lobby camera)"}));
  log.clear();
  build.Manager()->SetState(GameState::GameComplete);
  // ... and the player wiring between the window manager and the coin flight.
  EXPECT_EQ(log, (Log{"wallet(lobby camera)", "ui", "player", "flight(lobby camera)"}));
  // Two states have gone out by now, Setup and GameComplete, but the model and the gun are set up
  // only once.
  EXPECT_EQ(model.setups, 1);
  EXPECT_EQ(gun.setups, 1);
  ASSERT_NE(build.PoolContainer(), nullptr);
  EXPECT_EQ(build.PoolContainer()->name, "ContainerPoolObjects");
}

TEST_F(InstallerTest, MissingReferencesAreReportedBeforeAnythingIsBuilt) {
  struct Case {
    const char* name;
    std::function<void(game::LevelScene&)> spoil;
    const char* problem;
  };
  const Case cases[] = {
      {"model", [](game::LevelScene& s) { s.destructibleObject = nullptr; }, "no voxel model"},
      {"slingshot", [](game::LevelScene& s) { s.gunController = nullptr; }, "no slingshot"},
      {"cameras", [](game::LevelScene& s) { s.camBases.clear(); }, "no cameras"},
      {"template", [](game::LevelScene& s) { s.preLaunchTemplates = {{"NoSuchTemplate", 3}}; },
       "no object template \"NoSuchTemplate\""},
  };
  for (const Case& c : cases) {
    // Each case spoils its own copy, so exactly one reference is missing and the first problem
    // must be the one named in the table.
    game::LevelScene spoiled = scene;
    c.spoil(spoiled);
    game::LevelBuild b;
    EXPECT_FALSE(b.Build(spoiled)) << c.name;
    ASSERT_FALSE(b.Problems().empty()) << c.name;
    EXPECT_EQ(b.Problems()[0], c.problem) << c.name;
    EXPECT_EQ(b.Manager(), nullptr) << c.name;
    EXPECT_EQ(b.PoolContainer(), nullptr) << c.name;
    // A failed build must not leave listeners behind on objects that belong to the scene, so both
    // events have to be empty.
    EXPECT_EQ(gun.empty.Count(), 0u) << c.name;
    EXPECT_EQ(model.progress.Count(), 0u) << c.name;
  }
  // A canvas without the coin icon.
  engine::DestroyImmediate(level.hud->gameObject());
  EXPECT_EQ(scene.Check(), std::vector<std::string>{"no coin icon (CoinsIconScaled) on the canvas"});
}

TEST_F(InstallerTest, WinAndFailEndTheLevelOnce) {
  ASSERT_TRUE(build.Build(scene));
  build.Start();
  std::vector<GameState> seen;
  // Added after Start, so the list leaves out the first Setup and holds only what the end of the
  // level causes.
  build.Manager()->OnStateChanged().Add([&](GameState s) { seen.push_back(s); });
  model.won.Raise();
  gun.empty.Raise();  // in the same frame: ignored
  model.won.Raise();
  EXPECT_EQ(seen, std::vector<GameState>{GameState::GameComplete});
}

TEST_F(InstallerTest, CompletionIsReportedAndTheLevelAdvancedBeforeListenersHearIt) {
  levels.level = 4;
  levels.count = 6;
  ASSERT_TRUE(build.Build(scene));
  build.Start();
  // Drops what was logged while the level started, so the two events counted below come from the
  // win alone.
  events.clear();
  int levelSeen = 0;
  // Copies the level number at the moment of the notice. With level 4 running it must already read
  // 5, while the report still names mission 4, so the report is written before the number moves on
  // and the listeners are told last.
  build.Manager()->OnStateChanged().Add([&](GameState) { levelSeen = levels.level; });
  model.won.Raise();
  EXPECT_EQ(levelSeen, 5);
  EXPECT_EQ(levels.attempt, 1);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].EventType, analytics::QelvAnalyticsGameEventType::Complete);
  EXPECT_EQ(events[0].TryGetParam<std::string>("missionID"), "4");
  EXPECT_EQ(events[0].TryGetParam<std::int32_t>("levelCount"), 6);
  EXPECT_EQ(events[1].TryGetParam<std::string>("message"), "Level_0004:Time:Level_0004");
}

TEST_F(InstallerTest, SetupTwiceRepeatsTheMusicAndTheNotice) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "LevelMusic";
  clip->samples.assign(4410, 0);
  engine::AudioClips::Register(clip);
  game::GameSettingsSlingshot withMusic("LevelMusic");
  scene.gameSettings = &withMusic;
  ASSERT_TRUE(build.Build(scene));
  int notices = 0;
  // The comparison adds 1 for a Setup notice and 0 for any other state.
  build.Manager()->OnStateChanged().Add([&](GameState s) { notices += s == GameState::Setup; });
  build.Start();
  // The manager is in Setup already. Setting the same state again must still notify, so one notice
  // from Start and one from here make 2.
  build.Manager()->SetState(GameState::Setup);
  EXPECT_EQ(notices, 2);
  engine::AudioSource* music = game::SoundManager::Instance()->MusicChannel();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  // The clips are registered by name outside the fixture, so they are cleared here to keep them
  // out of later tests.
  engine::AudioClips::Clear();
}

TEST_F(InstallerTest, TeardownInAnyOrderLeavesNoListener) {
  ASSERT_TRUE(build.Build(scene));
  build.Start();
  // The scene's objects go first (as they do when the scene unloads), then the installer's teardown.
  engine::DestroyImmediate(root);
  build.Teardown();
  EXPECT_EQ(model.progress.Count(), 0u);
  EXPECT_EQ(model.won.Count(), 0u);
  EXPECT_EQ(gun.empty.Count(), 0u);
  EXPECT_EQ(gun.ammo.Count(), 0u);
  EXPECT_FALSE(build.Ticks().Contains(flight));
  build.Teardown();  // twice is harmless
}

namespace {
struct Ticker : game::ITick {
  // Optional hook that runs in the middle of a pass, so that a test can change the set while it is
  // being walked.
  std::function<void()> onTick;
  int ticks = 0;
  void Tick() override {
    ++ticks;
    if (onTick) onTick();
  }
};
struct Late : game::ITickLate {
  int ticks = 0;
  void TickLate() override { ++ticks; }
};
struct ComponentTicker : engine::Component, game::ITick {
  // The count lives outside the component, so it can still be read after the component has been
  // destroyed.
  int* ticks = nullptr;
  void Tick() override { ++*ticks; }
};
}  // namespace

TEST_F(InstallerTest, TickPassesRunOverASnapshot) {
  game::TickSets sets;
  Ticker a, b, added;
  Late late;
  sets.AddTo(a);
  sets.AddTo(b);
  sets.AddTo(late);
  EXPECT_EQ(sets.TickCount(), 2u);
  EXPECT_EQ(sets.TickLateCount(), 1u);
  // a removes b and adds another: b is still ticked in this pass, the new one from the next.
  a.onTick = [&] {
    sets.RemoveFrom(b);
    sets.AddTo(added);
  };
  sets.TickPass();
  EXPECT_EQ(b.ticks, 1);
  EXPECT_EQ(added.ticks, 0);
  a.onTick = nullptr;
  // The second pass takes a new snapshot of a and `added`. So b stays at 1 and `added` gets its
  // first tick.
  sets.TickPass();
  EXPECT_EQ(b.ticks, 1);
  EXPECT_EQ(added.ticks, 1);
  sets.TickLatePass();
  EXPECT_EQ(late.ticks, 1);
}

TEST_F(InstallerTest, ATickerDestroyedDuringAPassIsNotCalled) {
  game::TickSets sets;
  Ticker first;
  auto doomed = std::make_unique<Ticker>();
  sets.AddTo(first);
  sets.AddTo(*doomed);
  first.onTick = [&] {
    // Forget has to come before the reset, since it needs a live object to refer to. Unlike
    // RemoveFrom, which lets a removed ticker finish the current pass, it also takes the ticker
    // out of the snapshot being walked.
    sets.Forget(*doomed);
    doomed.reset();
  };
  sets.TickPass();  // under the sanitizers a call would be a use after free
  EXPECT_EQ(sets.TickCount(), 1u);

  int componentTicks = 0;
  auto* component = engine::GameObject::Create("ticker")->AddComponent<ComponentTicker>();
  component->ticks = &componentTicks;
  game::TickSets more;
  Ticker killer;
  more.AddTo(killer);
  more.AddTo(*component);
  // Nobody calls Forget here. The pass itself has to notice that the component's object was
  // destroyed and skip it.
  killer.onTick = [&] { engine::Destroy(component->gameObject()); };
  more.TickPass();
  EXPECT_EQ(componentTicks, 0);
}

TEST_F(InstallerTest, TheInstallerComponentBuildsWhenItsObjectWakes) {
  engine::GameObject* installerObject = engine::GameObject::Create("GameInstaller");
  // The object stays inactive until its scene is assigned. Adding the component to an active
  // object would wake it, and start the build, with an empty scene.
  installerObject->SetActive(false);
  auto* installer = installerObject->AddComponent<game::GameInstaller>();
  game::LevelCanvas own = game::BuildLevelCanvas(game::LevelCanvasArt::Default(), &installerObject->transform());
  installer->scene = scene;
  installerObject->SetActive(true);
  ASSERT_TRUE(installer->Build().Built());
  Frames(1);
  EXPECT_EQ(installer->Build().Manager()->CurrentState(), GameState::Setup);
  // In Setup the lobby is shown and the HUD hidden, which proves that the first state reached the
  // windows within one frame.
  EXPECT_TRUE(own.lobby->gameObject()->activeSelf());
  EXPECT_FALSE(own.hud->gameObject()->activeSelf());
  // Measured as a difference because the frame before has already ticked the flight. Three more
  // frames must add exactly three ticks.
  int before = flight.ticks;
  Frames(3);
  EXPECT_EQ(flight.ticks, before + 3);
  // Destroyed here, while the fixture's fakes that its build refers to still exist.
  engine::DestroyImmediate(installerObject);
}
