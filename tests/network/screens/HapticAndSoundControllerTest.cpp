// The package's sound and vibration choices over the game's switches: stored plainly, applied
// at start, after every level load (over the game's own saved settings) and at each flip of a
// switch; and the click feedback, each half only while its choice is on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Stores.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/haptics/Vibrator.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/LevelSceneHooks.h"
#include "game/services/HapticManager.h"
#include "game/services/SoundManager.h"
#include "game/settings/GameSettingsSlingshot.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/HapticFeedbackController.h"
#include "network/screens/HapticFeedbackWrapper.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageRoot.h"
#include "sdk/notifications/StandInLocalNotifications.h"
#include "sdk/push/StandInPushMessaging.h"
#include "tests/network/PackageTestFixture.h"

using network::HapticAndSoundController;
namespace keys = network::EncryptedSaveKeys;

namespace {

// Holds the three game switches as one value, so a single comparison checks the whole state and a
// change to the wrong switch shows up too.
struct GameSwitches {
  bool sounds;
  bool music;
  bool vibration;
  bool operator==(const GameSwitches&) const = default;
};

// The test library prints a value through this operator when a comparison fails; without it the
// message would show only raw bytes.
std::ostream& operator<<(std::ostream& os, const GameSwitches& s) {
  return os << "{sounds " << s.sounds << ", music " << s.music << ", vibration " << s.vibration << "}";
}

// Asks the managers anew at each call, so the result is the game's state at that moment and not
// what the package believes it to be.
GameSwitches Game() {
  return {game::SoundManager::Instance()->IsSounds(), game::SoundManager::Instance()->IsMusic(),
          game::HapticManager::Instance()->IsVibration()};
}

// The real level scenes with the package placed in each, as the program does.
class PackageSwitchesTest : public testsupport::PackageTest {
 protected:
  PackageSwitchesTest() { StartRun(); }

  // The scene registration and the hook belong to the current run, so this has to be repeated
  // after each NewRun or NewInstall. The hook places the package under the root of every level
  // that is built.
  void StartRun() {
    game::RegisterLevelScenes();
    Engine().Service<game::LevelSceneHooks>().Add([](const game::BuiltLevelScene& level) {
      network::PackageRoot::PlaceWithKeeper(&level.root->transform());
    });
  }
  // The scene handle is cleared because it came from the run that has ended. Otherwise LoadLevel
  // would try to unload that scene from the new engine.
  void Restart() {
    NewRun();
    StartRun();
    current_ = {};
  }
  // Unloads the current level, if any, and loads the next.
  void LoadLevel(const std::string& name) {
    if (current_.IsValid()) {
      // Unloading and loading are both asynchronous and advance with the frames, so each gets its
      // own step. The old level is gone before the next one is built.
      Engine().scenes().UnloadSceneAsync(current_);
      Engine().Step();
    }
    auto op = Engine().scenes().LoadSceneAsync(name);
    Engine().Step();
    ASSERT_TRUE(op->succeeded()) << op->error();
    current_ = op->scene();
    Engine().StepFrames(2);
  }
  // Goes through the keeper's instance and not through the current level, so it works the same
  // after a level change. The result is null while there is no instance.
  HapticAndSoundController* Controller() {
    engine::GameObject* root = network::PackageInstanceKeeper::instance();
    return root ? root->GetComponent<HapticAndSoundController>() : nullptr;
  }
  // The game's own settings screen writes its map; the next level build applies it.
  static void SaveGameSettings(bool sounds, bool music, bool vibration) {
    game::GameSettingsSlingshot settings("music");
    // The assignment replaces the whole map, so just these three settings are saved. The managers
    // are not touched here, and the game's live switches stay as they were.
    settings.LoadSettings() = {{game::GameSettingsSlingshot::kOnSounds, sounds},
                               {game::GameSettingsSlingshot::kOnMusic, music},
                               {game::GameSettingsSlingshot::kOnVibration, vibration}};
    ASSERT_TRUE(settings.SaveSettings());
  }

  std::shared_ptr<sdk::StandInPushMessaging> push_ = std::make_shared<sdk::StandInPushMessaging>();
  sdk::ScopedPushMessaging scopedPush_{push_};
  std::shared_ptr<sdk::StandInLocalNotifications> notes_ = std::make_shared<sdk::StandInLocalNotifications>();
  sdk::ScopedLocalNotifications scopedNotes_{notes_};
  engine::Scene current_;
};

TEST_F(PackageSwitchesTest, ThePackagesSavedChoiceWinsOverTheGamesSettingsAtEveryLevelLoad) {
  struct Case {
    const char* name;
    std::optional<bool> useSounds;   // stored by the package; nullopt: never stored
    std::optional<bool> canVibrate;
    bool gameSounds, gameMusic, gameVibration;  // the game's own saved settings
    GameSwitches expected;
  };
  // One package sound choice drives both sounds and music, which is why the two are equal in every
  // expected state. A choice that was never stored counts as on, so a fresh package turns on even
  // a game saved as silent.
  const Case cases[] = {
      {"fresh install", std::nullopt, std::nullopt, true, true, true, {true, true, true}},
      {"fresh package over a silent game", std::nullopt, std::nullopt, false, false, false, {true, true, true}},
      {"sound off", false, true, true, true, true, {false, false, true}},
      {"vibration off", true, false, true, true, true, {true, true, false}},
      {"both off over a loud game", false, false, true, true, true, {false, false, false}},
      {"both on over a silent game", true, true, false, false, false, {true, true, true}},
      {"sound on over the game's music off", true, true, true, false, true, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case begins with empty storage and a new engine, so the hook and the scene handle have
    // to be set up again before anything is saved or loaded.
    NewInstall();
    StartRun();
    current_ = {};
    // The choices are stored before the first level load because the package reads them when it
    // starts. An empty optional leaves its key absent, which is not the same as storing true.
    if (c.useSounds) network::EncryptedSave::Save(keys::UseSounds, *c.useSounds);
    if (c.canVibrate) network::EncryptedSave::Save(keys::CanVibrate, *c.canVibrate);
    SaveGameSettings(c.gameSounds, c.gameMusic, c.gameVibration);

    LoadLevel("Level01");  // the package starts here
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(Game(), c.expected);
    EXPECT_EQ(Controller()->UseSounds, c.expected.sounds);
    EXPECT_EQ(Controller()->UseHaptic, c.expected.vibration);
    // Every level build applies the game's own map again, so winning once at the start is not
    // enough: the package has to put its choice back after each load.
    for (const char* next : {"Level02", "Level03"}) {
      SCOPED_TRACE(next);
      LoadLevel(next);  // the game applies its map, then the level change the package's
      EXPECT_EQ(Game(), c.expected);
    }
  }
}

TEST_F(PackageSwitchesTest, SoundOffStaysOffThroughTheGamesOwnScreenEveryLevelChangeAndARestart) {
  LoadLevel("Level01");
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(Game(), (GameSwitches{true, true, true}));
  Controller()->setSoundPref(false);
  EXPECT_EQ(Game(), (GameSwitches{false, false, true}));
  EXPECT_FALSE(Controller()->UseSounds);
  EXPECT_FALSE(network::EncryptedSave::Fetch<bool>(keys::UseSounds, true));
  // Stored plainly: the raw preference is the JSON value itself.
  EXPECT_EQ(engine::Stores::Prefs().GetString(keys::UseSounds, ""), "false");

  // The game's settings screen turns the sound back on in between; it holds until the next load.
  game::SoundManager::Instance()->SetIsSounds(true);
  // The live switches and the game's saved map now both say on. If the sound is off again in
  // Level02, only the package's stored choice can have done it.
  game::SoundManager::Instance()->SetIsMusic(true);
  SaveGameSettings(true, true, true);
  EXPECT_EQ(Game(), (GameSwitches{true, true, true}));
  LoadLevel("Level02");
  EXPECT_EQ(Game(), (GameSwitches{false, false, true}));

  // A new run has a new controller, so the choice can only come back from storage. The second load
  // checks that it also survives the first level change of that run.
  Restart();
  LoadLevel("Level01");
  EXPECT_EQ(Game(), (GameSwitches{false, false, true}));
  LoadLevel("Level02");
  EXPECT_EQ(Game(), (GameSwitches{false, false, true}));
}

// The controller alone, with its two switches and its click sound as a menu would give them.
class SwitchesTest : public testsupport::PackageTest {
 protected:
  // Plain pointers to objects of the run that built them. After NewRun they must not be used, so a
  // test builds a new set.
  struct Parts {
    HapticAndSoundController* controller;
    engine::Slider* sound;
    engine::Slider* haptic;
    engine::AudioSource* click;
  };
  Parts Build() {
    engine::Canvas* canvas = engine::Ui::CreateCanvas("Menu", 10);
    auto makeSlider = [&](const char* name) {
      engine::GameObject* go = engine::Ui::CreateElement(name, &canvas->transform());
      auto* slider = go->AddComponent<engine::Slider>();
      // Whole numbers leave the slider two positions to rest in, 0 for off and 1 for on, which
      // makes it a switch.
      slider->wholeNumbers = true;
      return slider;
    };
    Parts p{};
    p.sound = makeSlider("SoundSwitch");
    p.haptic = makeSlider("VibrationSwitch");
    engine::GameObject* go = engine::GameObject::Create("Controller");
    // The object stays inactive until the click source, both sliders and their change calls are
    // connected, because the controller moves the sliders to the stored choices when it starts.
    go->SetActive(false);
    p.click = go->AddComponent<engine::AudioSource>();
    p.click->clip = engine::AudioClip::Tone("click", 1200, 0.05f);
    p.controller = go->AddComponent<HapticAndSoundController>();
    p.controller->soundSource = p.click;
    p.controller->soundSlider = p.sound;
    p.controller->hapticSlider = p.haptic;
    // The change calls are already connected when the controller starts, as they would be in a
    // real menu. Setting a slider to the stored choice could therefore run the toggle and save a
    // value, which the fresh install test checks does not happen.
    p.sound->onValueChanged.AddPersistentCall(p.controller, &HapticAndSoundController::ToggleSoundPref);
    p.haptic->onValueChanged.AddPersistentCall(p.controller, &HapticAndSoundController::ToggleHapticPref);
    go->SetActive(true);
    return p;
  }
};

TEST_F(SwitchesTest, AFreshInstallShowsBothSwitchesOnAndSwitchesTheGameOn) {
  // The game starts with everything off, so the switches can only come on through the controller's
  // start.
  game::SoundManager::Instance()->SetIsSounds(false);
  game::SoundManager::Instance()->SetIsMusic(false);
  game::HapticManager::Instance()->SetIsVibration(false);
  Parts p = Build();
  EXPECT_EQ(p.sound->value(), 1.0f);
  EXPECT_EQ(p.haptic->value(), 1.0f);
  EXPECT_EQ(Game(), (GameSwitches{true, true, true}));
  // Showing the stored choice stores nothing.
  EXPECT_FALSE(network::EncryptedSave::hasKey(keys::UseSounds));
  EXPECT_FALSE(network::EncryptedSave::hasKey(keys::CanVibrate));
}

TEST_F(SwitchesTest, FlippingASwitchStoresTheChoiceAndDrivesTheGame) {
  Parts p = Build();
  // Setting the value runs the connected toggle just as a flip by the player does. Sounds and
  // music go off together while vibration stays as it was.
  p.sound->SetValue(0);
  EXPECT_EQ(Game(), (GameSwitches{false, false, true}));
  EXPECT_FALSE(p.controller->UseSounds);
  EXPECT_FALSE(HapticAndSoundController::getSoundPref());
  p.haptic->SetValue(0);
  EXPECT_EQ(Game(), (GameSwitches{false, false, false}));
  EXPECT_FALSE(p.controller->UseHaptic);
  EXPECT_FALSE(HapticAndSoundController::getHapticPref());
  p.sound->SetValue(1);
  EXPECT_EQ(Game(), (GameSwitches{true, true, false}));
  EXPECT_TRUE(p.controller->UseSounds);

  // The next run shows and applies what was stored.
  NewRun();
  // The first set of parts ended with its run. Sound was left on and vibration off, so a
  // controller that ignored the stored values, or swapped them, would fail here.
  Parts again = Build();
  EXPECT_EQ(again.sound->value(), 1.0f);
  EXPECT_EQ(again.haptic->value(), 0.0f);
  EXPECT_EQ(Game(), (GameSwitches{true, true, false}));
}

TEST_F(SwitchesTest, TheClickFeedbackVibratesThirtyMillisecondsAndPlaysItsSoundEachOnlyWhenOn) {
  struct Case {
    bool haptic, sounds;
  };
  for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(::testing::Message() << "haptic " << c.haptic << ", sounds " << c.sounds);
    // A new run per case starts with no recorded vibrator calls, so the count of one cannot
    // include an earlier click. The choices are saved before Build because the controller reads
    // them when it starts.
    NewRun();
    network::EncryptedSave::Save(keys::CanVibrate, c.haptic);
    network::EncryptedSave::Save(keys::UseSounds, c.sounds);
    Parts p = Build();
    p.controller->PerformSoundAndHaptic();
    const auto calls = engine::Vibrator::Calls();
    if (c.haptic) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].kind, engine::VibratorCall::Kind::OneShot);
      EXPECT_EQ(calls[0].milliseconds, 30);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    // Read with no frame in between, so the 0.05 second tone cannot have ended yet. With the sound
    // choice off, playback must never have begun.
    EXPECT_EQ(p.click->isPlaying(), c.sounds);
  }
}

TEST_F(SwitchesTest, ADeviceWithoutAMotorStillTakesTheVibrationAndTheClickSoundPlays) {
  // A missing motor does not hold back the request: the 30 milliseconds are still passed on.
  // canVibrate is true here all the same, so it must not be read as a sign that the device has a
  // motor.
  engine::Vibrator::SetHasVibrator(false);
  Parts p = Build();
  p.controller->PerformSoundAndHaptic();
  EXPECT_TRUE(network::HapticFeedbackController::canVibrate());
  ASSERT_EQ(engine::Vibrator::Calls().size(), 1u);
  EXPECT_EQ(engine::Vibrator::Calls()[0].milliseconds, 30);
  EXPECT_TRUE(p.click->isPlaying());
}

TEST_F(SwitchesTest, TheVibratorBridgeIsSetUpOnFirstUseAndPassesPatternsAndCancel) {
  // Asking does not set the bridge up; the first vibration does, after which the same question
  // gives true.
  EXPECT_FALSE(network::HapticFeedbackController::canVibrate());
  // A pattern alternates pauses and pulses and begins with a pause: no wait, 40 ms on, 20 ms off,
  // 40 ms on, 100 ms in all. The -1 means it is not repeated.
  network::HapticFeedbackController::Vibrate(std::vector<std::int64_t>{0, 40, 20, 40}, -1);
  EXPECT_TRUE(network::HapticFeedbackController::canVibrate());
  network::HapticFeedbackController::Cancel();
  const auto calls = engine::Vibrator::Calls();
  // Only the pattern and the cancel are recorded, so setting the bridge up adds no vibrator call
  // of its own.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, engine::VibratorCall::Kind::Pattern);
  EXPECT_EQ(calls[0].pattern, (std::vector<std::int64_t>{0, 40, 20, 40}));
  EXPECT_EQ(calls[1].kind, engine::VibratorCall::Kind::Cancel);
  EXPECT_TRUE(network::HapticFeedbackController::HasVibrator());
  EXPECT_TRUE(network::HapticFeedbackController::isAndroid());
}

TEST_F(SwitchesTest, TheWrapperVibratesItsStrengthOnlyWhenAllowed) {
  engine::GameObject* go = engine::GameObject::Create("Button");
  auto* wrapper = go->AddComponent<network::HapticFeedbackWrapper>();
  EXPECT_TRUE(wrapper->canVibrate);
  EXPECT_EQ(wrapper->vibrationStrength, 30);
  // 55 differs from the default of 30, so the recorded length proves that the field is read at the
  // time of the call.
  wrapper->vibrationStrength = 55;
  wrapper->Vibrate();
  // The second call must leave no record, so the single entry below stands for the allowed one.
  wrapper->canVibrate = false;
  wrapper->Vibrate();
  const auto calls = engine::Vibrator::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].milliseconds, 55);
}

}  // namespace
