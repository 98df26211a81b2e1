/*
 * Chains byte views, digest and hex writing in one expression, keeping no state.
 */
#include "core/QelvHmac.h"

#include "engine/crypto/Kdf.h"

namespace core {

std::string QelvHmac::Hash(std::string_view key, std::string_view data) {
  return engine::ToHex(engine::HmacSha256(engine::AsBytes(key), engine::AsBytes(data)));
}

}  // namespace core
