// What one HTTPS exchange asks for and what came back.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;   // https only
  std::string body;  // sent as is for a POST (an empty POST has an empty body)
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds timeout{10'000};  // the whole exchange, connection included
  std::filesystem::path caFile;               // empty: the client's default trust
};

// Why a request did not produce an HTTP reply. None means a reply arrived, whatever its status.
enum class HttpTransportError {
  None,
  InvalidRequest,   // refused before sending: not https, a header with a line break, no time-out
  CouldNotResolve,  // the host name did not resolve
  CouldNotConnect,  // refused or unreachable
  Timeout,          // the time-out passed first
  Tls,              // the handshake failed or the peer's certificate did not verify
  TooLarge,         // the reply exceeded the client's limit
  Other,
};

const char* HttpTransportErrorName(HttpTransportError error);

struct HttpResponse {
  HttpTransportError error = HttpTransportError::None;
  long status = 0;   // the HTTP status when error is None
  std::string body;  // the reply body when error is None
  std::string detail;  // the transport's own explanation of an error, without the address
  bool Answered() const { return error == HttpTransportError::None; }
};

}  // namespace engine
