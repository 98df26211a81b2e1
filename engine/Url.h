// Strict checks for what may leave the program as a link: absolute web addresses and store
// package names. Anything else (other schemes, relative paths, blanks, control characters,
// user names in the address) is refused before it reaches the browser.
#pragma once
#include <string_view>

namespace engine {

// An absolute http or https URL with a host, an optional port and only URL characters after it.
bool IsAbsoluteWebUrl(std::string_view url);

// An Android package name: at least two dot-separated segments of [A-Za-z][A-Za-z0-9_]*.
bool IsValidPackageName(std::string_view name);

}  // namespace engine
