// One call of the web API as the handlers see it: the route, the query, the deciphered body
// and the session cookies; and what a handler gives back besides its record.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct ApiRequest {
  std::string method;  // "GET" or "POST"
  std::string path;    // lower-case, without the leading "/"
  std::vector<std::pair<std::string, std::string>> query;
  std::string body;  // the deciphered envelope of a POST
  std::vector<std::string> sessionTokens;

  // The first value of that key, the key compared regardless of letter case.
  std::optional<std::string> Query(std::string_view key) const;
};

struct ApiReply {
  int status = 200;
  std::string json;  // the reply record; the envelope goes round it later
  std::string code;  // the refusal's code, empty on success
  std::optional<std::string> setCookie;
};

}  // namespace server
