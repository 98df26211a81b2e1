// The menu's links and the store opener: a social page tries the app first and opens the web
// page one second of game time later unless the application lost focus or was paused in
// between; the store opens only for a valid identifier, and only the Android store.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "network/screens/OpenAppOrUrl.h"
#include "network/screens/OpenStore.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"

using engine::PlatformCallKind;
using network::OpenAppOrUrl;

namespace {

network::NetworkConfig LinkConfig() {
  network::NetworkConfig c = testsupport::TestNetworkConfig();
  c.fbAppUrl = "fb://page/4242";
  c.fbPageUrl = "https://social.example/facebook";
  c.instaAppUrl = "instagram://user?username=vorlakin";
  c.instaPageUrl = "https://social.example/instagram";
  c.telegramAppUrl = "tg://resolve?domain=vorlakin";
  c.telegramPageUrl = "https://social.example/telegram";
  c.twitterAppUrl = "twitter://user?screen_name=vorlakin";
  c.twitterPageUrl = "https://social.example/twitter";
  c.quosaNetworkUrl = "https://wallet.example/";
  return c;
}

class OpenLinksTest : public ::testing::Test {
 protected:
  std::vector<engine::PlatformCall> Links() const {
    std::vector<engine::PlatformCall> out;
    for (const auto& c : platform.Calls())
      if (c.kind == PlatformCallKind::OpenLink) out.push_back(c);
    return out;
  }
  // Game time in steps of 0.1 s.
  void Advance(int tenths) { engine.StepFrames(tenths, 0.1); }

  testsupport::ScopedNetworkSettings settings_{LinkConfig()};
  engine::PlatformRecorder platform;
  engine::TestEngine engine;
  OpenAppOrUrl* links = engine::GameObject::Create("Menu")->AddComponent<OpenAppOrUrl>();
};

TEST_F(OpenLinksTest, EachSocialLinkTriesTheAppThenOpensTheWebPageAfterOneSecond) {
  struct Case {
    void (OpenAppOrUrl::*open)();
    std::string app, web;
  };
  const network::NetworkConfig c = LinkConfig();
  const Case cases[] = {{&OpenAppOrUrl::OpenFacebookURL, c.fbAppUrl, c.fbPageUrl},
                        {&OpenAppOrUrl::OpenInstagramURL, c.instaAppUrl, c.instaPageUrl},
                        {&OpenAppOrUrl::OpenTelegramURL, c.telegramAppUrl, c.telegramPageUrl},
                        {&OpenAppOrUrl::OpenTwitterURL, c.twitterAppUrl, c.twitterPageUrl}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.app);
    platform.Clear();
    std::invoke(k.open, links);
    // The app link goes first; this platform's opener refuses it.
    auto calls = Links();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argument, k.app);
    EXPECT_FALSE(calls[0].accepted);
    Advance(9);
    EXPECT_EQ(Links().size(), 1u);  // 0.9 s: still waiting for the app
    Advance(2);
    EXPECT_EQ(platform.OpenedLinks(), (std::vector<std::string>{k.web}));
    Advance(20);
    EXPECT_EQ(Links().size(), 2u);
  }
}

TEST_F(OpenLinksTest, LosingFocusOrPausingWithinTheSecondMeansTheAppTookOverAndNoWebPageOpens) {
  for (bool byPause : {false, true}) {
    SCOPED_TRACE(byPause ? "paused" : "focus lost");
    platform.Clear();
    links->OpenFacebookURL();
    EXPECT_FALSE(links->hasLeftApp);
    Advance(5);
    if (byPause) engine.SetPaused(true);
    else engine.SetFocused(false);
    EXPECT_TRUE(links->hasLeftApp);
    // Coming back within the second does not undo it.
    if (byPause) engine.SetPaused(false);
    else engine.SetFocused(true);
    EXPECT_TRUE(links->hasLeftApp);
    Advance(30);
    EXPECT_TRUE(platform.OpenedLinks().empty());
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(Links()[0].argument, "fb://page/4242");
  }
  // A new link starts clear: without a focus loss this time, the web page follows.
  platform.Clear();
  links->OpenTelegramURL();
  EXPECT_FALSE(links->hasLeftApp);
  Advance(11);
  EXPECT_EQ(platform.OpenedLinks(), (std::vector<std::string>{"https://social.example/telegram"}));
}

TEST_F(OpenLinksTest, AnInstalledSocialAppOpensAloneAndWithoutItTheWebPageFollowsWithoutAnError) {
  // Without the app: the declined app link is no fault, so nothing reaches the error log.
  links->OpenFacebookURL();
  Advance(11);
  EXPECT_EQ(platform.OpenedLinks(), (std::vector<std::string>{"https://social.example/facebook"}));
  EXPECT_EQ(engine.log().Count(engine::LogLevel::Error), 0u);

  // With the app "installed": it takes the link, the game loses focus, and no web page opens.
  platform.Clear();
  platform.InstallApp("fb");
  links->OpenFacebookURL();
  EXPECT_TRUE(links->hasLeftApp);
  engine.SetFocused(true);  // the player comes back within the second
  Advance(30);
  EXPECT_EQ(platform.OpenedLinks(), (std::vector<std::string>{"fb://page/4242"}));
  EXPECT_EQ(engine.log().Count(engine::LogLevel::Error), 0u);
}

TEST_F(OpenLinksTest, TheFocusLostAfterTheSecondDoesNotTakeBackTheWebPage) {
  links->OpenInstagramURL();
  Advance(11);
  engine.SetFocused(false);
  EXPECT_EQ(platform.OpenedLinks(), (std::vector<std::string>{"https://social.example/instagram"}));
}

TEST_F(OpenLinksTest, TheHelpAndNetworkPagesOpenAtOnceWithNoFallback) {
  links->OpenHelpURL();
  links->OpenQuosaURL();
  Advance(20);
  EXPECT_EQ(platform.OpenedLinks(),
            (std::vector<std::string>{network::QuosaGamesConstants::HELP_PAGE_URL(), "https://wallet.example/"}));
  EXPECT_EQ(Links().size(), 2u);
}

TEST_F(OpenLinksTest, TheStoreOpensOnlyForAnIdentifierOfTwoOrMoreSegmentsThatEachBeginWithALetter) {
  struct Case {
    const char* id;
    bool opens;
  };
  const Case cases[] = {{"com.example.game", true}, {"a.b_1.C", true},   {"org.vorlakin", true},
                        {"1a.b", false},            {"single", false},   {"", false},
                        {"a..b", false},            {"a.1b", false},     {"a.b.", false},
                        {".a.b", false},            {"a.b-c", false},    {"a.b c", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    platform.Clear();
    network::OpenStore::OpenGooglePlay(c.id);
    const auto calls = platform.Calls();
    if (!c.opens) {
      EXPECT_TRUE(calls.empty());  // nothing opened and nothing reported
      continue;
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, PlatformCallKind::OpenStorePage);
    EXPECT_EQ(calls[0].argument, c.id);
    EXPECT_TRUE(calls[0].accepted);
    EXPECT_EQ(platform.OpenedLinks(), (std::vector<std::string>{std::string(engine::Platform::kStorePageBase) + c.id}));
  }
}

TEST_F(OpenLinksTest, ThePlatformsStoreIsTheAndroidOneAndTheOtherOpenersOpenNothing) {
  network::OpenStore::OpenPlatformSpecificStore("", "id123456", "https://www.example.com/game");
  network::OpenStore::OpenPlatformSpecificStore("", "", "");
  network::OpenStore::OpenAppStore("id123456");
  network::OpenStore::OpenWeb("https://www.example.com/game");
  EXPECT_TRUE(platform.Calls().empty());

  network::OpenStore::OpenPlatformSpecificStore("com.example.other", "id123456", "https://www.example.com/game");
  const auto calls = platform.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].kind, PlatformCallKind::OpenStorePage);
  EXPECT_EQ(calls[0].argument, "com.example.other");
  network::OpenStore::OpenPlatformSpecificStore("not valid", "", "");
  EXPECT_EQ(platform.Calls().size(), calls.size());
}

}  // namespace
