/*
 * Makes a run's token and decides whether a request may go on. CheckControlRequest tests the Host,
 * then the token, then the content type, and returns the first refusal it meets; an empty result
 * means go on. Nothing is kept here, so the caller holds the token and passes it in each time.
 */
#include "server/ControlGuard.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include "engine/crypto/SecureRandom.h"

namespace server {

std::optional<std::string> NewControlToken() {
  auto bytes = engine::SecureRandomBytes(32);
  if (!bytes) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (auto b : *bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  return token;
}

bool IsLoopbackHost(const std::string& host) {
  std::string name = host;
  // The last colon splits off the port: "localhost:8080" gives "localhost", while "localhost:"
  // fails on its empty port and "[::1]" on the "]" in "1]".
  if (auto colon = host.rfind(':'); colon != std::string::npos) {
    std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    name = host.substr(0, colon);
  }
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name == "127.0.0.1" || name == "localhost";
}

namespace {

bool SameToken(const std::string& given, const std::string& token) {
  // An empty token matches nothing. The sizes must agree first, because CRYPTO_memcmp reads
  // token.size() bytes from both sides.
  return !token.empty() && given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

bool IsJson(const std::string& contentType) {
  std::string type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  for (char& c : type)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return type == "application/json";
}

}  // namespace

std::optional<ControlRefusal> CheckControlRequest(const httplib::Request& request, const std::string& token) {
  if (request.get_header_value_count("Host") != 1 || !IsLoopbackHost(request.get_header_value("Host")))
    return ControlRefusal{403, "the Host must be 127.0.0.1 or localhost"};
  // Exactly one header is required, since with duplicates only one of the values would be
  // compared.
  if (request.get_header_value_count(kControlTokenHeader) != 1 ||
      !SameToken(request.get_header_value(kControlTokenHeader), token))
    return ControlRefusal{401, "the X-Control-Token header does not hold this run's token"};
  if (request.method != "GET" && !IsJson(request.get_header_value("Content-Type")))
    return ControlRefusal{415, "the body must be sent as application/json"};
  return std::nullopt;
}

}  // namespace server
