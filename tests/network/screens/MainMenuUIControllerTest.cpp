// The main menu's profile page and share panel as built on the package's canvas: what a guest,
// a damaged saved account and signed-in users see; the share text and the popups that keep
// the panel closed; the debug level change of the small menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Stores.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ShareSheetPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/screens/GameuUIController.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/MainMenuUIController.h"
#include "network/screens/MainMenuView.h"
#include "network/screens/OpenAppOrUrl.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "network/screens/ShareController.h"
#include "tests/network/PackageTestFixture.h"

using namespace network;

namespace {

// A null user name or referrer leaves that field as a new User has it, while "" stores an empty
// string. The tests need both, since the page must treat an empty user name like a missing one.
wire::User Account(const char* email, const char* username, const char* invitedBy, int referrals) {
  wire::User u;
  u.Email = email;
  if (username) u.Username = username;
  if (invitedBy) u.InvitedBy = invitedBy;
  u.NumberOfRefferals = referrals;
  return u;
}

// Keeps pointers into the most recently built menu. Build may run again within a test, for a new
// installation or changed settings, and then the pointers move to the new tree.
class MainMenuTest : public testsupport::PackageTest {
 protected:
  MainMenuTest() { Build(); }

  void Build() {
    // Built inactive and then woken, as the package's root is.
    engine::GameObject* root = engine::GameObject::Create("Root");
    // Nothing wakes until the tree is complete. The popup manager is handed to the share
    // controller near the end of Build, and activating the root earlier would wake that controller
    // without it.
    root->SetActive(false);
    switches_ = root->AddComponent<HapticAndSoundController>();
    links_ = root->AddComponent<OpenAppOrUrl>();
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas");
    canvas->transform().SetParent(&root->transform());
    view_ = BuildMainMenu(canvas->transform(), *switches_, *links_);
    popup_ = BuildPopupView(canvas->transform()).manager;
    view_.share->popupManager = popup_;
    root->SetActive(true);
  }
  // The extra frame lets the page settle before its rows and labels are read.
  void OpenPage() {
    view_.pagePanel->ShowImmediate();
    Engine().Step();
  }
  // The tests fill this by position, so the field order must match both Rows and the braces in the
  // case tables. The defaulted comparison lets one check cover all six flags.
  struct Shown {
    bool signUp, profile, usernameRow, referralRow, stats, invitedBy;
    bool operator==(const Shown&) const = default;
  };
  // Uses activeInHierarchy, so a hidden parent counts as hidden. Rows therefore mean something
  // just after OpenPage; on a closed page they would read false whatever the account.
  Shown Rows() const {
    MainMenuUIController& p = *view_.controller;
    return {p.sendToSignUp->activeInHierarchy(),    p.signedUpProfile->activeInHierarchy(),
            p.usernameSection->activeInHierarchy(), p.referralSection->activeInHierarchy(),
            p.showInviteStats->activeInHierarchy(), p.invitedBy->activeInHierarchy()};
  }
  struct Labels {
    std::string email, username, invitedBy, joined;
    bool operator==(const Labels&) const = default;
  };
  // Label texts can be read whether or not their row is visible, so this complements Rows and does
  // not replace it.
  Labels Texts() const {
    MainMenuUIController& p = *view_.controller;
    return {p.email->text, p.username->text, p.invitedByUsername->text, p.joinedFriends->text};
  }

  engine::PlatformRecorder platform_;
  HapticAndSoundController* switches_ = nullptr;
  OpenAppOrUrl* links_ = nullptr;
  MainMenuView view_;
  PopupManager* popup_ = nullptr;
};

TEST_F(MainMenuTest, TheProfilePageShowsTheAccountOrTheGuestView) {
  struct Case {
    const char* name;
    std::optional<wire::User> account;
    bool damaged;
    Shown shown;
    Labels labels;
  };
  // The flags are sign-up, profile, user name row, referral row, statistics, invited-by. Without a
  // user name the profile offers the user name and referral rows and hides the statistics. With
  // "samwise", referred by "frodo_b", the statistics and the referrer appear instead, both names
  // prefixed with "@". A count of -3 is shown as "0".
  const Case cases[] = {
      {"guest", std::nullopt, false, {true, false, false, false, false, false}, {"", "", "", ""}},
      {"damaged saved account", std::nullopt, true, {true, false, false, false, false, false}, {"", "", "", ""}},
      {"signed in without a user name, negative referrals",
       Account("sam@vorlakin.test", nullptr, nullptr, -3),
       false,
       {false, true, true, true, false, false},
       {"sam@vorlakin.test", "", "", "0"}},
      {"user name and referrer",
       Account("sam@vorlakin.test", "samwise", "frodo_b", 4),
       false,
       {false, true, false, false, true, true},
       {"sam@vorlakin.test", "@samwise", "@frodo_b", "4"}},
      {"empty user name counts as none",
       Account("sam@vorlakin.test", "", nullptr, 0),
       false,
       {false, true, true, true, false, false},
       {"sam@vorlakin.test", "", "", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new installation per row, so an account saved for one row cannot show up in the next. The
    // menu is then built again on top of it.
    NewInstall();
    Build();
    if (c.account) {
      // Saved before the page opens, because the page reads the account at that moment.
      ASSERT_TRUE(AccountManager::saveLocalAccountData(*c.account));
    }
    // Text that cannot be decrypted must lead to the guest view, the same as no saved account at
    // all.
    if (c.damaged) engine::Stores::Prefs().SetString(EncryptedSaveKeys::SavedAccount, "not a cipher text");
    OpenPage();
    EXPECT_EQ(Rows(), c.shown);
    // Guests have no profile on view, so their label texts are not compared.
    if (c.account) {
      EXPECT_EQ(Texts(), c.labels);
    }
  }
}

TEST_F(MainMenuTest, EveryOpeningShowsTheAccountAsItIsThen) {
  OpenPage();
  EXPECT_TRUE(Rows().signUp);
  // The page has to be closed first: opening is what makes it read the account again, and the save
  // happens while it is hidden.
  view_.pagePanel->HideImmediate();
  ASSERT_TRUE(AccountManager::saveLocalAccountData(Account("sam@vorlakin.test", "samwise", nullptr, 2)));
  OpenPage();
  // Unlike the row with a referrer above, this user has none, so the referral row stays on offer
  // next to the statistics and the invited-by line is hidden.
  EXPECT_EQ(Rows(), (Shown{false, true, false, true, true, false}));
  EXPECT_EQ(Texts().username, "@samwise");
}

TEST_F(MainMenuTest, TheSignInButtonCallsWhatTheRootSet) {
  int opened = 0;
  // The page does not know the sign-in screen; it calls whatever function is set here at the
  // moment of the press.
  view_.controller->openSignInPage = [&] { ++opened; };
  OpenPage();
  engine::GameObject* button = nullptr;
  for (auto* b : view_.page->GetComponentsInChildren<engine::Button>(true))
    if (b->gameObject()->name == "MenuSignInButton") button = b->gameObject();
  ASSERT_NE(button, nullptr);
  button->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(opened, 1);
  view_.controller->openSignInPage = nullptr;
  button->GetComponent<engine::Button>()->Press();  // nothing set: no fault
  EXPECT_EQ(opened, 1);
}

TEST_F(MainMenuTest, TheSwitchesAndLinksOfThePageReachTheRootsControllers) {
  Engine().Step();
  // The sliders belong to the page but must be registered with the controller on the root. If that
  // link were missing, the SetValue calls below would have nothing to act on.
  ASSERT_TRUE(switches_->soundSlider.Get());
  ASSERT_TRUE(switches_->hapticSlider.Get());
  switches_->soundSlider->SetValue(0);
  EXPECT_FALSE(HapticAndSoundController::getSoundPref());
  switches_->hapticSlider->SetValue(0);
  EXPECT_FALSE(HapticAndSoundController::getHapticPref());
  // The page is opened before the press because it has not been shown in this test yet. A missing
  // "Help" button does not go unnoticed: the list of opened links would stay empty and fail the
  // check below.
  for (auto* b : view_.page->GetComponentsInChildren<engine::Button>(true))
    if (b->gameObject()->name == "Help") {
      view_.pagePanel->ShowImmediate();
      b->Press();
    }
  EXPECT_EQ(platform_.OpenedLinks(), (std::vector<std::string>{QuosaGamesConstants::HELP_PAGE_URL()}));
}

TEST_F(MainMenuTest, TheDebugRowShowsOnlyInADevelopmentDeployment) {
  EXPECT_FALSE(view_.debugRow->activeSelf());
  // The row is decided when the menu is built, so new settings need a new Build. The first menu
  // came from the fixture's constructor, under the default test settings.
  testsupport::ScopedNetworkSettings development([] {
    NetworkConfig c = testsupport::TestNetworkConfig();
    c.isDevelopment = true;
    return c;
  }());
  Build();
  EXPECT_TRUE(view_.debugRow->activeSelf());
}

class ShareTest : public MainMenuTest {
 protected:
  struct Popup {
    bool shown;
    std::string title, body;
  };
  // The title and body are labels that exist whether or not the popup is open, so shown has to be
  // checked together with them.
  Popup ShownPopup() const { return {popup_->isShown(), popup_->POPUP_TITLE->text, popup_->POPUP_BODY->text}; }
};

TEST_F(ShareTest, TheShareTextCarriesTheUserNameTwiceAndTheSiteWithoutItsClosingSlash) {
  testsupport::ScopedNetworkSettings site([] {
    NetworkConfig c = testsupport::TestNetworkConfig();
    // Ends in a slash on purpose. Left in, it would turn the link into "site/?ref=samwise"; the
    // expected text has "site?ref=samwise".
    c.webUrlAppLink = "https://quosa.example/site/";
    return c;
  }());
  EXPECT_EQ(ShareController::ReferralSite(), "https://quosa.example/site");
  EXPECT_EQ(ShareController::ShareText("samwise"),
            "Try Quosa Games today to earn Cash & Crypto. Use my code: samwise and get 1000 extra points! Cash out "
            "INSTANTLY on PAYPAL, COINBASE or Ethereum! Get started on https://quosa.example/site?ref=samwise");

  ASSERT_TRUE(AccountManager::saveLocalAccountData(Account("sam@vorlakin.test", "samwise", nullptr, 0)));
  // Opening the panel loads the saved account and puts its user name on the code label; Share and
  // CopyUsername then work from the open panel.
  view_.share->ShowSharePopup();
  EXPECT_TRUE(view_.share->animationManager->isShown());
  EXPECT_EQ(view_.share->codeLabel->text, "samwise");
  view_.share->Share();
  // Sharing closes the panel and makes exactly one platform call, whose argument is the complete
  // share text.
  EXPECT_FALSE(view_.share->animationManager->isShown());
  const auto calls = platform_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, engine::PlatformCallKind::Share);
  EXPECT_EQ(calls[0].title, "Earn more together!");
  EXPECT_EQ(calls[0].argument, ShareController::ShareText("samwise"));
  ASSERT_NE(engine::ShareSheetPanel::Current(), nullptr);  // the sheet shows the text

  // Opened again because Share closed it. Copying puts the bare user name on the clipboard, not
  // the share text, and closes the panel without a popup.
  view_.share->ShowSharePopup();
  view_.share->CopyUsername();
  EXPECT_EQ(engine::Platform::ClipboardText(), "samwise");
  EXPECT_FALSE(view_.share->animationManager->isShown());
  EXPECT_FALSE(popup_->isShown());
}

TEST_F(ShareTest, OnlyASignedInUserWithAUserNameGetsThePanel) {
  struct Case {
    const char* name;
    std::optional<wire::User> account;
    bool damaged;
    const char* body;
  };
  // A damaged account gets the guest's message, since no user can be read from it. A signed-in
  // user without a name gets a different one, because signing in again would not help.
  const Case cases[] = {
      {"guest", std::nullopt, false, "You must be logged in to invite your friends!"},
      {"damaged saved account", std::nullopt, true, "You must be logged in to invite your friends!"},
      {"no user name", Account("sam@vorlakin.test", nullptr, nullptr, 0), false,
       "You must set a username before inviting your friends!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewInstall();
    Build();
    if (c.account) {
      ASSERT_TRUE(AccountManager::saveLocalAccountData(*c.account));
    }
    if (c.damaged) engine::Stores::Prefs().SetString(EncryptedSaveKeys::SavedAccount, "not a cipher text");
    view_.share->ShowSharePopup();
    // A refusal replaces the panel with an information popup; the two are not shown together.
    EXPECT_FALSE(view_.share->animationManager->isShown());
    const Popup p = ShownPopup();
    EXPECT_TRUE(p.shown);
    EXPECT_EQ(p.title, "Invalid state");
    EXPECT_EQ(p.body, c.body);
    EXPECT_EQ(popup_->shownType(), PopupType::Info);
    EXPECT_FALSE(popup_->ICON_PANEL->activeSelf());  // icon NONE
    // The panel's buttons, reached anyway, share and copy nothing.
    platform_.Clear();
    // Both must check for a usable user name themselves, without relying on the panel having
    // stayed closed. The recorder was cleared just before, so a call recorded now could come from
    // these two alone.
    view_.share->Share();
    view_.share->CopyUsername();
    EXPECT_TRUE(platform_.Calls().empty());
  }
}

TEST_F(MainMenuTest, TheDebugLevelChangeCoversThePackageForFiveSecondsOfGameTime) {
  engine::GameObject* root = engine::GameObject::Create("MenuRoot");
  auto* menus = root->AddComponent<GameuUIController>();
  engine::GameObject* element = engine::GameObject::Create("SmallMenu");
  // The elements and the loader are assigned before the first frame runs, so the controller has
  // them when it starts.
  menus->smallMenuElements = {element};
  menus->solidLoader = view_.loader;
  std::vector<bool> heard;
  GameuUIController::OnMenuEnabled().Add([&](bool shown) { heard.push_back(shown); });
  Engine().Step();
  menus->GoNextLevelDebug();
  EXPECT_TRUE(view_.loader->isShown());
  EXPECT_FALSE(element->activeSelf());
  // 49 frames of 0.1 s make 4.9 s, just short of the five; two more make 5.1 s. Stepping past the
  // limit, not exactly onto it, keeps rounding of the summed frame times from deciding the result.
  Engine().StepFrames(49, 0.1);
  EXPECT_TRUE(view_.loader->isShown());
  EXPECT_FALSE(element->activeSelf());
  Engine().StepFrames(2, 0.1);
  EXPECT_FALSE(view_.loader->isShown());
  EXPECT_TRUE(element->activeSelf());
  // Listeners hear one false when the cover goes up and one true when it comes down, in that order
  // and without repeats.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

}  // namespace
