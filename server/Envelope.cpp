/*
 * Passes text through the wire envelope functions under the stored pass phrase, giving nothing for
 * any opened kind other than Text.
 */
#include "server/Envelope.h"

#include "wire/Envelope.h"

namespace server {

std::optional<std::string> Envelope::Open(std::string_view body) const {
  wire::OpenedEnvelope opened = wire::OpenEnvelope(body, passPhrase_);
  if (opened.kind != wire::OpenedEnvelope::Kind::Text) return std::nullopt;
  return std::move(opened.text);
}

std::string Envelope::Seal(std::string_view plain) const { return wire::SealEnvelope(plain, passPhrase_); }

}  // namespace server
