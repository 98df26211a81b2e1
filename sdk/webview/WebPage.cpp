/*
 * Picks the title and links out of HTML by searching the text, without building a document tree.
 * ReadWebPage finds the title first, then walks the anchors from the start again; HrefOf takes the
 * address from a tag and PlainText turns the markup between tags into words. Tag and attribute
 * names are matched in either letter case, and unclosed elements run to the end of the text.
 */
#include "sdk/webview/WebPage.h"

#include <algorithm>
#include <cctype>

namespace sdk {

namespace {

constexpr std::size_t kMaxHrefLength = 2048;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The first place at or after from where needle starts, ignoring letter case; npos when none.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  // An empty needle counts as not found. A start beyond the last possible match also gives npos,
  // as the loop then never runs.
  if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t j = 0; j < needle.size() && same; ++j) same = Lower(text[i + j]) == Lower(needle[j]);
    if (same) return i;
  }
  return std::string_view::npos;
}

// An opening tag of this name at i: "<name" followed by a space, "/" or ">".
bool IsTagAt(std::string_view text, std::size_t i, std::string_view name) {
  // The character after the name decides, so "<a" does not accept "<abbr>". The index must lie
  // within the text, which holds for callers passing the position of a match.
  if (FindNoCase(text.substr(i, name.size() + 1), std::string("<").append(name), 0) != 0) return false;
  std::size_t after = i + 1 + name.size();
  return after < text.size() && (IsSpace(text[after]) || text[after] == '>' || text[after] == '/');
}

// One pass from left to right, and decoded output is not read again: "&amp;lt;" gives "&lt;", not
// "<". An ampersand that starts no listed entity is copied as it stands.
std::string DecodeEntities(std::string_view in) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}, {"&nbsp;", ' '}};
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    bool matched = false;
    if (in[i] == '&') {
      for (const auto& [name, c] : kEntities) {
        if (FindNoCase(in.substr(i, name.size()), name, 0) == 0) {
          out += c;
          i += name.size();
          matched = true;
          break;
        }
      }
    }
    if (!matched) out += in[i++];
  }
  return out;
}

// Tags dropped, entities decoded, runs of white space made one space, trimmed and bounded.
std::string PlainText(std::string_view in) {
  std::string stripped;
  bool inTag = false;
  for (char c : in) {
    if (c == '<') inTag = true;
    else if (c == '>' && inTag) inTag = false;
    else if (!inTag) stripped += c;
  }
  // Tags go before entities are decoded, so "&lt;b&gt;" survives as the visible text "<b>" and is
  // not dropped as a tag.
  std::string decoded = DecodeEntities(stripped), out;
  for (char c : decoded) {
    if (IsSpace(c) || static_cast<unsigned char>(c) < 0x20) {
      // Nothing is written while out is empty, which trims the front; control characters count as
      // spaces here.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (out.size() > kMaxWebTextLength) {
    // Cut at the bound, but never inside a UTF-8 sequence: a last sequence the cut left short
    // goes whole, a complete one stays.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(out[i]); };
    // lead ends one past the last byte that is not a continuation, looking back over three at
    // most. With the bound at 200 and a three-byte character starting at 198, lead stops at 199;
    // two of its three bytes fit, so keep becomes 198.
    std::size_t lead = kMaxWebTextLength;
    while (lead > 0 && (byte(lead - 1) & 0xC0) == 0x80 && kMaxWebTextLength - lead < 3) --lead;
    std::size_t keep = kMaxWebTextLength;
    if (lead > 0 && byte(lead - 1) >= 0xC0) {
      const unsigned char c = byte(lead - 1);
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (kMaxWebTextLength - (lead - 1) < length) keep = lead - 1;
    }
    out.resize(keep);
  }
  // Trimmed after the cut, which may end on a space.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The value of the href attribute inside one tag's text ("a href=... ..."), or nothing.
std::string HrefOf(std::string_view tag) {
  for (std::size_t at = FindNoCase(tag, "href", 0); at != std::string_view::npos; at = FindNoCase(tag, "href", at + 4)) {
    // The name must start the tag text or follow white space, so "data-href" is passed over and
    // the search goes on.
    if (at > 0 && !IsSpace(tag[at - 1])) continue;
    std::size_t i = at + 4;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size()) return {};
    std::size_t end;
    // A quoted value ends at the same kind of quote, so the other kind may occur inside it;
    // without a closing quote it runs to the end of the tag.
    if (tag[i] == '"' || tag[i] == '\'') {
      char quote = tag[i++];
      end = tag.find(quote, i);
      if (end == std::string_view::npos) end = tag.size();
    } else {
      end = i;
      while (end < tag.size() && !IsSpace(tag[end]) && tag[end] != '>') ++end;
    }
    std::string value = DecodeEntities(tag.substr(i, end - i));
    std::string trimmed;
    // White space and control characters are removed throughout the value, not just at its ends.
    for (char c : value)
      if (!IsSpace(c) && static_cast<unsigned char>(c) >= 0x20) trimmed += c;
    // An address over the limit is dropped whole, since a shortened one would lead elsewhere. The
    // empty result makes ReadWebPage skip the link.
    if (trimmed.size() > kMaxHrefLength) return {};
    return trimmed;
  }
  return {};
}

}  // namespace

WebPage ReadWebPage(std::string_view html) {
  WebPage page;
  std::size_t title = std::string_view::npos;
  for (std::size_t i = FindNoCase(html, "<title", 0); i != std::string_view::npos; i = FindNoCase(html, "<title", i + 1)) {
    if (IsTagAt(html, i, "title")) {
      title = i;
      break;
    }
  }
  if (title != std::string_view::npos) {
    std::size_t open = html.find('>', title);
    if (open != std::string_view::npos) {
      std::size_t close = FindNoCase(html, "</title", open);
      page.title = PlainText(html.substr(open + 1, (close == std::string_view::npos ? html.size() : close) - open - 1));
    }
  }
  std::size_t i = 0;
  // The limit counts links kept, so anchors without a usable address use up none of it.
  while (page.links.size() < kMaxWebLinks) {
    i = FindNoCase(html, "<a", i);
    if (i == std::string_view::npos) break;
    if (!IsTagAt(html, i, "a")) {
      i += 2;
      continue;
    }
    std::size_t tagEnd = html.find('>', i);
    if (tagEnd == std::string_view::npos) break;
    // For <a href="/x">Go</a> at 0, tagEnd is 12 and HrefOf gets ' href="/x"'. The text runs from
    // 13 to 15, and the search resumes at 15, on the closing tag.
    std::string href = HrefOf(html.substr(i + 2, tagEnd - i - 2));
    std::size_t close = FindNoCase(html, "</a", tagEnd);
    std::size_t textEnd = close == std::string_view::npos ? html.size() : close;
    if (!href.empty()) page.links.push_back({href, PlainText(html.substr(tagEnd + 1, textEnd - tagEnd - 1))});
    i = std::max(textEnd, tagEnd + 1);
  }
  return page;
}

}  // namespace sdk
