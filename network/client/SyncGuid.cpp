/*
 * Formats 16 secure random bytes as GUID text; without them the caller has to do without an
 * identifier.
 */
#include "network/client/SyncGuid.h"

#include "engine/Log.h"
#include "engine/crypto/SecureRandom.h"

namespace network {

std::optional<std::string> NewSyncGuid() {
  auto bytes = engine::SecureRandomBytes(16);
  if (!bytes || bytes->size() != 16) {
    engine::Log::Error("no secure random bytes for a sync identifier");
    return std::nullopt;
  }
  auto& b = *bytes;
  // Only the marker bits change: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < 16; ++i) {
    // Gives the 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 15]);
  }
  return out;
}

}  // namespace network
