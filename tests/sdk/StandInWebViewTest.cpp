// The web view stand-in: what it reads of a page, its callbacks and the run's live views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/webview/WebPage.h"
#include "sdk/webview/WebView.h"
#include "tests/support/TestEngine.h"

using sdk::ReadWebPage;
using sdk::WebLink;
using sdk::WebView;

namespace {

TEST(StandInWebPage, ReadsTheTitleAndTheLinksOfAnyText) {
  struct Case {
    std::string html;
    std::string title;
    std::vector<WebLink> links;
  };
  // Tag names match in any case, entities are decoded in titles and addresses, inner tags are
  // dropped and runs of whitespace become one space, so "<b>Two</b>  words" reads "Two words". An
  // unclosed title or link runs to the end of the text, but a start tag without its closing
  // bracket or with an empty address gives no link.
  const Case cases[] = {
      {"<html><head><title>Ad &amp; more</title></head><body><a href=\"https://a.example/\">One</a>"
       "<A HREF='market://details?id=org.x.y'><b>Two</b>  words</A></body></html>",
       "Ad & more",
       {{"https://a.example/", "One"}, {"market://details?id=org.x.y", "Two words"}}},
      {"<title>\n  Spaced\t title </title><a name=x>no href</a><a href=https://b.example/p>Bare</a>", "Spaced title",
       {{"https://b.example/p", "Bare"}}},
      {"<abbr>not a link</abbr><area href=\"https://c.example/\"><a href=\"https://d.example/?a=1&amp;b=2\">Q</a>", "",
       {{"https://d.example/?a=1&b=2", "Q"}}},
      {"<title>unclosed", "unclosed", {}},
      {"<a href=\"https://e.example/\">no end", "", {{"https://e.example/", "no end"}}},
      {"<a href=\"https://f.example/\"", "", {}},
      {"", "", {}},
      {"<<<>>><a <a href=>x</a>", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    sdk::WebPage page = ReadWebPage(c.html);
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.links, c.links);
  }
}

TEST(StandInWebPage, BoundsWhatItKeeps) {
  // The page must exceed both bounds for the equalities to hold; raising a bound past 1000 bytes
  // or 100 links needs a larger page here.
  std::string html = "<title>" + std::string(1000, 'x') + "</title>";
  for (int i = 0; i < 100; ++i) html += "<a href=\"https://a.example/" + std::to_string(i) + "\">" + std::to_string(i) + "</a>";
  sdk::WebPage page = ReadWebPage(html);
  EXPECT_EQ(page.title.size(), sdk::kMaxWebTextLength);
  EXPECT_EQ(page.links.size(), sdk::kMaxWebLinks);
}

// A text cut at the bound ends neither on a space nor inside a character, and keeps a whole
// character that ends right at the bound.
TEST(StandInWebPage, ATextCutAtTheBoundIsTrimmedAndWholeCharactersStay) {
  const std::size_t n = sdk::kMaxWebTextLength;
  struct Case {
    std::string text, title;
  };
  // The bound counts bytes. In the last row the x's and the space fill n-3 bytes, so the four-byte
  // character would end at n+1 and is dropped whole; the space is then last and is trimmed too,
  // leaving n-4.
  const Case cases[] = {
      {std::string(n - 1, 'x') + " yyy", std::string(n - 1, 'x')},         // the cut falls after a space
      {std::string(n - 1, 'x') + "  \t y", std::string(n - 1, 'x')},      // spaces folded, then cut
      {std::string(n - 2, 'x') + "\xC3\xA9z", std::string(n - 2, 'x') + "\xC3\xA9"},  // whole at the bound
      {std::string(n - 1, 'x') + "\xC3\xA9", std::string(n - 1, 'x')},   // cut inside: dropped
      {std::string(n - 2, 'x') + "\xE2\x82\xAC", std::string(n - 2, 'x')},  // three bytes, two fit
      {std::string(n - 3, 'x') + "\xE2\x82\xAC!", std::string(n - 3, 'x') + "\xE2\x82\xAC"},
      {std::string(n - 4, 'x') + " \xF0\x9F\x98\x80", std::string(n - 4, 'x')},  // four bytes, three fit
  };
  for (const auto& c : cases) {
    // The rows differ only near the bound, so the trace shows just the tail. Each text is longer
    // than n, which keeps the substring's start in range.
    SCOPED_TRACE(c.text.substr(n - 6));
    EXPECT_EQ(ReadWebPage("<title>" + c.text + "</title>").title, c.title);
  }
}

TEST(StandInWebView, AnswersTheUserAgentScriptAndLetsTheHostTakeOverANavigation) {
  engine::TestEngine engine;
  std::vector<std::string> events;
  WebView view;
  sdk::WebViewCallbacks callbacks;
  callbacks.onJS = [&](const std::string& m) { events.push_back("js " + m); };
  callbacks.onError = [&](const std::string& m) { events.push_back("error " + m); };
  callbacks.onLoaded = [&](const std::string& m) { events.push_back("loaded " + m); };
  callbacks.onStarted = [&](const std::string& m) {
    // Recorded before the nested load, which calls this same lambda again; the other way round,
    // the inner events would be listed first. The inner address does not match, so the nesting
    // stops there.
    events.push_back("started " + m);
    if (m == "https://elsewhere.example/") view.LoadURL("about:blank");
  };
  view.Init(callbacks);

  view.EvaluateJS("host.postMessage('ua=' + navigator.userAgent)");
  // Any event from this script would break the comparison below, since the expected list has no
  // entry for it.
  view.EvaluateJS("document.title");
  view.LoadURL("https://elsewhere.example/");
  view.LoadURL("file:///etc/passwd");
  const std::vector<std::string> expected = {
      "js ua=" + std::string(WebView::kUserAgent),
      "started https://elsewhere.example/",
      "started about:blank",
      "loaded about:blank",
      "started file:///etc/passwd",
      "error the address cannot be loaded here",
  };
  // Comparing the whole list also proves what did not happen: the address that was taken over
  // never reports itself as loaded.
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(view.Loading());  // the taken-over load never started
}

TEST(StandInWebView, TheRunListsItsLiveViewsAndKeepsMarginsAndVisibility) {
  engine::TestEngine engine;
  EXPECT_TRUE(WebView::LiveViews().empty());
  // Held by pointer so that the test can destroy it before the end and see the list become empty.
  auto first = std::make_unique<WebView>();
  {
    WebView second;
    // The views are listed in the order they were created.
    EXPECT_EQ(WebView::LiveViews(), (std::vector<WebView*>{first.get(), &second}));
  }
  EXPECT_EQ(WebView::LiveViews(), (std::vector<WebView*>{first.get()}));
  first->SetMargins(1, 2, 3, 4);
  first->SetVisibility(true);
  EXPECT_EQ(first->Margins(), (sdk::WebViewMargins{1, 2, 3, 4}));
  EXPECT_TRUE(first->Visible());
  first.reset();
  EXPECT_TRUE(WebView::LiveViews().empty());
}

}  // namespace
