/*
 * Checks strings by scanning them once, without building a parsed URL. A web address is cut into
 * scheme, authority and tail, and the first piece refused ends the work. Host names and package
 * names share one walk over dot-separated segments, each bringing its own rule for a segment.
 */
#include "engine/Url.h"

#include <cctype>
#include <string>

namespace engine {

namespace {

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only s is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Calls check on every dot-separated segment, empty ones included; counts them.
template <typename Check>
bool EverySegment(std::string_view s, Check check, int& count) {
  count = 0;
  // "a..b" gives "a", "" and "b", and an empty string gives one empty segment, so check decides
  // whether blanks pass.
  for (size_t start = 0;;) {
    size_t dot = s.find('.', start);
    std::string_view seg = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!check(seg)) return false;
    ++count;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  int labels = 0;
  // A trailing dot, as in "example.com.", leaves an empty last label and is refused.
  return EverySegment(host, [](std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '_') return false;
    return true;
  }, labels);
}

bool IsBracketedIpv6(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  std::string_view inner = host.substr(1, host.size() - 2);
  // Without a colon it cannot be IPv6: "[1234]" stops here.
  if (inner.find(':') == std::string_view::npos) return false;
  for (char c : inner)
    if (!IsHex(c) && c != ':' && c != '.') return false;
  return true;
}

bool IsPort(std::string_view port) {
  // Five digits keep value at 99999 or less, so it cannot overflow before the range test.
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool IsAuthority(std::string_view authority) {
  if (authority.find('@') != std::string_view::npos) return false;  // user names disguise the host
  std::string_view host = authority, port;
  size_t colon = authority.rfind(':');
  // A ']' after the last colon means the colon belongs to the address: "[::1]" has no port, while
  // "[::1]:80" splits into "[::1]" and "80".
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (!IsPort(port)) return false;
  }
  return host.front() == '[' ? IsBracketedIpv6(host) : IsHostName(host);
}

// Path, query and fragment: unreserved, sub-delims, ":@/?" and well-formed percent escapes.
bool IsUrlTail(std::string_view tail) {
  static const std::string kAllowed = "-._~!$&'()*+,;=:@/?";
  bool inFragment = false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (IsAlpha(c) || IsDigit(c) || kAllowed.find(c) != std::string::npos) continue;
    // The first '#' opens the fragment; a second one is refused.
    if (c == '#' && !inFragment) {
      inFragment = true;
      continue;
    }
    // Both digits must lie inside the string, so a tail ending in "%4" is refused. Skipping two
    // here and one in the loop passes the whole escape.
    if (c == '%' && i + 2 < tail.size() && IsHex(tail[i + 1]) && IsHex(tail[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

bool IsAbsoluteWebUrl(std::string_view url) {
  if (url.size() > 8192) return false;
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) rest = url.substr(8);
  else if (StartsWithNoCase(url, "http://")) rest = url.substr(7);
  else return false;
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.empty() || !IsAuthority(authority)) return false;
  return end == std::string_view::npos || IsUrlTail(rest.substr(end));
}

bool IsValidPackageName(std::string_view name) {
  if (name.size() > 255) return false;
  int segments = 0;
  bool ok = EverySegment(name, [](std::string_view seg) {
    if (seg.empty() || !IsAlpha(seg.front())) return false;
    for (char c : seg)
      if (!IsAlpha(c) && !IsDigit(c) && c != '_') return false;
    return true;
  }, segments);
  return ok && segments >= 2;
}

}  // namespace engine
