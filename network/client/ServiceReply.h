// What one web request gave the package's clients, told apart by kind so that no reply text
// can pass for a failure or the other way round.
#pragma once
#include <ostream>
#include <string>

#include "engine/net/HttpTypes.h"

namespace network {

struct ServiceReply {
  enum class Kind {
    NetworkError,  // no readable answer from the transport (no connection, a time-out, TLS); the server may
                   // still have received and done the request, so nothing may be taken as not done
    Empty,         // an empty body, or one that could not be read or deciphered
    Null,          // an envelope without data, or with null data
    Text,          // the reply text (deciphered when asked)
  };
  Kind kind = Kind::Empty;
  std::string text;
  // With NetworkError, what the transport saw, for the log only: the transport may resend a
  // request on a fresh connection, so no kind proves that the server never saw the request.
  // Replies compare equal whatever it holds.
  engine::HttpTransportError transportError = engine::HttpTransportError::None;

  static ServiceReply NetworkError(engine::HttpTransportError error = engine::HttpTransportError::Other) {
    return {Kind::NetworkError, {}, error};
  }
  static ServiceReply Empty() { return {Kind::Empty, {}, {}}; }
  static ServiceReply Null() { return {Kind::Null, {}, {}}; }
  static ServiceReply Text(std::string text) { return {Kind::Text, std::move(text), {}}; }
  friend bool operator==(const ServiceReply& a, const ServiceReply& b) { return a.kind == b.kind && a.text == b.text; }
};

const char* ServiceReplyKindName(ServiceReply::Kind kind);

// For test failure messages: the kind and, for text, its length (never the text itself).
inline std::ostream& operator<<(std::ostream& out, const ServiceReply& reply) {
  out << ServiceReplyKindName(reply.kind);
  if (reply.kind == ServiceReply::Kind::NetworkError) out << " (" << engine::HttpTransportErrorName(reply.transportError) << ")";
  if (reply.kind == ServiceReply::Kind::Text) out << " of " << reply.text.size() << " bytes";
  return out;
}

}  // namespace network
