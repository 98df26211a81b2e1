// Standard Base64 (RFC 4648 alphabet, "=" fill, one line).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace engine {

std::string Base64Encode(ByteView bytes);
// Strict: only the canonical encoding of some byte string is accepted (no white space, no
// missing or extra fill, no stray bits in the last character). Anything else gives nothing.
std::optional<Bytes> Base64Decode(std::string_view text);

}  // namespace engine
