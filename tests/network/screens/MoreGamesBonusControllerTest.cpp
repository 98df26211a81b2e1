// The connect bonus: the remaining-bonus texts, the panels' set-up and marks, the pop-in's
// timing and the AppLovin eCPM rule, the refresh after a store visit, a late refresh for an
// account no longer saved, a list that arrives after the set-up, and sign-out.
#include "engine/ui/AnimatedPanel.h"
#include "network/ads/ECPMManager.h"
#include "tests/network/screens/MoreGamesTestFixture.h"

using namespace network;

namespace {

// Drives the connect bonus through the fixture's fakes: the list must have loaded (Frames) and an
// account be signed in before view.bonus->Initialize() can set the panels up. After that the tests
// raise the menu event to bring up the pop-in, or visit a store page and regain focus to start a
// refresh. The refresh waits in pendingRefresh until Answer hands over a reply, so a test can
// change the account or the clock in between. A good reply updates the saved account, reorders the
// panel and raises the refreshed event.
class MoreGamesBonusControllerTest : public testsupport::MoreGamesTest {
 protected:
  // Reads the animation manager and not the object's active state, so a pop-in counts as hidden as
  // soon as its hiding is asked for or done.
  bool PopInShown() const { return view.bonus->popinAnimationManager->isShown(); }
  // The menu is shown (and the pop-in with it), then hidden again.
  bool PopInOnMenuShowing() {
    // The pop-in is read right after the menu event, with no frame in between, so it has to open
    // inside the event. The 30 frames at the end let the hide animation run out before the next
    // step starts.
    GameuUIController::OnMenuEnabled().Raise(true);
    bool shown = PopInShown();
    GameuUIController::OnMenuEnabled().Raise(false);
    Frames(30);
    return shown;
  }
  // Away to a tile's store page and back.
  void VisitStoreAndReturn() {
    // Needs a loaded list with at least one tile. The tile's button marks the visit, and regaining
    // focus is what starts the refresh; focus alone asks nothing.
    view.list->Tiles()[0]->SendToStore();
    Engine().SetFocused(false);
    Frames(1);
    Engine().SetFocused(true);
    Frames(1);
  }
  void Answer(std::vector<std::string> connected, int points) {
    // Fails the test when no refresh is waiting. The ASSERT leaves only this helper, so the
    // calling test still runs on.
    ASSERT_TRUE(pendingRefresh);
    wire::UserRefreshGamesResponse reply;
    reply.Succeeded = true;
    reply.GamePoints = points;
    reply.ConnectedGames = std::move(connected);
    // The handler is taken out and the member emptied before the call, so a second Answer without
    // a new request is caught by the ASSERT above, and a request made from inside the handler
    // would not be wiped.
    auto done = std::move(pendingRefresh);
    pendingRefresh = nullptr;
    done(reply);
  }
};

}  // namespace

TEST_F(MoreGamesBonusControllerTest, TheRemainingBonusTextFollowsTheConnectedGames) {
  // The number is 4 minus the connected games, with the singular at 4 - 3 = 1. Five connected
  // games must still give the closing text and not a count of -1.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "You can claim the bonus for 4 more games."},
      {1, "You can claim the bonus for 3 more games."},
      {2, "You can claim the bonus for 2 more games."},
      {3, "You can claim the bonus for 1 more game."},
      {4, "Congratulations, you claimed all the bonuses!"},
      {5, "Congratulations, you claimed all the bonuses!"},
  };
  for (const auto& [connected, text] : cases) EXPECT_EQ(MoreGamesBonusUIController::GetClaimBonusText(connected), text) << connected;
}

TEST_F(MoreGamesBonusControllerTest, TheSetUpShowsTheBonusPanelUpToThreeConnectedGames) {
  struct Case {
    std::vector<std::string> connected;
    bool panel;
    std::string text;
    // The panel's tiles top first, "+" marked: each marked tile moves to the top in list order,
    // so the last marked one ends up first.
    std::vector<std::string> order;
  };
  // Vorlakin is this game and is marked without being in the connected list. In the third case
  // vorlakin, skyforge, tilecrush and roadrush go to the top one after another, which leaves
  // roadrush first and the unmarked pixelpets last. Three connected games still show the panel,
  // four do not.
  const std::vector<Case> cases = {
      {{}, true, "You can claim the bonus for 4 more games.",
       {"vorlakin+", "skyforge", "tilecrush", "pixelpets", "roadrush"}},
      {{"tilecrush"}, true, "You can claim the bonus for 3 more games.",
       {"tilecrush+", "vorlakin+", "skyforge", "pixelpets", "roadrush"}},
      {{"skyforge", "tilecrush", "roadrush"}, true, "You can claim the bonus for 1 more game.",
       {"roadrush+", "tilecrush+", "skyforge+", "vorlakin+", "pixelpets"}},
      {{"skyforge", "tilecrush", "roadrush", "pixelpets"}, false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connected.size());
    // Each case starts from empty stores with new views. The frames come before the sign-in and
    // Initialize because the set-up needs the loaded list.
    NewInstall();
    Build();
    Frames();
    SignIn(c.connected);
    view.bonus->Initialize();
    EXPECT_EQ(Active(view.bonus->moreGamesBonusDisplayMenuPanel), c.panel);
    // The bonus panel and the plain menu entry take each other's place, so exactly one of them is
    // active.
    EXPECT_EQ(Active(menuItem), !c.panel);
    EXPECT_EQ(view.bonus->shouldShowPopIn, c.panel);
    if (!c.panel) continue;
    EXPECT_EQ(view.menuPanel->remainingGamesToClaimText->text, c.text);
    EXPECT_EQ(ShownOrder(*view.menuPanel), c.order);
    EXPECT_EQ(ShownOrder(*view.popInPanel), c.order);
    // Both panels show the same tiles, but only the pop-in carries the buttons.
    EXPECT_FALSE(Active(view.menuPanel->buttonsPanel));
    EXPECT_TRUE(Active(view.popInPanel->buttonsPanel));
  }
}

TEST_F(MoreGamesBonusControllerTest, AGuestOrARunWithoutAConfirmedSignInGetsNoSetUp) {
  Frames();
  view.bonus->Initialize();
  EXPECT_FALSE(Active(view.bonus->moreGamesBonusDisplayMenuPanel));
  EXPECT_FALSE(view.bonus->shouldShowPopIn);
  SignIn({});
  // Restart also rebuilds the views, so the panel checked below is a new one and not one left over
  // from the sign-in above.
  Restart();  // the saved account stays, the new run has no confirmed sign-in yet
  Frames();
  view.bonus->Initialize();
  EXPECT_FALSE(Active(view.bonus->moreGamesBonusDisplayMenuPanel));
}

TEST_F(MoreGamesBonusControllerTest, ANewlyConnectedGameIsAnnouncedOnceAndCleared) {
  Frames();
  auto user = testsupport::SignedInUser({"skyforge"});
  // The flag sits on the saved account. Initialize announces it and clears it there, which is why
  // it is read back through AccountManager below.
  user.HasConnectedNewGame = true;
  AccountManager::SetAccount(user, "email", std::nullopt);
  view.bonus->Initialize();
  ASSERT_TRUE(popupView.manager->isShown());
  EXPECT_EQ(popupView.manager->POPUP_TITLE->text, "+1000 Game Points Bonus!");
  EXPECT_EQ(popupView.manager->POPUP_BODY->text,
            "You have just received 1K Game Points for connecting your account on Vorlakin!");
  EXPECT_FALSE(AccountManager::GetAccount()->HasConnectedNewGame);
  // The first popup is closed and its animation run out, so the last check can't mistake it for a
  // second announcement.
  popupView.manager->Action_OK();
  Frames(30);
  view.bonus->Initialize();
  EXPECT_FALSE(popupView.manager->isShown());
}

TEST_F(MoreGamesBonusControllerTest, ThePopInShowsDailyAndAgainOnlyWhileTheAppLovinECPMIsLow) {
  Frames();
  SignIn({"skyforge"});
  view.bonus->Initialize();
  // The minutes add up from step to step, and a step without an eCPM leaves the stored one as it
  // is.
  struct Step {
    const char* what;
    double minutesLater;
    std::optional<const char*> appLovinECPM;
    bool shown;
  };
  // The steps fall at minutes 0, 1, 11, 21, 1440, 1441.5 and 1501.5. The showings at 1 and 11, let
  // through by the low eCPM, don't restart the day: counted from 11, minute 1441.5 would be only
  // 1430.5 minutes later and the pop-in would stay away. The showing at 1441.5 does restart it, so
  // an hour later nothing shows.
  const std::vector<Step> steps = {
      {"the first menu showing", 0, std::nullopt, true},
      {"again at once, no eCPM stored (the default is low)", 1, std::nullopt, true},
      {"an eCPM just below 1.5", 10, "1.49", true},
      {"an eCPM of 1.5", 10, "1.5", false},
      {"a high eCPM, 1440 minutes after the first showing", 1440 - 21, "4", false},
      {"a high eCPM, past a day since the first showing", 1.5, "4", true},
      {"the new showing renewed the day", 60, "4", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Minutes(s.minutesLater);
    if (s.appLovinECPM) {
      ASSERT_TRUE(ECPMManager::SaveECPM(SupportedAdvertisers::AppLovin, *wire::Decimal::Parse(*s.appLovinECPM)));
    }
    EXPECT_EQ(PopInOnMenuShowing(), s.shown);
  }
  // Asked never to see it again: never.
  GameuUIController::OnMenuEnabled().Raise(true);
  // 2000 minutes is more than a day, so the next menu showing brings the pop-in despite the stored
  // eCPM of 4.
  Minutes(2000);
  GameuUIController::OnMenuEnabled().Raise(false);
  GameuUIController::OnMenuEnabled().Raise(true);
  ASSERT_TRUE(PopInShown());
  view.bonus->CloseBonusPopInAndDontShowAgain();
  Frames(30);
  EXPECT_FALSE(PopInShown());
  // Two days and more have passed, so only the player's refusal can keep the pop-in away.
  Minutes(3000);
  EXPECT_FALSE(PopInOnMenuShowing());
}

TEST_F(MoreGamesBonusControllerTest, ThePopInNeedsAListAndHidesWithTheMenu) {
  // Set before the first frame, because the list asks on that frame and the fixture answers with
  // whatever served holds then.
  served = std::nullopt;
  Frames();
  SignIn({});
  view.bonus->Initialize();
  EXPECT_FALSE(view.bonus->shouldShowPopIn);
  EXPECT_TRUE(Active(view.popInPanel->couldNotLoadPanel));
  EXPECT_FALSE(Active(view.popInPanel->gamesPanel));
  EXPECT_TRUE(Active(menuItem));
  EXPECT_FALSE(PopInOnMenuShowing());
}

TEST_F(MoreGamesBonusControllerTest, AListThatArrivesAfterTheSetUpSetsUpAgain) {
  std::optional<network::GeneralHTTPService::GamesHandler> answerLater;
  // Replaces the fixture's immediate answer and keeps the handler, so the set-up below runs while
  // the list is still on its way.
  view.list->fetchAllGames = [&](network::GeneralHTTPService::GamesHandler done) { answerLater = std::move(done); };
  Frames();
  ASSERT_TRUE(answerLater);
  SignIn({"pixelpets"});
  view.bonus->Initialize();
  EXPECT_FALSE(view.bonus->shouldShowPopIn);
  EXPECT_FALSE(Active(view.bonus->moreGamesBonusDisplayMenuPanel));
  (*answerLater)(testsupport::NetworkGames());
  // No second Initialize is called: the arriving list itself has to complete the set-up.
  EXPECT_TRUE(view.bonus->shouldShowPopIn);
  EXPECT_TRUE(Active(view.bonus->moreGamesBonusDisplayMenuPanel));
  EXPECT_FALSE(Active(menuItem));
  EXPECT_EQ(ShownOrder(*view.menuPanel),
            (std::vector<std::string>{"pixelpets+", "vorlakin+", "skyforge", "tilecrush", "roadrush"}));
  EXPECT_TRUE(PopInOnMenuShowing());
}

TEST_F(MoreGamesBonusControllerTest, SignOutPutsThePlainEntryBackAndTheMenuBringsNoPopIn) {
  Frames();
  SignIn({});
  view.bonus->Initialize();
  GameuUIController::OnMenuEnabled().Raise(true);
  ASSERT_TRUE(PopInShown());
  AccountManager::RemoveAccount();
  // Called while the menu is still up, so the sign-out has to hide an open pop-in and not only
  // prevent the next one.
  view.bonus->UnInit();
  EXPECT_FALSE(PopInShown());
  EXPECT_FALSE(Active(view.bonus->moreGamesBonusDisplayMenuPanel));
  EXPECT_TRUE(Active(menuItem));
  EXPECT_FALSE(view.bonus->shouldShowPopIn);
  GameuUIController::OnMenuEnabled().Raise(false);
  EXPECT_FALSE(PopInOnMenuShowing());
}

TEST_F(MoreGamesBonusControllerTest, TwoReturnsFromAStorePageWithinAMinuteRefreshOnce) {
  Frames();
  SignIn({});
  view.bonus->Initialize();
  int raised = 0;
  auto counted = MoreGamesBonusController::OnGamesRefreshedSuccessfully().Connect([&] { ++raised; });
  // Losing and regaining focus without a tile's visit asks nothing.
  Engine().SetFocused(false);
  Engine().SetFocused(true);
  EXPECT_EQ(refreshes, 0);

  VisitStoreAndReturn();
  EXPECT_EQ(refreshes, 1);
  VisitStoreAndReturn();  // while the first is in flight
  EXPECT_EQ(refreshes, 1);
  Answer({"skyforge"}, 1500);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 1500);
  EXPECT_EQ(AccountManager::GetAccount()->ConnectedGameIDs, (std::vector<std::string>{"skyforge"}));
  EXPECT_EQ(ShownOrder(*view.menuPanel),
            (std::vector<std::string>{"skyforge+", "vorlakin+", "tilecrush", "pixelpets", "roadrush"}));
  EXPECT_EQ(view.menuPanel->remainingGamesToClaimText->text, "You can claim the bonus for 3 more games.");

  // The refused visit at 0.5 minutes doesn't restart the wait: the next one comes 1.1 minutes
  // after the refresh but only 0.6 after the refusal, and it is let through.
  Minutes(0.5);
  VisitStoreAndReturn();
  EXPECT_EQ(refreshes, 1);  // within a minute of the last refresh
  Minutes(0.6);
  VisitStoreAndReturn();
  EXPECT_EQ(refreshes, 2);
  // A failed refresh changes nothing but the time.
  auto done = std::move(pendingRefresh);
  // The handler is called directly because Answer builds only successful replies.
  done(std::nullopt);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 1500);
  // The failed refresh starts the minute's wait too, so this visit asks nothing.
  VisitStoreAndReturn();
  EXPECT_EQ(refreshes, 2);
}

TEST_F(MoreGamesBonusControllerTest, ARefreshAnsweredAfterTheSavedAccountChangedIsDropped) {
  Frames();
  SignIn({});
  view.bonus->Initialize();
  int raised = 0;
  auto counted = MoreGamesBonusController::OnGamesRefreshedSuccessfully().Connect([&] { ++raised; });
  // The 500 points and the empty list are what SignedInUser gives, so any other value came from
  // the late reply. The time stamp must stay unset: a dropped answer that started the minute's
  // wait would block the visits that follow.
  auto nothingLands = [&](const std::string& saved) {
    EXPECT_FALSE(view.bonus->RefreshInFlight());
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(AccountManager::GetAccount()->Email, saved);
    EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 500);
    EXPECT_EQ(AccountManager::GetAccount()->ConnectedGameIDs, std::vector<std::string>{});
    EXPECT_EQ(view.bonus->GameStatusRefreshTimestamp, std::nullopt);
  };
  {
    SCOPED_TRACE("signed out (the sign-out forgets the request) and another account signed in");
    VisitStoreAndReturn();
    ASSERT_EQ(refreshes, 1);
    AccountManager::RemoveAccount();
    view.bonus->UnInit();
    EXPECT_FALSE(view.bonus->RefreshInFlight());
    AccountManager::SetAccount(testsupport::SignedInUser({}, "other@vorlakin.test"), "email", std::nullopt);
    // The test still holds the handler of the forgotten request, so the reply for the first
    // account arrives while the second one is saved.
    Answer({"skyforge", "tilecrush"}, 9000);
    nothingLands("other@vorlakin.test");
  }
  {
    SCOPED_TRACE("the saved account replaced without a sign-out");
    VisitStoreAndReturn();
    ASSERT_EQ(refreshes, 2);
    // UnInit is left out here, so the request is still in flight when the reply comes. Only
    // comparing the saved account with the one that asked can drop it.
    AccountManager::RemoveAccount();
    AccountManager::SetAccount(testsupport::SignedInUser({}, "third@vorlakin.test"), "email", std::nullopt);
    Answer({"skyforge", "tilecrush"}, 9000);
    nothingLands("third@vorlakin.test");
  }
  // The saved account's own refresh goes ahead.
  VisitStoreAndReturn();
  EXPECT_EQ(refreshes, 3);
  Answer({"roadrush"}, 700);
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 700);
  EXPECT_EQ(raised, 1);
}

TEST_F(MoreGamesBonusControllerTest, TheUserControllerShowsThePointsAfterEachSuccessfulRefresh) {
  Frames();
  SignIn({});
  view.bonus->Initialize();
  engine::GameObject* user = engine::GameObject::Create("UserController");
  auto* controller = user->AddComponent<UserController>();
  std::vector<int> shown;
  // Set after the component is added, so only later displays are recorded. The value is the new
  // total of 1500, not the gain of 1000, and it must come exactly once.
  controller->pointsDisplay = [&](int total) { shown.push_back(total); };
  VisitStoreAndReturn();
  Answer({"skyforge"}, 1500);
  EXPECT_EQ(shown, std::vector<int>{1500});
}
