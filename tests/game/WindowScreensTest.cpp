/*
 * Checks what the lobby, HUD, shop, settings and tutorial show and do. Tests press the windows'
 * buttons or raise changes in the wallet, gun and progress, then read the widgets, the saved
 * store, the analytics events or the services behind the toggles. Saved values that decide a
 * screen's first look or the way out of the lobby are written before Build. Frames moves the
 * tweens and the tutorial's clock, which ignores touches for the first second.
 */
#include "tests/support/WindowTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "game/screens/GameLoopWindow.h"
#include "game/screens/LobbyWindow.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/TutorialWindow.h"
#include "game/services/SoundManager.h"
#include "game/settings/SettingsContent.h"
#include "game/settings/SettingsWindow.h"
#include "game/settings/Toggle.h"
#include "game/skins/ButtonSkin.h"
#include "game/skins/ShopWindow.h"

using game::GameState;
using vktest::WindowTest;

TEST_F(WindowTest, LobbyStartReactsOnceAndRaisesItsEventAfterTheStateChanged) {
  // With the tutorial marked as done, Start goes straight to GameLoop and reports the start of the
  // level.
  engine::Stores::Save().SetBool("TutorialComplete", true);
  levels.level = 3;
  Build();
  Set(GameState::Setup);
  EXPECT_EQ(engine::UiTree::TextOf(*engine::UiTree::Find("Lobby/LevelText")), "LvL 3");
  // None would remain if the event were never raised. The listener copies the state at the moment
  // of the call, which proves that the change comes before the event.
  GameState seenAtStart = GameState::None;
  game::LobbyWindow::OnStartGame().Add([&] { seenAtStart = states.state; });
  engine::Button* start = canvas.lobby->_buttonStartGame.Get();
  start->Press();
  EXPECT_EQ(seenAtStart, GameState::GameLoop);
  EXPECT_FALSE(start->interactable());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].EventType, analytics::QelvAnalyticsGameEventType::Start);
  EXPECT_EQ(events[0].TryGetParam<std::string>("missionID"), "3");
  // From GameLoop on the lobby is inert.
  start->SetInteractable(true);
  // The button was made interactable again so that this press gets through. The event count
  // staying at 1 shows that the lobby itself refuses a second start.
  start->Press();
  EXPECT_EQ(events.size(), 1u);
}

// A "static" event is the run's: what one run listened to, the next does not call.
TEST(LobbyStartEventTest, EachRunHasItsOwn) {
  int heard = 0;
  {
    // The block ends the first engine before the next one is built. The listener registered here
    // must go with it: were it kept, the raise after the block would bring heard to 2.
    engine::TestEngine run;
    game::LobbyWindow::OnStartGame().Add([&] { ++heard; });
    game::LobbyWindow::OnStartGame().Raise();
    EXPECT_EQ(heard, 1);
  }
  engine::TestEngine next;
  game::LobbyWindow::OnStartGame().Raise();
  EXPECT_EQ(heard, 1);
}

// The store has no TutorialComplete here, so the same button takes the other way. No start is
// reported yet; that happens when the tutorial is completed.
TEST_F(WindowTest, WithoutTheTutorialDoneStartLeadsToTheTutorialWithoutAReport) {
  Build();
  Set(GameState::Setup);
  canvas.lobby->_buttonStartGame->Press();
  EXPECT_EQ(states.state, GameState::Tutorial);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(Shown(canvas.tutorial));
}

TEST_F(WindowTest, LobbyPulseIsKilledBeforeItRestarts) {
  Build();
  Set(GameState::Setup);
  engine::GameObject* start = canvas.lobby->_buttonStartGame->gameObject();
  EXPECT_EQ(engine::Tweens::Count(start), 1);
  ui->OpenShop();
  canvas.shop->ContinueGame();  // the lobby shows again
  // Showing the lobby starts the pulse again. A count of 2 would mean that the old tween still
  // runs and both drive the same button.
  EXPECT_EQ(engine::Tweens::Count(start), 1);
}

TEST_F(WindowTest, CoinsTextsFollowTheWallet) {
  // Set before Build, so the lobby text has to pick up the starting amount by itself and not wait
  // for a change.
  wallet.coins = 40;
  Build();
  EXPECT_EQ(canvas.lobby->_coins->text, "40");
  wallet.Set(52);
  EXPECT_EQ(canvas.lobby->_coins->text, "52");
  EXPECT_EQ(canvas.hud->_coins->text, "52");
}

TEST_F(WindowTest, AmmoWarning) {
  Build();
  Set(GameState::Setup);
  Set(GameState::GameLoop);
  engine::Image* warning = canvas.hud->_warningIcon.Get();
  struct Step {
    int ammo;
    bool shown;
  };
  // The warning starts at 1 and stays at 0. The step from 1 to 0 raises a second warning while the
  // first still pulses, and the count must remain one tween.
  for (Step s : {Step{2, false}, Step{1, true}, Step{0, true}}) {
    gun.ammoChanged.Raise(s.ammo);
    EXPECT_EQ(canvas.hud->_ammoText->text, std::to_string(s.ammo));
    EXPECT_EQ(warning->gameObject()->activeSelf(), s.shown) << s.ammo;
    EXPECT_EQ(engine::Tweens::Count(warning->gameObject()), s.shown ? 1 : 0) << s.ammo;
  }
}

TEST_F(WindowTest, ProgressBarsFollowTheModel) {
  Build();
  // 1.011 overshoots the goal, and the bar must stop at 1. The fail screen's bar has to follow
  // too, although that window is not the one showing.
  for (float v : {0.0f, 0.4f, 1.011f}) {
    progress.Raise(v);
    EXPECT_FLOAT_EQ(canvas.hud->_levelProgressBar->_progressLine->fillAmount(), std::min(v, 1.0f));
    EXPECT_FLOAT_EQ(canvas.fail->_levelProgressBar->_progressLine->fillAmount(), std::min(v, 1.0f));
  }
}

TEST_F(WindowTest, NewPlayersShop) {
  Build();
  Set(GameState::Setup);
  ui->OpenShop();
  auto items = canvas.shop->Items();
  ASSERT_EQ(items.size(), 4u);
  for (game::ButtonSkin* item : items) {
    // A new player owns skin 0 alone. The other three are locked, without rays, with a dimmer name
    // and an empty image.
    bool owned = item->Key() == 0;
    EXPECT_EQ(item->GetComponent<engine::Button>()->interactable(), owned) << item->Key();
    EXPECT_EQ(item->_rays->gameObject()->activeSelf(), owned) << item->Key();
    EXPECT_FLOAT_EQ(item->_nameText->color.r, owned ? 1.0f : 0.8f) << item->Key();
    EXPECT_FLOAT_EQ(item->_image->fillAmount(), owned ? 1.0f : 0.0f) << item->Key();
  }
}

TEST_F(WindowTest, ChoosingAnUnlockedSkinSavesAtOnce) {
  game::Skins s;
  // Skins 0 and 1 are unlocked, skin 2 is at 0.3 and skin 3 is untouched.
  s.Progress = {1, 1, 0.3f, 0};
  s.Save();
  Build();
  Set(GameState::Setup);
  ui->OpenShop();
  std::vector<int> told;
  skins->OnChangeSkinEvent.Add([&](int n) { told.push_back(n); });
  auto items = canvas.shop->Items();
  items[1]->GetComponent<engine::Button>()->Press();
  items[2]->GetComponent<engine::Button>()->Press();  // locked: not interactable
  // One entry only: the press on the locked skin 2 told the listener nothing, and the choice of
  // skin 1 is already in the store.
  EXPECT_EQ(told, std::vector<int>{1});
  EXPECT_EQ(game::Skins::Load().CurrentNum, 1);
  EXPECT_FLOAT_EQ(items[2]->_image->fillAmount(), 0.3f);
}

TEST_F(WindowTest, FreshInstallShowsTheTogglesOn) {
  Build();
  auto rows = canvas.settings->Rows();
  ASSERT_EQ(rows.size(), 3u);
  for (game::SettingsContent* row : rows) {
    game::Toggle* toggle = row->_toggle.Get();
    EXPECT_TRUE(toggle->CurrentState()) << row->Key();
    // 25 is the handle's place when the toggle is on.
    EXPECT_FLOAT_EQ(toggle->_handleImage->rectTransform().anchoredPosition().x, 25) << row->Key();
    EXPECT_EQ(toggle->_backgroundImage->color.g, toggle->_enabledColors.Background.g);
    EXPECT_EQ(row->_title->text.empty(), false);
  }
}

TEST_F(WindowTest, TogglesReachSoundAndHaptics) {
  Build();
  // Gives the sound service the same starting values as the toggles, so that the first press on
  // each row really switches something off.
  game::SoundManager::Instance()->Setup(settings.Values());
  struct Case {
    const char* key;
    std::function<bool()> serviceSwitch;
  };
  // Each key serves twice: it finds the row on the settings screen and names the field saved under
  // "Settings".
  const Case cases[] = {
      {"OnSounds", [] { return game::SoundManager::Instance()->IsSounds(); }},
      {"OnMusic", [] { return game::SoundManager::Instance()->IsMusic(); }},
      {"OnVibration", [] { return engine::Haptics::Enabled(); }},
  };
  for (const Case& c : cases) {
    game::SettingsContent* row = nullptr;
    for (auto* r : canvas.settings->Rows()) {
      if (r->Key() == c.key) row = r;
    }
    ASSERT_NE(row, nullptr) << c.key;
    // Haptic calls are counted per row, so those of the row before must not remain.
    engine::Haptics::ClearCalls();
    row->_toggle->_button->Press();  // off
    EXPECT_FALSE(c.serviceSwitch()) << c.key;
    EXPECT_FALSE(engine::Stores::Save().GetJson("Settings").at(c.key).get<bool>()) << c.key;
    EXPECT_TRUE(engine::Haptics::Calls().empty()) << c.key;  // switching off plays nothing
    row->_toggle->_button->Press();  // on again
    EXPECT_TRUE(c.serviceSwitch()) << c.key;
    bool vibration = std::string(c.key) == "OnVibration";
    // Only the vibration row asks for a haptic when switched on; sounds and music ask for none.
    ASSERT_EQ(engine::Haptics::Calls().size(), vibration ? 1u : 0u) << c.key;
    // The light haptic comes before the switch is turned back on, so it is not felt.
    if (vibration) {
      EXPECT_FALSE(engine::Haptics::Calls()[0].played);
    }
  }
  EXPECT_TRUE(settings.DefaultSetting().at("OnMusic"));
}

TEST_F(WindowTest, ARowWithNeitherToggleNorButtonIsSkipped) {
  analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
  canvas = game::BuildLevelCanvas(game::LevelCanvasArt::Default());
  // The extra row gets a key but neither toggle nor button, and it has to sit under the settings
  // window before the manager is constructed. That is why Build is not used here.
  auto* broken = engine::Ui::CreateElement("Broken", &canvas.settings->transform())->AddComponent<game::SettingsContent>();
  broken->_key = "OnBroken";
  skins = std::make_unique<game::SkinController>(states, progress, [] { return 1; });
  ui = std::make_unique<game::UIManager>(states, *canvas.canvas, wallet, input, settings, progress, gun, *skins,
                                         levels);
  // The three good rows still work; the broken one is logged and left out.
  EXPECT_EQ(canvas.settings->Rows().size(), 3u);
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "No button assigned"));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "\"OnBroken\" has neither a toggle nor a button"));
}

namespace {
// Puts the stick where a finger would have it.
void Touch(game::JoystickVirtual& stick, bool touch) { stick.SetIsTouch(touch); }
}  // namespace

TEST_F(WindowTest, TutorialSteps) {
  Build();
  Set(GameState::Setup);
  canvas.lobby->_buttonStartGame->Press();
  ASSERT_EQ(states.state, GameState::Tutorial);
  game::TutorialWindow* t = canvas.tutorial;
  game::JoystickVirtual& stick = *canvas.joystick;
  stick._sensitivity = 0.0001f;  // a touch that barely moves: never a wide aim
  EXPECT_FALSE(stick.enabled());
  // A touch before the first second does nothing.
  Touch(stick, true);
  Frames(30);
  EXPECT_EQ(t->_message->text, "");
  Touch(stick, false);
  // Together with the 30 frames before, this makes 61, just past one second at 60 frames a second.
  // Step01 then shows its message and switches the stick on.
  Frames(31);
  EXPECT_EQ(t->Step(), game::StepTutorial::Step01);
  EXPECT_EQ(t->_message->text, "tap to pull");
  EXPECT_TRUE(stick.enabled());
  Touch(stick, true);
  stick.Reset();
  stick.SetIsTouch(true);
  Frames(1);
  EXPECT_EQ(t->Step(), game::StepTutorial::Step02);
  EXPECT_EQ(t->_message->text, "drag to aim");
  // A release before a wide aim leaves the step as it is.
  stick.SetIsTouch(false);
  // Several frames pass, so a late reaction to the release would be caught too. No start is
  // reported and the tutorial is not saved as done.
  Frames(5);
  EXPECT_EQ(t->Step(), game::StepTutorial::Step02);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(engine::Stores::Save().GetBool("TutorialComplete"));
}

TEST_F(WindowTest, TutorialCompletesWithAWideAimAndARelease) {
  Build();
  Set(GameState::Setup);
  canvas.lobby->_buttonStartGame->Press();
  game::TutorialWindow* t = canvas.tutorial;
  // Calling the steps directly passes over the opening second and the stick, so this test covers
  // only the message and the ending.
  t->Step01();
  t->Step02();
  t->Step03();
  EXPECT_EQ(t->_message->text, "release");
  EXPECT_EQ(engine::Tweens::Count(t->_message.Get()), 1);  // the message pulses
  // Leaves just the events of CompleteTutorial to be counted: a single Start, the report that the
  // lobby's button held back.
  events.clear();
  t->CompleteTutorial();
  EXPECT_TRUE(engine::Stores::Save().GetBool("TutorialComplete"));
  EXPECT_TRUE(t->IsTutorialComplete());
  EXPECT_EQ(states.state, GameState::GameLoop);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].EventType, analytics::QelvAnalyticsGameEventType::Start);
  // The message's pulse ended with the tutorial: only the closing fade (in its sequence) is left.
  Frames(60);
  // After 60 frames the closing fade has run out as well, so no tween is left on the message and
  // it is fully transparent.
  EXPECT_EQ(engine::Tweens::Count(t->_message.Get()), 0);
  EXPECT_FLOAT_EQ(t->_message->alpha(), 0);
}

TEST_F(WindowTest, TutorialAdvancesOnTheStickPerFrame) {
  Build();
  Set(GameState::Tutorial);
  // One frame more than the first second, in which touches are ignored.
  Frames(61);
  game::JoystickVirtual& stick = *canvas.joystick;
  // The stick comes before the windows under the canvas, so it updates first and the tutorial
  // reads this frame's stick. The simulated touch is far from the stick's circle: held still
  // (no sensitivity), it is a touch without a direction.
  stick._sensitivity = 0;
  stick.SetIsTouch(true);
  Frames(1);
  EXPECT_EQ(canvas.tutorial->Step(), game::StepTutorial::Step02);
  // The direction comes from the stick's own input; a wide one is simulated through Step03.
  canvas.tutorial->Step03();
  // The same release that changes nothing in Step02 completes the tutorial from Step03, within one
  // frame.
  stick.SetIsTouch(false);
  Frames(1);
  EXPECT_EQ(canvas.tutorial->Step(), game::StepTutorial::Complete);
  EXPECT_EQ(states.state, GameState::GameLoop);
}
