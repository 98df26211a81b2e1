/*
 * Turns an endpoint and optional JSON into an HTTP request, and its response into a ServiceReply.
 * Get and Post build a Call through MakeCall and start it at once; GetCall and PostCall return it
 * for the caller to start later. Nothing is sent until Start runs the stored closure, which
 * assembles the request and gives the client a weak token of the service's lifetime. On the way
 * back ReadReply sorts the response, decryptData opens the envelope, and problems are logged
 * before the handler runs.
 */
#include "network/client/BaseHTTPService.h"

#include "engine/Log.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/StringCipher.h"

namespace network {

const char* ServiceReplyKindName(ServiceReply::Kind kind) {
  switch (kind) {
    case ServiceReply::Kind::NetworkError: return "network error";
    case ServiceReply::Kind::Empty: return "empty";
    case ServiceReply::Kind::Null: return "null";
    case ServiceReply::Kind::Text: return "text";
  }
  return "?";
}

namespace {

// The path alone: queries may hold tokens and must not reach the log.
std::string PathOf(std::string_view endpoint) { return std::string(endpoint.substr(0, endpoint.find('?'))); }

}  // namespace

void BaseHTTPService::Call::Start() {
  if (!start_) return;
  // The closure is moved out and the member cleared before it runs, so a second Start, even one
  // made from inside the first, finds nothing to send. The explicit nullptr matters: a moved-from
  // std::function has no specified content, and Started reads it.
  auto start = std::move(start_);
  start_ = nullptr;
  start();
}

BaseHTTPService::BaseHTTPService(engine::HttpClient& client) : client_(client) {}

void BaseHTTPService::Get(std::string endpoint, ResultHandler resultHandler, bool shouldDecrypt) {
  GetCall(std::move(endpoint), shouldDecrypt, std::move(resultHandler)).Start();
}

void BaseHTTPService::Post(std::string endpoint, wire::Text jsonData, ResultHandler resultHandler, bool useEncryption,
                           bool shouldDecrypt) {
  // No data and a failed encipherment both come back as nullopt; this flag lets MakeCall tell them
  // apart and keep the failed one from being sent.
  bool failed = false;
  auto body = MakeBody(jsonData, useEncryption, &failed);
  MakeCall(engine::HttpMethod::Post, std::move(endpoint), std::move(body), failed, shouldDecrypt,
           std::move(resultHandler))
      .Start();
}

BaseHTTPService::Call BaseHTTPService::GetCall(std::string endpoint, bool shouldDecrypt, ResultHandler resultHandler) {
  return MakeCall(engine::HttpMethod::Get, std::move(endpoint), std::nullopt, false, shouldDecrypt,
                  std::move(resultHandler));
}

BaseHTTPService::Call BaseHTTPService::PostCall(std::string endpoint, wire::Text jsonData, bool shouldDecrypt,
                                                ResultHandler resultHandler) {
  return MakeCall(engine::HttpMethod::Post, std::move(endpoint), std::move(jsonData), false, shouldDecrypt,
                  std::move(resultHandler));
}

BaseHTTPService::Call BaseHTTPService::MakeCall(engine::HttpMethod method, std::string endpoint,
                                                std::optional<std::string> body, bool bodyFailed, bool shouldDecrypt,
                                                ResultHandler resultHandler) {
  Call call;
  std::weak_ptr<void> owner = lifetime_.Watch();
  // The closure holds the client pointer and the weak owner instead of this, so a Call kept past
  // the service's end touches none of its members and returns without calling the handler.
  engine::HttpClient* client = &client_;
  call.start_ = [=, endpoint = std::move(endpoint), body = std::move(body),
                 handler = std::move(resultHandler)]() mutable {
    if (owner.expired()) return;
    engine::HttpRequest request;
    request.method = method;
    request.timeout = std::chrono::seconds(QuosaGamesConstants::REQUEST_TIMEOUT());
    request.caFile = QuosaGamesConstants::CA_FILE();
    // An unsendable body still ends in the handler, as a network error, in a later frame:
    // the client refuses a request without an address.
    if (!bodyFailed) request.url = QuosaGamesConstants::SERVER_URL_BASE() + endpoint;
    if (method == engine::HttpMethod::Post) {
      request.body = body.value_or(std::string());
      request.headers = {{"Content-Type", "application/json"}};
    }
    // An endpoint without a question mark is kept whole, since find gives npos;
    // api/auth/login?provider=x is logged as api/auth/login.
    std::string path = PathOf(endpoint);
    client->Send(std::move(request), owner,
                 [handler = std::move(handler), shouldDecrypt, path](const engine::HttpResponse& response) {
                   std::string problem;
                   ServiceReply reply = ReadReply(response, shouldDecrypt, &problem);
                   if (!problem.empty()) engine::Log::Warning("reply of " + path + ": " + problem);
                   if (handler) handler(reply);
                 });
  };
  return call;
}

std::string BaseHTTPService::EscapeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // Unsigned matters: a plain char may be negative for bytes above 127, and the shift would then
  // index outside kHex. Escaping goes byte by byte, so '@' (0x40) becomes %40 and a two-byte UTF-8
  // character such as C3 A9 becomes %C3%A9.
  for (unsigned char c : value) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::optional<std::string> BaseHTTPService::MakeBody(const wire::Text& jsonData, bool useEncryption, bool* failed) {
  if (failed) *failed = false;
  if (!jsonData || jsonData->empty()) return std::nullopt;
  if (!useEncryption) return wire::PlainEnvelope(*jsonData);
  auto body = wire::TrySealEnvelope(*jsonData, StringCipher::passPhrase());
  if (!body) {
    engine::Log::Error("a request body could not be enciphered");
    if (failed) *failed = true;
  }
  return body;
}

ServiceReply BaseHTTPService::decryptData(std::string_view dataResponse, std::string* problem) {
  wire::OpenedEnvelope opened = wire::OpenEnvelope(dataResponse, StringCipher::passPhrase());
  switch (opened.kind) {
    case wire::OpenedEnvelope::Kind::Null: return ServiceReply::Null();
    case wire::OpenedEnvelope::Kind::Text: return ServiceReply::Text(std::move(opened.text));
    case wire::OpenedEnvelope::Kind::Unreadable: break;
  }
  // Only an unreadable envelope gets here. The handler sees the same Empty as for a missing body;
  // the reason survives only in problem, which MakeCall logs.
  if (problem) *problem = opened.problem;
  return ServiceReply::Empty();
}

ServiceReply BaseHTTPService::ReadReply(const engine::HttpResponse& response, bool shouldDecrypt, std::string* problem) {
  if (!response.Answered()) {
    if (problem) *problem = std::string(engine::HttpTransportErrorName(response.error)) + ": " + response.detail;
    return ServiceReply::NetworkError(response.error);
  }
  // The HTTP status is not looked at, so the body of an error status is read like any other. An
  // empty body leaves problem unset and causes no warning.
  if (response.body.empty()) return ServiceReply::Empty();
  if (!shouldDecrypt) return ServiceReply::Text(response.body);
  return decryptData(response.body, problem);
}

}  // namespace network
