// What the web view stand-in reads of a page: its title and its links, in page order. The
// reader takes any text: it never fails, bounds what it keeps, and decodes the common entities.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

struct WebLink {
  std::string href;
  std::string text;  // the link's words, tags dropped and spaces collapsed
  bool operator==(const WebLink&) const = default;
};

struct WebPage {
  std::string title;
  std::vector<WebLink> links;
};

inline constexpr std::size_t kMaxWebLinks = 32;
inline constexpr std::size_t kMaxWebTextLength = 200;  // bytes of a title or a link text

WebPage ReadWebPage(std::string_view html);

}  // namespace sdk
