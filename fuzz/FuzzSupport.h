// What the fuzz targets share: the deployment's settings read once from config/network.json,
// so the client and the server decipher under the same pass phrase as in the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The pass phrase of the repository's deployment file; the process stops when it cannot be read
// (a fuzz run without it would only ever test the refusal of every envelope).
const std::string& DeploymentPassPhrase();

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Discards every log line from here on: the readers log each refusal, and printing them would
// only slow the run.
void SilenceLog();

// Splits the input at the first byte 0x00: the head picks what to do, the rest is the payload.
struct Split {
  std::string_view head, rest;
};
inline Split SplitAtNul(std::string_view text) {
  auto at = text.find('\0');
  if (at == std::string_view::npos) return {{}, text};
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace fuzz
