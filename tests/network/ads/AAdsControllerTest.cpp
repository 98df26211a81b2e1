// The web-ad panel: the band's geometry, where followed links go, who sees the panel, the
// footer's delay in real time, and one view at a time.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "network/ads/AAdsController.h"
#include "network/ads/AAdsPanelView.h"
#include "network/client/AccountManager.h"
#include "network/client/GameSettings.h"
#include "sdk/webview/WebView.h"
#include "tests/network/PackageTestFixture.h"

using engine::PlatformCall;
using engine::PlatformCallKind;
using network::AAdsController;
using sdk::WebView;
using sdk::WebViewMargins;

namespace {

constexpr const char* kAdPage = "https://127.0.0.1:5443/ads/";

// Fixture for the panel cases, on a 1080 by 2400 screen. Every margin written out below follows
// from that size: 750 above and below for the band, and 4800 on top for the parked view.
class AAdsControllerTest : public testsupport::PackageTest {
 protected:
  AAdsControllerTest() {
    engine::Platform::SetScreenSize({1080, 2400});
    MakePanel();
  }
  // Builds a new root, canvas and panel and repoints root and ads at them. Cases call it again
  // after NewRun, or when an earlier step has taken parts out of the panel, so a pointer kept from
  // before the call no longer refers to the panel under test.
  void MakePanel() {
    root = engine::GameObject::Create("Root");
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    canvas->transform().SetParent(&root->transform());
    ads = network::BuildAAdsPanel(*root, *canvas->gameObject());
  }
  // Until this runs no server settings are in force and the view loads no page, so a case that
  // expects a loaded page calls it before ShowPanel or StartWebView. Passing false puts settings
  // in force that turn the web ad off, which is a different state from having none.
  void WithSettings(bool useAads = true) {
    network::GameSettings settings = network::GameSettings::Defaults();
    settings.UseAads = useAads;
    settings.Version = nextVersion_++;  // a newer copy than any stored one, so it is the one in force
    network::GameSettings::Initialize(settings);
  }
  static wire::User Account(const std::string& email) {
    wire::User u;
    u.Email = email;
    u.Username = "player_one";
    return u;
  }
  // Asks for activity in the hierarchy, so an object under a closed panel counts as hidden even if
  // its own flag is on. A reset reference also counts as hidden.
  bool Shown(const engine::Ref<engine::GameObject>& go) const { return go && go->activeInHierarchy(); }
  std::vector<PlatformCall> Opened() const { return platform.Calls(); }

  engine::PlatformRecorder platform;
  engine::GameObject* root = nullptr;
  AAdsController* ads = nullptr;
  int nextVersion_ = 1;
};

// The band's height is the width times 250 / 300, and the rest of the height is split evenly above
// and below. At 1080 by 2400 that gives 900, then (2400 - 900) / 2 = 750 on each side. At 1080 by
// 900 the band fills the height and the edges are 0.
TEST(AdBandGeometry, TheBandIsFullWidthWithThe300By250ShapeCentredAndTheParkedViewLiesBelowTheScreen) {
  struct Case {
    engine::ScreenSize screen;
    int band, edge;
  };
  const Case cases[] = {
      {{1080, 2400}, 900, 750},
      {{720, 1280}, 600, 340},
      {{1440, 3200}, 1200, 1000},
      {{1081, 1921}, 900, 510},  // both divisions drop their remainders
      {{1080, 900}, 900, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    WebViewMargins band = network::BandMargins(c.screen);
    EXPECT_EQ(band, (WebViewMargins{0, c.edge, 0, c.edge}));
    // An odd remainder cannot be halved, so the visible strip comes out one pixel taller than the
    // band. At 1081 by 1921 the band is 900, 1021 pixels remain, each edge takes 510, and 1921 -
    // 1020 leaves 901.
    EXPECT_EQ(c.screen.height - band.top - band.bottom, c.band + (c.screen.height - c.band) % 2);
    EXPECT_EQ(network::ParkedMargins(c.screen), (WebViewMargins{0, 2 * c.screen.height, 0, 0}));
  }
}

// The flag follows the last position asked for, whether or not a view exists, so the position
// methods can be called before StartWebView.
TEST_F(AAdsControllerTest, TheViewMovesBetweenTheBandAndBelowTheScreenAndWithoutOneOnlyTheFlagChanges) {
  ads->setMiddleScreen();
  EXPECT_TRUE(ads->isWebviewVisible);
  ads->setOutsideView();
  EXPECT_FALSE(ads->isWebviewVisible);

  ads->StartWebView();
  ASSERT_NE(ads->View(), nullptr);
  // The top margin is twice the screen height, 2 * 2400 = 4800. The view itself stays visible
  // while parked; its position alone keeps it off the screen.
  EXPECT_EQ(ads->View()->Margins(), (WebViewMargins{0, 4800, 0, 0}));  // made parked
  EXPECT_TRUE(ads->View()->Visible());
  EXPECT_EQ(ads->View()->TextZoom(), 100);
  ads->setMiddleScreen();
  EXPECT_EQ(ads->View()->Margins(), (WebViewMargins{0, 750, 0, 750}));
  EXPECT_TRUE(ads->isWebviewVisible);
}

TEST_F(AAdsControllerTest, FollowedLinksOpenOutsideByTheirSchemeAndTheAdPageComesBack) {
  // A row pairs an address with two separate outcomes: what is handed to the platform, and whether
  // the view returns to the ad page. A refused scheme such as file: or intent: has no call but
  // still reloads, while about:srcdoc has neither.
  struct Case {
    std::string address;
    std::optional<PlatformCall> call;  // what reaches the platform
    bool reloads;                      // the ad page takes the navigation back
  };
  const Case cases[] = {
      {"https://offers.example/deal?x=1", PlatformCall{PlatformCallKind::OpenLink, "https://offers.example/deal?x=1", "", true}, true},
      {"http://offers.example/", PlatformCall{PlatformCallKind::OpenLink, "http://offers.example/", "", true}, true},
      {"market://details?id=org.example.game", PlatformCall{PlatformCallKind::OpenStorePage, "org.example.game", "", true}, true},
      {"market://details?id=not a name", std::nullopt, true},
      {"market://details?id=org.example.game&referrer=ad", std::nullopt, true},
      {"market://search?q=games", std::nullopt, true},
      {"file:///etc/passwd", std::nullopt, true},
      {"intent://scan/#Intent;scheme=zxing;end", std::nullopt, true},
      {"javascript:alert(1)", std::nullopt, true},
      {"data:text/html,<b>hello</b>", std::nullopt, true},
      {"fb://page/1", std::nullopt, true},
      // Left in the view: the page's own frames, blanks and the ad page itself.
      {"about:srcdoc", std::nullopt, false},
      {"https://offers.example/blank.html", std::nullopt, false},
      {"", std::nullopt, false},
      {kAdPage, std::nullopt, false},
  };
  ads->Url = kAdPage;
  WithSettings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The recorder lives as long as the fixture, so without this a row would also count the links
    // opened by the rows before it.
    platform.Clear();
    ASSERT_TRUE(ads->ShowPanel());
    WebView* view = ads->View();
    ASSERT_NE(view, nullptr);
    // The previous row may have left the view on another address, such as about:srcdoc. Each
    // opening has to start from the ad page again, otherwise the address check after Navigate
    // would prove nothing.
    ASSERT_EQ(view->Url(), kAdPage);
    view->Navigate(c.address);
    auto calls = Opened();
    if (c.call) {
      // A store page opens as the store's web page on this desktop: that link follows it.
      ASSERT_EQ(calls.size(), c.call->kind == PlatformCallKind::OpenStorePage ? 2u : 1u);
      // Just the first call is compared. For a store page the second one is the web page that
      // stands in for the store, and its address is not checked here.
      EXPECT_EQ(calls[0].kind, c.call->kind);
      EXPECT_EQ(calls[0].argument, c.call->argument);
      EXPECT_TRUE(calls[0].accepted);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    EXPECT_EQ(view->Url(), c.reloads ? std::string(kAdPage) : c.address);
    // Following a link neither closes nor parks the view, so the player comes back to the ad in
    // its band.
    EXPECT_TRUE(ads->isWebviewVisible);
    ads->ClosePanel();
  }
}

TEST_F(AAdsControllerTest, NavigationsWhileTheViewIsParkedAreLeftAlone) {
  ads->Url = kAdPage;
  WithSettings();
  // StartWebView alone leaves the view parked. The same https address that opens outside from a
  // shown panel is then neither handed to the platform nor replaced by the ad page.
  ads->StartWebView();
  ads->View()->Navigate("https://offers.example/");
  EXPECT_TRUE(Opened().empty());
  EXPECT_EQ(ads->View()->Url(), "https://offers.example/");
}

TEST_F(AAdsControllerTest, AGuestSeesTheGuestVariantAndASavedAccountOnlyOnceItsSignInCompletedThisRun) {
  ads->Url = kAdPage;
  WithSettings();
  ASSERT_TRUE(ads->ShowPanel());
  EXPECT_TRUE(Shown(ads->aadsDoublePointsPanel));
  EXPECT_TRUE(Shown(ads->guestHeader));
  EXPECT_FALSE(Shown(ads->header));
  EXPECT_FALSE(Shown(ads->guestFooter));
  EXPECT_FALSE(Shown(ads->footer));
  EXPECT_EQ(ads->View()->Margins(), (WebViewMargins{0, 750, 0, 750}));
  ads->ClosePanel();
  EXPECT_FALSE(Shown(ads->aadsDoublePointsPanel));
  EXPECT_EQ(ads->View()->Margins(), (WebViewMargins{0, 4800, 0, 0}));  // parked until the next ad

  // A saved account from an earlier run, its sign-in of this run not completed.
  ASSERT_TRUE(network::AccountManager::saveLocalAccountData(Account("a@b.c")));
  // With the old view gone, an empty list of live views after the refused ShowPanel proves that
  // the refusal made none.
  ads->DestroyWebView();
  EXPECT_FALSE(ads->ShowPanel());
  EXPECT_FALSE(Shown(ads->aadsDoublePointsPanel));
  EXPECT_TRUE(WebView::LiveViews().empty());  // the checks come before any view is made

  network::AccountManager::UpdateAccount(Account("a@b.c"), std::nullopt);  // the sign-in completes
  ASSERT_TRUE(network::AccountManager::hasActiveSignIn());
  ASSERT_TRUE(ads->ShowPanel());
  EXPECT_TRUE(Shown(ads->header));
  EXPECT_FALSE(Shown(ads->guestHeader));
  // Three steps of one second pass the two-second footer delay, and the signed-in footer appears
  // rather than the guest one.
  Engine().StepFrames(3, 1.0);
  EXPECT_TRUE(Shown(ads->footer));
  EXPECT_FALSE(Shown(ads->guestFooter));
}

TEST_F(AAdsControllerTest, MissingScenePartsOrAnEmptyAddressKeepThePanelClosedWithoutAView) {
  struct Case {
    const char* name;
    // A pointer to member lets one loop take out a different part of the panel in each row.
    engine::Ref<engine::GameObject> AAdsController::*part;
  };
  const Case cases[] = {{"panel", &AAdsController::aadsDoublePointsPanel},
                        {"guestHeader", &AAdsController::guestHeader},
                        {"header", &AAdsController::header},
                        {"guestFooter", &AAdsController::guestFooter},
                        {"footer", &AAdsController::footer}};
  WithSettings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row before removed a part, so the panel is built anew. Otherwise the missing parts would
    // pile up and a later refusal could come from an earlier row's part.
    MakePanel();
    ads->Url = kAdPage;
    (ads->*c.part).Reset();
    EXPECT_FALSE(ads->ShowPanel());
    EXPECT_TRUE(WebView::LiveViews().empty());
  }
  MakePanel();
  ads->Url.clear();
  EXPECT_FALSE(ads->ShowPanel());
  EXPECT_TRUE(WebView::LiveViews().empty());
  EXPECT_FALSE(Shown(ads->aadsDoublePointsPanel));
}

TEST_F(AAdsControllerTest, TheFootersAppearTwoSecondsOfRealTimeAfterOpeningAlsoWhileTheGameIsPaused) {
  ads->Url = kAdPage;
  WithSettings();
  // Game time stands still from here on, so a delay counted in game time would never end and the
  // footer would stay hidden.
  engine::Time::SetTimeScale(0);
  ASSERT_TRUE(ads->ShowPanel());
  Engine().StepFrames(19, 0.1);  // 1.9 s of real time, no game time
  EXPECT_FALSE(Shown(ads->guestFooter));
  EXPECT_EQ(engine::Time::time(), 0.0f);
  // This makes 21 steps, 2.1 s in all, which is past the two seconds even if the sum of the 0.1
  // steps rounds a little low.
  Engine().StepFrames(2, 0.1);
  EXPECT_TRUE(Shown(ads->guestFooter));
  EXPECT_FALSE(Shown(ads->footer));

  // Closed before its time, an opening's footer never shows; the next opening starts anew.
  ads->ClosePanel();
  // The footer was on show when the panel closed, so opening has to hide it again before the new
  // delay starts.
  ASSERT_TRUE(ads->ShowPanel());
  EXPECT_FALSE(Shown(ads->guestFooter));
  Engine().StepFrames(10, 0.1);
  ads->ClosePanel();
  ASSERT_TRUE(ads->ShowPanel());
  // 2.5 s have now passed since the first of these two openings but only 1.5 s since the second. A
  // delay left running from the first would already have shown the footer.
  Engine().StepFrames(15, 0.1);
  EXPECT_FALSE(Shown(ads->guestFooter));  // the first delay was cancelled, not carried over
  Engine().StepFrames(6, 0.1);
  EXPECT_TRUE(Shown(ads->guestFooter));
}

TEST_F(AAdsControllerTest, StartingAgainReplacesTheViewAndDestroyingLeavesNone) {
  ads->Url = kAdPage;
  WithSettings();
  ads->StartWebView();
  WebView* first = ads->View();
  ads->StartWebView();
  ASSERT_EQ(WebView::LiveViews().size(), 1u);
  EXPECT_NE(WebView::LiveViews()[0], nullptr);
  ASSERT_TRUE(ads->ShowPanel());
  // Showing an already open panel replaces its view too, so the number of live views stays at one.
  ASSERT_TRUE(ads->ShowPanel());
  EXPECT_EQ(WebView::LiveViews().size(), 1u);
  (void)first;
  ads->DestroyWebView();  // what the ads controller does before every ad
  EXPECT_TRUE(WebView::LiveViews().empty());
  EXPECT_EQ(ads->View(), nullptr);
  ads->DestroyWebView();  // without a view: nothing
  ads->ShowPanelTesting();
  EXPECT_EQ(WebView::LiveViews().size(), 1u);
}

TEST_F(AAdsControllerTest, TheServerSettingsDecideWhetherThePageLoads) {
  ads->Url = kAdPage;
  // Missing settings and settings that say no differ: here nothing loads and hasLoadError stays
  // false, while UseAads = false below also loads nothing but sets the error.
  ads->StartWebView();  // no server settings yet: nothing loads
  EXPECT_TRUE(ads->View()->Url().empty());
  EXPECT_FALSE(ads->hasLoadError);

  NewRun();  // server settings arrive once per run
  MakePanel();
  ads->Url = kAdPage;
  WithSettings(/*useAads=*/false);
  ads->StartWebView();
  EXPECT_TRUE(ads->View()->Url().empty());
  EXPECT_TRUE(ads->hasLoadError);

  NewRun();
  MakePanel();
  WithSettings(true);
  // The space in the address must reach the view as %20; a raw space is not valid in a URL.
  ads->Url = "https://127.0.0.1:5443/ads/a page";
  ads->StartWebView();
  EXPECT_FALSE(ads->hasLoadError);
  EXPECT_EQ(ads->View()->Url(), "https://127.0.0.1:5443/ads/a%20page");
  EXPECT_TRUE(ads->View()->Loading());
}

TEST_F(AAdsControllerTest, ShowCallsItsCallerBackOnceWhenTheCloseButtonIsPressed) {
  ads->Url = kAdPage;
  WithSettings();
  int closed = 0;
  ASSERT_TRUE(ads->Show([&] { ++closed; }));
  // 2.1 s bring up the guest footer, which holds the close button pressed next.
  Engine().StepFrames(21, 0.1);
  auto* button = ads->guestFooter->GetComponentInChildren<engine::Button>();
  ASSERT_NE(button, nullptr);
  button->Press();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ads->IsOpen());
  // The press already closed the panel and used up the callback, so a second close must leave the
  // count at 1.
  ads->ClosePanel();
  EXPECT_EQ(closed, 1);

  // Not opened: never called.
  ads->Url.clear();
  // A refused Show must not keep the callback, or the ClosePanel that follows would report the
  // close of a panel that never opened.
  EXPECT_FALSE(ads->Show([&] { ++closed; }));
  ads->ClosePanel();
  EXPECT_EQ(closed, 1);
}

}  // namespace
