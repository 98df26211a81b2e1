// The network's plain web pages, served beside the web API for the links the package opens:
// the site ("site/"), its help page ("site/help-faq"), the social pages ("site/social/NAME"),
// the wallet ("wallet/") and the referral landing ("site?ref=CODE", the code shown escaped and
// cut at 64 characters). Plain HTML in UTF-8, no session, nothing enciphered.
#pragma once
#include <optional>
#include <string>

namespace server {

struct SitePage {
  int status = 200;
  std::string html;
};

inline constexpr const char* kSitePageContentType = "text/html; charset=utf-8";
inline constexpr size_t kReferralCodeShown = 64;  // characters

// lowerPath: the request's path without its leading slash, in lower case. Nothing for a path
// outside the site and the wallet; an unknown page inside them is a plain 404 page.
std::optional<SitePage> SitePageFor(const std::string& lowerPath, const std::optional<std::string>& referralCode);

// &, <, >, " and ' as entities; bytes that are not UTF-8 as U+FFFD.
std::string EscapeHtml(const std::string& text);

}  // namespace server
