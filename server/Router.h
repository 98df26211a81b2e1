// The web API's routes, matched regardless of letter case. A handler returns its reply record
// or throws Refusal; the router turns either into the record's JSON, the code and the status.
// Unexpected failures become INTERNAL_ERROR and are logged by route, never with the request.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "server/ApiRequest.h"
#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Refusal.h"
#include "server/ReplyJson.h"

namespace server {

class Router {
 public:
  template <typename R>
  using Handler = std::function<R(const ApiRequest&, ApiReply&)>;

  // path relative to the base address, in any letter case.
  template <typename R>
  void Add(const std::string& method, const std::string& path, Handler<R> handler) {
    routes_[{method, Lower(path)}] = [handler = std::move(handler)](const ApiRequest& request, ApiReply& reply) {
      try {
        R record = handler(request, reply);
        reply.json = ReplyJson(record, reply.code);
      } catch (const Refusal& refusal) {
        reply.code = refusal.Code();
        reply.json = RefusalJson<R>(reply.code);
      } catch (const DatabaseError& e) {
        engine::Log::Error("server: " + request.method + " /" + request.path + ": " + e.what());
        reply.code = codes::INTERNAL_ERROR;
        reply.json = RefusalJson<R>(reply.code);
      } catch (const std::exception&) {
        engine::Log::Error("server: " + request.method + " /" + request.path + ": unexpected failure");
        reply.code = codes::INTERNAL_ERROR;
        reply.json = RefusalJson<R>(reply.code);
      }
      reply.status = codes::HttpStatusFor(reply.code);
    };
  }

  // NOT_FOUND for an unknown path, METHOD_NOT_ALLOWED for a known path asked with another
  // method.
  ApiReply Dispatch(const ApiRequest& request) const;
  bool HasPath(const std::string& lowerPath) const;
  // Every (method, path) with a route, in order.
  std::vector<std::pair<std::string, std::string>> Routes() const;

  static std::string Lower(std::string text);
  // A bare {"Succeeded": false, "ErrorMessage": code} reply, for failures before any route.
  static ApiReply Bare(const std::string& code);

 private:
  std::map<std::pair<std::string, std::string>, std::function<void(const ApiRequest&, ApiReply&)>> routes_;
};

}  // namespace server
