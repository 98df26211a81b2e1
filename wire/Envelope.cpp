/*
 * Turns a plain text into the JSON body that travels and back again. Sealing enciphers first and
 * then wraps the result as the data member; opening parses, finds that member and deciphers it,
 * stopping at the first step that fails. Outcomes come back as a kind rather than an exception, so
 * a caller can tell an absent text from a damaged one.
 */
#include "wire/Envelope.h"

#include <utility>

#include "wire/JsonValue.h"
#include "wire/StringCipher.h"

namespace wire {

namespace {

std::string Wrap(std::string data) {
  EncryptedData envelope;
  envelope.data = std::move(data);
  return ToJson(envelope);
}

}  // namespace

OpenedEnvelope OpenEnvelope(std::string_view body, std::string_view passPhrase) {
  auto fail = [](const char* why) { return OpenedEnvelope{OpenedEnvelope::Kind::Unreadable, {}, why}; };
  const OpenedEnvelope null{OpenedEnvelope::Kind::Null, {}, {}};
  auto doc = JsonValue::Parse(body);
  if (!doc) return fail("not JSON");
  if (doc->IsNull()) return null;
  if (doc->kind() != JsonValue::Kind::Object) return fail("not an envelope");
  const JsonValue* data = doc->Find("data");
  // A missing member and a null one count alike, but an empty string is still text and goes on to
  // be deciphered.
  if (!data || data->IsNull()) return null;
  if (data->kind() != JsonValue::Kind::String) return fail("the envelope's data is not text");
  auto plain = StringCipher::TryDecrypt(data->text(), passPhrase);
  if (!plain) return fail("the envelope's data does not decipher");
  return {OpenedEnvelope::Kind::Text, std::move(*plain), {}};
}

std::string SealEnvelope(std::string_view plain, std::string_view passPhrase) {
  return Wrap(StringCipher::Encrypt(plain, passPhrase));
}

std::optional<std::string> TrySealEnvelope(std::string_view plain, std::string_view passPhrase) {
  auto cipher = StringCipher::TryEncrypt(plain, passPhrase);
  if (!cipher) return std::nullopt;
  return Wrap(std::move(*cipher));
}

std::string PlainEnvelope(std::string_view text) { return Wrap(std::string(text)); }

}  // namespace wire
