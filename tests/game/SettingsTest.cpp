/*
 * Checks how the on/off settings are stored and how the settings rows pass changes on. The first
 * tests write JSON to the save store, let GameSettingsSlingshot lay it over the defaults, and read
 * the result back. The others build toggles and buttons in code, press them, and record the
 * notices: a toggle tells its row, and the row passes the value on together with its own key. A
 * toggle or row must have its fields filled in before Setup.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "game/settings/GameSettingsSlingshot.h"
#include "game/settings/SettingsContent.h"
#include "game/settings/Toggle.h"

using game::GameSettingsSlingshot;
using game::SettingsMap;
using nlohmann::json;

namespace {
class SettingsTest : public ::testing::Test {
 protected:
  engine::TestEngine engine;
};
}  // namespace

TEST_F(SettingsTest, SavedMapsAreLaidOverTheDefaults) {
  // A null value in stored means that the key is deleted from the save, as on a first run.
  struct Case {
    const char* name;
    json stored;
    SettingsMap values;
  };
  // Every known setting is on by default, so a missing or unusable entry falls back to true.
  const SettingsMap allOn{{"OnMusic", true}, {"OnSounds", true}, {"OnVibration", true}};
  const Case cases[] = {
      {"absent", nullptr, allOn},
      {"complete", {{"OnSounds", false}, {"OnMusic", false}, {"OnVibration", false}},
       {{"OnMusic", false}, {"OnSounds", false}, {"OnVibration", false}}},
      {"missing keys read as on", {{"OnMusic", false}}, {{"OnMusic", false}, {"OnSounds", true}, {"OnVibration", true}}},
      {"extra keys kept", {{"OnExtra", false}},
       {{"OnExtra", false}, {"OnMusic", true}, {"OnSounds", true}, {"OnVibration", true}}},
      {"a value that is not on/off is ignored", {{"OnSounds", "no"}}, allOn},
      {"not a map", json::array({false}), allOn},
  };
  for (const Case& c : cases) {
    if (c.stored.is_null()) engine::Stores::Save().DeleteKey("Settings");
    else engine::Stores::Save().SetJson("Settings", c.stored);
    // The settings object is made after the store has been prepared, and a new one is made for
    // each case, so nothing loaded earlier carries over.
    GameSettingsSlingshot settings("music");
    EXPECT_EQ(settings.LoadSettings(), c.values) << c.name;
    // The defaults are checked again after loading, because stored values must go into a separate
    // map.
    EXPECT_EQ(settings.DefaultSetting(), allOn) << c.name;
  }
}

TEST_F(SettingsTest, ChangingAValueNeverChangesTheDefaults) {
  GameSettingsSlingshot settings;
  // LoadSettings hands out the live map, not a copy: the edit made through it is what SaveSettings
  // writes. The defaults must not share that map, or they would change with it.
  settings.LoadSettings()["OnMusic"] = false;
  EXPECT_TRUE(settings.DefaultSetting().at("OnMusic"));
  ASSERT_TRUE(settings.SaveSettings());
  EXPECT_EQ(engine::Stores::Save().GetJson("Settings"),
            json({{"OnMusic", false}, {"OnSounds", true}, {"OnVibration", true}}));
  // A second object has nothing but the save to go by, so it shows that the change was really
  // written.
  GameSettingsSlingshot next;
  EXPECT_FALSE(next.LoadSettings().at("OnMusic"));
  EXPECT_TRUE(next.DefaultSetting().at("OnMusic"));
}

namespace {
struct ToggleRow {
  game::Toggle* toggle;
  engine::Button* button;
  engine::Image* handle;
  engine::Image* track;
};
// Wires a toggle by hand but leaves Setup to the caller, so a test can also press it before it is
// ready.
ToggleRow MakeToggle(engine::Transform* parent) {
  engine::GameObject* go = engine::Ui::CreateElement("Toggle", parent);
  ToggleRow row{};
  row.track = go->AddComponent<engine::Image>();
  row.button = go->AddComponent<engine::Button>();
  engine::GameObject* handle = engine::Ui::CreateElement("Handle", &go->transform());
  row.handle = handle->AddComponent<engine::Image>();
  row.toggle = go->AddComponent<game::Toggle>();
  row.toggle->_button = row.button;
  row.toggle->_handleImage = row.handle;
  row.toggle->_backgroundImage = row.track;
  // Setup puts x at 25 for on or -25 for off and keeps y, so the 7 shows that the height survives.
  row.toggle->_handlePosition = {0, 7};
  // The first colour of each pair goes to the handle and the second to the track. The tests rely
  // on the differing values: green 1 is the handle when on, red 0.2 the track when off.
  row.toggle->_enabledColors = {engine::Color{0, 1, 0, 1}, engine::Color{0, 0.5f, 0, 1}};
  row.toggle->_disabledColors = {engine::Color{0.5f, 0.5f, 0.5f, 1}, engine::Color{0.2f, 0.2f, 0.2f, 1}};
  return row;
}
}  // namespace

TEST_F(SettingsTest, ToggleSlidesAndRecolours) {
  engine::Ui::CreateCanvas();
  ToggleRow row = MakeToggle(nullptr);
  std::vector<bool> seen;
  // The listener is added before Setup, because Setup itself raises a notice with the starting
  // value.
  row.toggle->StateChanged.Add([&](bool v) { seen.push_back(v); });
  row.button->Press();  // before set-up there is no handle: nothing happens
  EXPECT_TRUE(seen.empty());
  row.toggle->Setup(true);
  EXPECT_EQ(seen, std::vector<bool>{true});  // once at set-up
  EXPECT_FLOAT_EQ(row.handle->rectTransform().anchoredPosition().x, 25);
  EXPECT_FLOAT_EQ(row.handle->rectTransform().anchoredPosition().y, 7);
  EXPECT_FLOAT_EQ(row.handle->color.g, 1);
  row.button->Press();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(row.handle->rectTransform().anchoredPosition().x, -25);
  EXPECT_FLOAT_EQ(row.track->color.r, 0.2f);
  // The stored position follows the handle, so the next slide starts from where it now stands.
  EXPECT_FLOAT_EQ(row.toggle->_handlePosition.x, -25);
}

TEST_F(SettingsTest, RowsForwardTheirKey) {
  engine::Ui::CreateCanvas();
  // A toggle row: the set-up notice reaches the row's listeners as well.
  engine::GameObject* rowObject = engine::Ui::CreateElement("Music");
  auto* row = rowObject->AddComponent<game::SettingsContent>();
  ToggleRow toggle = MakeToggle(&rowObject->transform());
  row->_key = "OnMusic";
  row->_name = "Music";
  row->_toggle = toggle.toggle;
  row->_title = engine::Ui::CreateElement("Title", &rowObject->transform())->AddComponent<engine::Text>();
  std::vector<std::pair<std::string, bool>> changes;
  row->StateChanged.Add([&](std::string k, bool v) { changes.emplace_back(k, v); });
  EXPECT_TRUE(row->IsToggle());
  // Setup(false) already reports false for this key, and the press then flips it to true, which
  // explains the two entries expected below.
  EXPECT_TRUE(row->Setup(false));
  EXPECT_EQ(row->_title->text, "Music");
  toggle.button->Press();
  EXPECT_EQ(changes, (std::vector<std::pair<std::string, bool>>{{"OnMusic", false}, {"OnMusic", true}}));

  // A button row raises its click notice.
  auto* buttonRow = engine::Ui::CreateElement("Help")->AddComponent<game::SettingsContent>();
  buttonRow->_key = "Help";
  // The button is assigned before Setup, and a row with a button and no toggle is accepted as a
  // click row.
  auto* button = buttonRow->gameObject()->AddComponent<engine::Button>();
  buttonRow->_button = button;
  std::vector<std::string> clicks;
  buttonRow->OnClick.Add([&](std::string k) { clicks.push_back(k); });
  EXPECT_TRUE(buttonRow->Setup(true));
  button->Press();
  EXPECT_EQ(clicks, std::vector<std::string>{"Help"});

  // Neither: reported, and the row does nothing.
  auto* empty = engine::Ui::CreateElement("Empty")->AddComponent<game::SettingsContent>();
  // With neither control the call returns false and logs an error instead of failing on a null
  // pointer.
  EXPECT_FALSE(empty->Setup(true));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "No button assigned"));
}
