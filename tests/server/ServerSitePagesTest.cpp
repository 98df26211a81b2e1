// The network's plain pages beside the web API, read over the client's HTTPS with the
// server's own CA: the site, help, social, wallet and referral pages answer in UTF-8 HTML,
// without a session; the referral code is shown escaped and cut.
#include <gtest/gtest.h>

#include <httplib.h>

#include <optional>
#include <string>

#include "engine/net/HttpClient.h"
#include "server/SitePages.h"
#include "tests/support/ServerTestSupport.h"

namespace {

// Fetches the site, wallet and referral pages from a live test server and checks status, text and
// headers. Each fixture test gets its own server and client, and Get turns the callback-driven
// client into a blocking call by polling it until the reply lands. One test uses httplib directly
// instead, to look at the response headers. The last test starts no server: it calls the page
// builder and the escaper as plain functions.
class ServerSitePagesTest : public ::testing::Test {
 protected:
  // Waits up to 20 s of real time, not of the world's clock. On a timeout it records a failure
  // without stopping the test and returns a default response, so callers assert Answered() before
  // they trust the body.
  engine::HttpResponse Get(const std::string& pathAndQuery) {
    engine::HttpRequest request;
    request.url = world_.Server().BaseAddress() + pathAndQuery;
    request.caFile = world_.Server().CaFile();
    std::optional<engine::HttpResponse> reply;
    auto owner = std::make_shared<int>(0);
    http_.Send(request, owner, [&](const engine::HttpResponse& r) { reply = r; });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reply && std::chrono::steady_clock::now() < until) http_.Poll(std::chrono::milliseconds(20));
    if (!reply) ADD_FAILURE() << "no reply for " << pathAndQuery;
    return reply.value_or(engine::HttpResponse{});
  }

  // Declared before the client, so the client is destroyed first and never outlives the server it
  // talks to.
  servertest::TestWorld world_;
  engine::HttpClient http_;
};

TEST_F(ServerSitePagesTest, TheLinkTargetsAnswerWithPlainPages) {
  struct Case {
    const char* path;
    long status;
    const char* shows;
  };
  const Case cases[] = {
      {"site/", 200, "<h1>Quosa Games</h1>"},
      {"site", 200, "<h1>Quosa Games</h1>"},
      {"site/help-faq", 200, "<h1>Help and questions</h1>"},
      {"site/social/facebook", 200, "Quosa Games on Facebook"},
      {"site/social/instagram", 200, "Quosa Games on Instagram"},
      {"site/social/telegram", 200, "Quosa Games on Telegram"},
      {"site/social/twitter", 200, "Quosa Games on Twitter"},
      {"wallet/", 200, "<h1>Quosa Games wallet</h1>"},
      {"site/social/myspace", 404, "Page not found"},
      {"wallet/elsewhere", 404, "Page not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    engine::HttpResponse reply = Get(c.path);
    ASSERT_TRUE(reply.Answered()) << reply.detail;
    EXPECT_EQ(reply.status, c.status);
    EXPECT_NE(reply.body.find(c.shows), std::string::npos) << reply.body;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // 404 rows go through it too: a missing page is still a full HTML page.
    EXPECT_EQ(reply.body.rfind("<!DOCTYPE html>", 0), 0u);
  }
}

TEST_F(ServerSitePagesTest, TheReferralLandingShowsTheCodeEscapedAndCut) {
  engine::HttpResponse plain = Get("site?ref=vorlakin_sam");
  ASSERT_TRUE(plain.Answered());
  EXPECT_EQ(plain.status, 200);
  EXPECT_NE(plain.body.find("<strong>vorlakin_sam</strong>"), std::string::npos) << plain.body;

  // %3Cscript%3E... : the markup arrives as text.
  engine::HttpResponse hostile = Get("site?ref=%3Cscript%3Ealert(%22x%22)%26%27%3C%2Fscript%3E");
  ASSERT_TRUE(hostile.Answered());
  EXPECT_EQ(hostile.body.find("<script>"), std::string::npos);
  EXPECT_NE(hostile.body.find("&lt;script&gt;alert(&quot;x&quot;)&amp;&#39;&lt;/script&gt;"), std::string::npos)
      << hostile.body;

  const std::string longCode(100, 'a');
  engine::HttpResponse cut = Get("site?ref=" + longCode);
  // The closing tag right after the 64th letter is what proves the cut; a longer run would not
  // match.
  EXPECT_NE(cut.body.find("<strong>" + std::string(64, 'a') + "</strong>"), std::string::npos) << cut.body;
}

TEST_F(ServerSitePagesTest, ThePagesAreUtf8HtmlWithoutASession) {
  httplib::SSLClient client("127.0.0.1", world_.Server().Port());
  client.set_ca_cert_path(world_.Server().CaFile().string());
  client.enable_server_certificate_verification(true);
  for (const char* path : {"/site/", "/site?ref=sam", "/wallet/", "/site/help-faq"}) {
    SCOPED_TRACE(path);
    auto result = client.Get(path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_FALSE(result->has_header("Set-Cookie"));
    EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");
  }
}

TEST(SitePages, CodesAreCutByCharactersAndInvalidBytesShowAsReplacements) {
  // 70 two-byte characters: 64 of them are shown, whole.
  std::string cyrillic;
  // Each character is two bytes, so a cut counted in bytes would stop after 32 of them rather than
  // 64.
  for (int i = 0; i < 70; ++i) cyrillic += "\xD0\xB6";
  auto page = server::SitePageFor("site", cyrillic);
  ASSERT_TRUE(page);
  std::string shown;
  for (int i = 0; i < 64; ++i) shown += "\xD0\xB6";
  EXPECT_NE(page->html.find("<strong>" + shown + "</strong>"), std::string::npos);
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xFF escape. The three expected bytes are U+FFFD in UTF-8.
  EXPECT_EQ(server::EscapeHtml("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_FALSE(server::SitePageFor("api/user/setusername", std::nullopt));
}

}  // namespace
