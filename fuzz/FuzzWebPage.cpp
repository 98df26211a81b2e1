// The web view stand-in's reader of a page (the ad page and whatever a link leads to).
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/webview/WebPage.h"

namespace {

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A shown text: bounded, no control characters, single spaces, none at either end.
void CheckText(std::string_view text, bool inputUtf8) {
  if (text.size() > sdk::kMaxWebTextLength) __builtin_trap();
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) __builtin_trap();
  if (text.find("  ") != std::string_view::npos) __builtin_trap();
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
  if (inputUtf8 && !ValidUtf8(text)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto html = fuzz::AsText(data, size);
  const bool utf8 = ValidUtf8(html);
  const sdk::WebPage page = sdk::ReadWebPage(html);
  CheckText(page.title, utf8);
  if (page.links.size() > sdk::kMaxWebLinks) __builtin_trap();
  for (const auto& link : page.links) {
    if (link.href.empty() || link.href.size() > 2048) __builtin_trap();
    for (char c : link.href)
      if (c == ' ' || static_cast<unsigned char>(c) < 0x20) __builtin_trap();
    if (utf8 && !ValidUtf8(link.href)) __builtin_trap();
    CheckText(link.text, utf8);
  }
  // The same text reads the same page.
  const sdk::WebPage again = sdk::ReadWebPage(html);
  if (again.title != page.title || again.links != page.links) __builtin_trap();
  return 0;
}
