// The version gate after the run's first server settings: the version table, the maintenance
// notice over the version popup (the game stays playable), and a turned-away version's popup
// that no other popup, how-to panel or rating try gets past, in a run that counts no opening.
#include <gtest/gtest.h>

#include "NotificationTestFixture.h"
#include "network/client/EncryptedSave.h"
#include "network/client/GameSettings.h"
#include "network/screens/GameVersionController.h"
#include "network/screens/RatingPopupTimer.h"

using network::GameNotificationManager;
using network::GameSettings;
using network::GameVersionController;
using network::PopupManager;

namespace {
// Adds the gate to the notification fixture's popup and page. A test creates the gate first and
// then delivers the settings, which make it decide.
class VersionGateTest : public testsupport::NotificationTest {
 protected:
  // The popup manager is set before the first frame runs. Each rebuilt run needs a new call,
  // because the earlier gate belonged to the run that ended.
  void AddGate() {
    gate = engine::GameObject::Create("VersionGate", &root->transform())->AddComponent<GameVersionController>();
    gate->popupManager = popupView.manager;
    Engine().Step();
  }
  // Only the required version and the maintenance switch vary, so a difference in the popup comes
  // from one of those two.
  static void Settings(int requiredAndroidVersion, bool disabled = false) {
    GameSettings values;
    values.Version = 3;
    values.RequiredAndroidVersion = requiredAndroidVersion;
    values.IsDisabled = disabled;
    GameSettings::Initialize(values);
  }
  PopupManager& Popup() { return *popupView.manager; }
  std::string Title() { return Popup().isShown() ? Popup().POPUP_TITLE->text : std::string("<none>"); }
  bool StorePageOpened() const {
    for (const auto& call : platform.Calls())
      if (call.kind == engine::PlatformCallKind::OpenStorePage) return true;
    return false;
  }
  GameVersionController* gate = nullptr;
};
}  // namespace

TEST_F(VersionGateTest, TheVersionTable) {
  struct Case {
    int required;
    const char* title;
    bool okOpensStore;
  };
  // -1 and 1 let the run through and 2 sends the player to the store. 0 is a case of its own: it
  // is not treated as a low requirement that every version meets, but shows the updating popup,
  // whose OK opens no store page.
  const Case cases[] = {{-1, "<none>", false}, {1, "<none>", false}, {2, "New Game Version", true}, {0, "Updating...", false}};
  for (const Case& c : cases) {
    // Either button ends the run, so OK and CLOSE each need a fresh one. Both ask to quit, and
    // only OK on the new version popup opens the store page as well.
    for (bool pressOk : {true, false}) {
      SCOPED_TRACE(std::to_string(c.required) + (pressOk ? " OK" : " CLOSE"));
      NewInstall();
      Build();
      // The recorded platform calls are emptied before the gate exists, so a store page found
      // later belongs to this combination.
      platform.Clear();
      AddGate();
      Settings(c.required);
      EXPECT_EQ(Title(), c.title);
      EXPECT_EQ(GameVersionController::VersionRefused(), std::string(c.title) != "<none>");
      // Rows that let the run through have no popup, so there is no hold or button left to check.
      if (!Popup().isShown()) continue;
      EXPECT_EQ(Popup().shownType(), network::PopupType::Info);
      EXPECT_TRUE(Popup().ICON_HAPPY->activeSelf());
      EXPECT_TRUE(Popup().isHeld());
      if (pressOk) Popup().Action_OK();
      else Popup().Action_CLOSE();
      EXPECT_TRUE(engine::Platform::QuitRequested());
      EXPECT_EQ(StorePageOpened(), pressOk && c.okOpensStore);
    }
  }
}

TEST_F(VersionGateTest, MaintenanceReplacesTheVersionPopupAndTheGameStaysPlayable) {
  AddGate();
  // A required version of 2 alone would bring up the version popup that holds its place. With
  // maintenance also on, the notice takes over: it is not held, and closing it neither quits nor
  // calls the platform.
  Settings(2, true);
  EXPECT_EQ(Title(), "Work in progress..");
  EXPECT_EQ(Popup().POPUP_BODY->text,
            "We are currently performing maintenance work on the game. At this time you can play for fun, but you "
            "will not be awarded points.");
  EXPECT_TRUE(Popup().ICON_CONFUSED->activeSelf());
  EXPECT_FALSE(Popup().isHeld());
  Popup().Action_CLOSE();
  Settle();
  EXPECT_FALSE(Popup().isShown());
  EXPECT_FALSE(engine::Platform::QuitRequested());
  EXPECT_TRUE(platform.Calls().empty());
}

TEST_F(VersionGateTest, ATurnedAwayVersionKeepsEveryOtherPromptAwayAndCountsNoOpening) {
  struct Case {
    const char* name;
    int openedBefore;  // -1: never stored
  };
  for (const Case c : {Case{"first opening", -1}, Case{"rating opening", 5}}) {
    SCOPED_TRACE(c.name);
    NewInstall();
    Build();
    // Stored before the gate is added, so the count is already there when the settings arrive. The
    // case with -1 leaves the key out, and the end of the test then checks that it is still
    // absent.
    if (c.openedBefore >= 0) network::EncryptedSave::Save<int>("AppOpenCount", c.openedBefore);
    AddGate();
    Settings(2);
    ASSERT_EQ(Title(), "New Game Version");
    // An ordinary popup asked for while the version popup is held gets dropped, not queued: the
    // title stays, and the log line checked at the end is its only trace.
    Popup().ShowPopup(network::PopupType::Info, "Oops..", "Something else", nullptr, nullptr, nullptr, nullptr, nullptr,
                      network::IconStyle::SAD);
    EXPECT_EQ(Title(), "New Game Version");
    popupView.timer->TryShowRatingPopup("Rate us", nullptr, nullptr);
    GameNotificationManager::InitWithoutUpdate();  // the cards are done: the first-run decision
    Settle();
    EXPECT_EQ(Title(), "New Game Version");
    EXPECT_FALSE(HowToShown());
    // Keeping the prompts off the screen is not enough. The blocked rating try and how-to panel
    // must not store their keys either, or they would count as shown.
    EXPECT_FALSE(engine::Stores::Prefs().HasKey("ShowPopupTimes"));
    EXPECT_FALSE(engine::Stores::Prefs().HasKey("rating_timestamp"));
    if (c.openedBefore < 0) EXPECT_FALSE(network::EncryptedSave::hasKey("AppOpenCount"));
    else EXPECT_EQ(network::SpecialPopupController::AppOpenCount(), c.openedBefore);
    EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Info, "\"Oops..\" not shown"));
  }
}

TEST_F(VersionGateTest, NotificationCardsWaitUnderTheVersionPopupAndComeOnceItIsGone) {
  struct Case {
    const char* name;
    int required;
    const char* ends;  // how the version popup goes: "OK", "CLOSE" or "maintenance"
  };
  // The three cases cover the ways the hold can end: OK, CLOSE, and a maintenance notice that
  // replaces the popup.
  for (const Case c : {Case{"new version, OK", 2, "OK"}, Case{"updating, CLOSE", 0, "CLOSE"},
                       Case{"new version, maintenance", 2, "maintenance"}}) {
    SCOPED_TRACE(c.name);
    NewInstall();
    Build();
    AddGate();
    Settings(c.required);
    const std::string title = Title();
    ASSERT_TRUE(title == "New Game Version" || title == "Updating...");
    Store({testsupport::Note(12, 1), testsupport::Note(10, 2)});
    Settle();
    // Listed and counted, but no card over or under the popup.
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Badge(), "2");
    // Held and not running are separate states: the cards are waiting for the popup, which differs
    // from having none to show.
    EXPECT_TRUE(page->CardsHeld());
    EXPECT_FALSE(page->CardsRunning());
    EXPECT_EQ(page->ShownCardId(), -1);
    EXPECT_EQ(ActiveCards(), 0);
    EXPECT_FALSE(page->ImportantNotificationPanel->isShown());
    EXPECT_FALSE(HowToShown());
    // A second update while held joins the waiting queue.
    Store({testsupport::Note(12, 1), testsupport::Note(10, 2), testsupport::Note(11, 1)}, 2);
    Settle();
    EXPECT_EQ(ActiveCards(), 0);
    EXPECT_EQ(Title(), title);

    if (std::string(c.ends) == "OK") Popup().Action_OK();
    else if (std::string(c.ends) == "CLOSE") Popup().Action_CLOSE();
    else
      Popup().ShowPopupOverHold(network::PopupType::Info, "Work in progress..", "Maintenance", nullptr, nullptr, nullptr,
                                nullptr, nullptr, network::IconStyle::CONFUSED);
    // The version popup counts as gone at once, but the cards are released on the next frame,
    // hence the step before they are checked.
    EXPECT_FALSE(GameVersionController::VersionPopupUp());
    Engine().Step();
    EXPECT_FALSE(page->CardsHeld());
    EXPECT_TRUE(page->CardsRunning());
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
      // The id is read before the card is closed, because closing it moves the page on to the next
      // card.
      shown.push_back(page->ShownCardId());
      PressCardClose();
      Settle();
    }
    // Note 10 comes first with 2 as its second argument. Notes 11 and 12 both have 1 and follow in
    // id order, although 12 was delivered earlier and 11 only came with the second update.
    EXPECT_EQ(shown, (std::vector<int>{10, 11, 12}));
    EXPECT_FALSE(page->CardsRunning());
    EXPECT_EQ(Badge(), "");
    // The run was turned away: still no first-run prompt.
    EXPECT_FALSE(HowToShown());
  }
}
