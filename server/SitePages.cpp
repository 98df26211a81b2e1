/*
 * Builds small HTML pages from a lower-case path and an optional referral code. SitePageFor picks
 * the page and Page wraps its text in the common frame. The referral code is the only
 * caller-supplied text that reaches the HTML, and it passes through FirstCharacters and then
 * EscapeHtml first. Both of these step through the text with SequenceLength, so they agree on
 * where a character ends.
 */
#include "server/SitePages.h"

#include <array>
#include <string_view>

namespace server {

namespace {

struct Social {
  const char* path;
  const char* name;
};
// The paths must stay in lower case, as they are compared with lowerPath.
constexpr std::array<Social, 4> kSocial = {{{"site/social/facebook", "Facebook"},
                                            {"site/social/instagram", "Instagram"},
                                            {"site/social/telegram", "Telegram"},
                                            {"site/social/twitter", "Twitter"}}};

// The length of the UTF-8 sequence that starts at text[i], or 0 when none valid starts there.
size_t SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  // The lead byte's top bits give the length: 0xC3 shifted right by 5 is 0x6, so two bytes. A
  // continuation byte such as 0xA9 fits no case and gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) >> 6) != 0x2) return 0;
  return n;
}

// The first count characters; an invalid byte counts as one.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t i = 0;
  // Moves by whole sequences, so the cut never splits a character: a hundred two-byte letters with
  // count 64 give 128 bytes.
  for (size_t shown = 0; i < text.size() && shown < count; ++shown) {
    size_t n = SequenceLength(text, i);
    i += n ? n : 1;
  }
  return text.substr(0, i);
}

// Inserts title and body as they stand, so anything from outside must be escaped before it gets
// here.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head>\n<body><h1>" + title + "</h1>\n" + body + "\n</body></html>\n";
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    if (n == 0) {
      // U+FFFD in UTF-8. Only one byte is skipped, so a valid character right after the bad byte
      // is still kept.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // The first byte is enough to decide: the escaped characters are single ASCII bytes, and
    // longer sequences start at 0x80 or above and are copied whole.
    switch (text[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

std::optional<SitePage> SitePageFor(const std::string& lowerPath, const std::optional<std::string>& referralCode) {
  // The slash in the prefix keeps paths such as "sitemap" out.
  const bool inSite = lowerPath == "site" || lowerPath.rfind("site/", 0) == 0;
  const bool inWallet = lowerPath == "wallet" || lowerPath.rfind("wallet/", 0) == 0;
  if (!inSite && !inWallet) return std::nullopt;
  // Must come before the plain site page, which answers the same two paths.
  if ((lowerPath == "site" || lowerPath == "site/") && referralCode) {
    // Cut first, then escape: the other way round, the limit could fall inside an entity such as
    // "&amp;" and would count its letters.
    const std::string code = EscapeHtml(FirstCharacters(*referralCode, kReferralCodeShown));
    return SitePage{200, Page("Join Quosa Games", "<p>You were invited with the code <strong>" + code +
                                                      "</strong>. Install a game of the network, sign up and "
                                                      "enter the code to get 1000 extra points.</p>")};
  }
  if (lowerPath == "site" || lowerPath == "site/")
    return SitePage{200, Page("Quosa Games", "<p>Play the network's games, collect Game Points and cash them out.</p>"
                                             "<p><a href=\"/site/help-faq\">Help and questions</a></p>")};
  if (lowerPath == "site/help-faq")
    return SitePage{200, Page("Help and questions", "<p>How do I earn points? Watch the rewarded videos that the "
                                                    "level result screens offer, or complete surveys.</p>")};
  for (const Social& social : kSocial)
    if (lowerPath == social.path)
      return SitePage{200, Page(std::string("Quosa Games on ") + social.name,
                                "<p>News, events and giveaways of the network.</p>")};
  if (lowerPath == "wallet" || lowerPath == "wallet/")
    return SitePage{200, Page("Quosa Games wallet", "<p>Sign in to see your points and your cash-outs.</p>")};
  return SitePage{404, Page("Page not found", "<p>There is no such page.</p>")};
}

}  // namespace server
