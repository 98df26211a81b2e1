/*
 * Finds a request's handler by its exact (method, path) pair and runs it, or answers with a bare
 * refusal record. Paths are stored lowered but looked up as given, so a caller must pass the path
 * through Lower before Dispatch or HasPath.
 */
#include "server/Router.h"

#include "wire/JsonValue.h"

namespace server {

namespace {

struct BareReply {
  bool Succeeded = false;
  wire::Text ErrorMessage;
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("ErrorMessage", self.ErrorMessage);
  }
};

}  // namespace

std::optional<std::string> ApiRequest::Query(std::string_view key) const {
  for (const auto& [k, v] : query)
    if (wire::EqualsIgnoreAsciiCase(k, key)) return v;
  return std::nullopt;
}

// Only A to Z change, whatever the locale, so the bytes of UTF-8 text pass through as they are.
std::string Router::Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

ApiReply Router::Bare(const std::string& code) {
  ApiReply reply;
  reply.code = code;
  reply.status = codes::HttpStatusFor(code);
  reply.json = wire::ToJson(BareReply{false, code});
  return reply;
}

bool Router::HasPath(const std::string& lowerPath) const {
  // Keys sort by method first, so a path alone cannot be looked up and the routes are scanned.
  for (const auto& [key, _] : routes_)
    if (key.second == lowerPath) return true;
  return false;
}

std::vector<std::pair<std::string, std::string>> Router::Routes() const {
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& [key, _] : routes_) all.push_back(key);
  return all;
}

ApiReply Router::Dispatch(const ApiRequest& request) const {
  auto it = routes_.find({request.method, request.path});
  if (it == routes_.end()) return Bare(HasPath(request.path) ? codes::METHOD_NOT_ALLOWED : codes::NOT_FOUND);
  ApiReply reply;
  it->second(request, reply);
  return reply;
}

}  // namespace server
