// Who may use the test-control API. It listens on loopback only, but any web page the
// developer opens could still send it requests, so each one must carry the run's token in
// X-Control-Token, name 127.0.0.1 or localhost as its Host (a page's own host name is
// refused, which also stops DNS rebinding), and send JSON: a page cannot send that
// content type, or that header, across origins without a preflight the API never answers.
#pragma once
#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace server {

struct ControlRefusal {
  int status;
  std::string message;
};

inline constexpr const char* kControlTokenHeader = "X-Control-Token";

// A fresh token for a run: 32 random bytes as hex. Nothing when the secure source fails.
std::optional<std::string> NewControlToken();

// Whether a Host header names the loopback address or localhost, with or without a port.
bool IsLoopbackHost(const std::string& host);

// Nothing when the request may go on.
std::optional<ControlRefusal> CheckControlRequest(const httplib::Request& request, const std::string& token);

}  // namespace server
