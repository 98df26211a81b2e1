// The web-ad panel's page: a small plain HTML page, the same for everyone (no session, no
// envelope), with two outbound links: the network's site and this game's store page.
#pragma once
#include <string>

namespace server {

inline constexpr const char* kAdPagePath = "ads/";

// Whether a request path (relative, lower case) names the ad page ("ads" or "ads/").
bool IsAdPagePath(const std::string& path);
// baseAddress ends in "/"; storeId is a package name.
std::string AdPageHtml(const std::string& baseAddress, const std::string& storeId);

}  // namespace server
