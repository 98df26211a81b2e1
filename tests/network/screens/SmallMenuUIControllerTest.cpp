// The small menu: its visibility follows SetMenu (heard through OnMenuEnabled, also with no
// elements placed), and its buttons follow the account: a guest who has not seen the intro gets
// Get Started only, everybody else the notification and menu buttons, from then on for good.
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/screens/GameuUIController.h"
#include "network/screens/SmallMenuUIController.h"
#include "tests/network/PackageTestFixture.h"

using network::AccountManager;
using network::GameuUIController;
using network::SmallMenuUIController;

namespace {
// Builds the small menu and compares which of its three buttons are active with what the account
// state asks for. That state lives in AccountManager, so a test sets it first, then builds the
// menu, then steps the engine once before reading the buttons. SetMenu belongs to a separate
// controller, which reaches the menu through smallMenuElements and its listeners through a static
// event.
class SmallMenuUIControllerTest : public testsupport::PackageTest {
 protected:
  SmallMenuUIController* BuildMenu() {
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas");
    return network::BuildSmallMenu(canvas->transform())->GetComponent<SmallMenuUIController>();
  }
  // The defaulted comparison lets a single expectation check all three buttons. The braced values
  // in the tests follow this order: notification, menu, Get Started.
  struct Shown {
    bool notification, menu, getStarted;
    bool operator==(const Shown&) const = default;
  };
  static Shown ShownButtons(SmallMenuUIController& c) {
    return {c.notificationButton->activeSelf(), c.MenuButton->activeSelf(), c.GetStartedButton->activeSelf()};
  }
  // A failed ASSERT leaves only this helper; the calling test goes on, with the failure recorded.
  static void SignIn() {
    wire::User user;
    user.Email = "ada@example.com";
    ASSERT_TRUE(AccountManager::saveLocalAccountData(user));
  }
};
}  // namespace

TEST_F(SmallMenuUIControllerTest, TheButtonsFollowTheAccountAndTheIntro) {
  struct Case {
    const char* name;
    bool signedIn;
    bool seenIntro;
    Shown shown;
  };
  const Case cases[] = {
      {"new guest", false, false, {false, false, true}},
      {"guest who saw the intro", false, true, {true, true, false}},
      {"signed in", true, false, {true, true, false}},
      {"signed in, intro seen", true, true, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the account and the intro state of the previous case from deciding this one.
    NewInstall();
    if (c.signedIn) SignIn();
    if (c.seenIntro) AccountManager::SetSeenIntroMenu();
    SmallMenuUIController* menu = BuildMenu();
    Engine().Step();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ShownButtons(*menu), c.shown);
  }
}

TEST_F(SmallMenuUIControllerTest, GetStartedShowsTheMenuButtonsAlsoAfterRestarts) {
  SmallMenuUIController* menu = BuildMenu();
  Engine().Step();
  ASSERT_EQ(ShownButtons(*menu), (Shown{false, false, true}));
  menu->GetStartedButton->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(ShownButtons(*menu), (Shown{true, true, false}));
  // The buttons changed without a sign-in: the press alone moved the guest past the intro.
  EXPECT_TRUE(AccountManager::isGuest());
  for (int restart = 0; restart < 2; ++restart) {
    NewRun();
    menu = BuildMenu();
    Engine().Step();
    EXPECT_EQ(ShownButtons(*menu), (Shown{true, true, false}));
  }
}

TEST_F(SmallMenuUIControllerTest, SetMenuShowsAndHidesTheElementsAndAlwaysTellsItsListeners) {
  std::vector<bool> heard;
  GameuUIController::OnMenuEnabled().Add([&](bool shown) { heard.push_back(shown); });
  engine::GameObject* holder = engine::GameObject::Create("Root");
  auto* controller = holder->AddComponent<GameuUIController>();
  // With smallMenuElements empty there is nothing to switch, yet the event must still be raised.
  controller->SetMenu(false);  // no elements placed
  controller->SetMenu(true);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));

  SmallMenuUIController* menu = BuildMenu();
  Engine().Step();
  controller->smallMenuElements = {menu->gameObject()};
  controller->SetMenu(false);
  EXPECT_FALSE(menu->gameObject()->activeSelf());
  // Enabled again after the account changed: the buttons follow the new account.
  SignIn();
  // No engine step follows before the buttons are read, so they must be up to date as soon as
  // SetMenu returns.
  controller->SetMenu(true);
  EXPECT_TRUE(menu->gameObject()->activeSelf());
  EXPECT_EQ(ShownButtons(*menu), (Shown{true, true, false}));
  // The first pair comes from the calls without elements, the second from those with the menu
  // placed.
  EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
}
