// The web-ad panel's page, from the stand-in server over real HTTPS: plain HTML without a
// session, read by the web view stand-in, and its two links followed out of the open panel.
#include <gtest/gtest.h>

#include <httplib.h>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "network/ads/AAdsController.h"
#include "network/ads/AAdsPanelView.h"
#include "network/client/GameSettings.h"
#include "network/client/QuosaGamesConstants.h"
#include "sdk/webview/WebView.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TestEngine.h"

namespace {

// Checks the ad page at two levels: one test fetches it with a bare HTTPS client, the others open
// the ad panel built under a canvas and let its web view load the address. The fixture first
// writes the ad address into the shared network settings, and a panel built afterwards takes its
// Url from them. Loads finish only while StepUntil polls the shared HTTP client and steps the
// engine, so each panel test waits on Loading() before it reads the page, the log or the error
// flag.
class WebAdPageServerTest : public ::testing::Test {
 protected:
  WebAdPageServerTest() {
    // A copy is changed and handed back, so the other settings keep the values they have once the
    // members below are built.
    network::NetworkConfig config = *network::QuosaGamesConstants::Settings();
    config.aadsUrl = "{server}ads/";
    network::QuosaGamesConstants::Configure(config);
  }
  // Polls the run's HTTPS client (waiting on the network, never sleeping) and steps frames.
  bool StepUntil(const std::function<bool()>& done) {
    // The condition is tested before the deadline, so one that already holds returns true without
    // a poll or a frame.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(20));
      engine.Step(1.0 / 60.0);
    }
    return true;
  }

  // Members are destroyed in reverse order, so the engine ends before the server it talks to.
  servertest::TestWorld world;
  engine::PlatformRecorder platform;
  engine::TestEngine engine;
};

TEST_F(WebAdPageServerTest, TheAdPageIsPlainHtmlWithoutASessionOrAnEnvelope) {
  httplib::SSLClient client("127.0.0.1", world.Server().Port());
  client.set_ca_cert_path(world.Server().CaFile().string());
  client.enable_server_certificate_verification(true);
  // Each spelling must answer 200 itself: this client follows no redirects by default, so a
  // redirect from "/ads" to "/ads/" would fail the status check.
  for (const char* path : {"/ads/", "/ads", "/ADS/"}) {
    SCOPED_TRACE(path);
    auto reply = client.Get(path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_FALSE(reply->has_header("Set-Cookie"));
    EXPECT_NE(reply->body.find("<title>"), std::string::npos);
    sdk::WebPage page = sdk::ReadWebPage(reply->body);
    ASSERT_EQ(page.links.size(), 2u);
    EXPECT_EQ(page.links[0].href, world.Server().BaseAddress() + "site/");
    EXPECT_EQ(page.links[1].href, "market://details?id=org.vorlakin.game");
  }
  EXPECT_EQ(client.Post("/ads/", "", "text/plain")->status, 404);
}

TEST_F(WebAdPageServerTest, TheOpenPanelShowsThePageAndSendsItsLinksOutsideWhileThePageReloads) {
  // The height decides the margins checked at the end, so it is set before the panel is built.
  engine::Platform::SetScreenSize({1080, 2400});
  network::GameSettings::Initialize(network::GameSettings::Defaults());
  engine::GameObject* root = engine::GameObject::Create("Root");
  engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
  canvas->transform().SetParent(&root->transform());
  network::AAdsController* ads = network::BuildAAdsPanel(*root, *canvas->gameObject());
  // The "{server}" mark in the configured address has been replaced by the server's base address.
  ASSERT_EQ(ads->Url, world.Server().BaseAddress() + "ads/");

  ASSERT_TRUE(ads->ShowPanel());
  sdk::WebView* view = ads->View();
  ASSERT_TRUE(StepUntil([&] { return !view->Loading(); }));
  EXPECT_FALSE(ads->hasLoadError);
  EXPECT_EQ(view->Page().title, "Quosa Games: play more, earn more");
  ASSERT_EQ(view->Page().links.size(), 2u);
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Info, "CallOnLoaded["));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Info,
                                    "CallFromJS[ua=" + std::string(sdk::WebView::kUserAgent) + "]"));

  // Both links are clicked with no frame or poll between them, so the second click must work while
  // the page is still reloading after the first.
  ASSERT_TRUE(view->ClickLink(0));
  ASSERT_TRUE(view->ClickLink(1));
  auto calls = platform.Calls();
  // Two clicks give three calls: one for the site link and two for the store link, whose id
  // parameter becomes the argument.
  ASSERT_EQ(calls.size(), 3u);  // the store page opens as the store's web page on the desktop
  EXPECT_EQ(calls[0].kind, engine::PlatformCallKind::OpenLink);
  EXPECT_EQ(calls[0].argument, world.Server().BaseAddress() + "site/");
  EXPECT_EQ(calls[1].kind, engine::PlatformCallKind::OpenStorePage);
  EXPECT_EQ(calls[1].argument, "org.vorlakin.game");
  EXPECT_EQ(calls[2].argument, std::string(engine::Platform::kStorePageBase) + "org.vorlakin.game");
  EXPECT_EQ(view->Url(), ads->Url);
  ASSERT_TRUE(StepUntil([&] { return !view->Loading(); }));
  EXPECT_EQ(view->Page().links.size(), 2u);  // the ad page again, in the band
  // Of the 2400 pixels of height, 750 above and 750 below leave a band of 900 at full width.
  EXPECT_EQ(view->Margins(), (sdk::WebViewMargins{0, 750, 0, 750}));
  ASSERT_NE(ads->View(), nullptr);
}

TEST_F(WebAdPageServerTest, AnHttpErrorOrAnUnreachablePageOnlyMarksTheLoadError) {
  network::GameSettings::Initialize(network::GameSettings::Defaults());
  engine::GameObject* root = engine::GameObject::Create("Root");
  engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
  canvas->transform().SetParent(&root->transform());
  network::AAdsController* ads = network::BuildAAdsPanel(*root, *canvas->gameObject());
  // The address is replaced after the build but before ShowPanel, which starts the load from it.
  ads->Url = world.Server().BaseAddress() + "no-such-page";
  ASSERT_TRUE(ads->ShowPanel());
  ASSERT_TRUE(StepUntil([&] { return !ads->View()->Loading(); }));
  EXPECT_TRUE(ads->hasLoadError);
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Info, "CallOnHttpError[404]"));
  EXPECT_TRUE(ads->IsOpen());  // the panel still opens with whatever the view shows
}

}  // namespace
