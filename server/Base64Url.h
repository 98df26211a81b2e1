// URL-safe Base64 without fill ("-" and "_" in place of "+" and "/"), for tokens and cookies.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace server {

std::string Base64UrlEncode(engine::ByteView bytes);
// Strict: only the canonical unfilled form of some byte string is accepted.
std::optional<engine::Bytes> Base64UrlDecode(std::string_view text);

}  // namespace server
