// A keyed hash for the game's code: HMAC-SHA256 written as 64 lower-case hex digits.
#pragma once
#include <string>
#include <string_view>

namespace core {

class QelvHmac {
 public:
  // The UTF-8 bytes of key and data; two hex digits per byte of the digest, in byte order.
  static std::string Hash(std::string_view key, std::string_view data);
};

}  // namespace core
