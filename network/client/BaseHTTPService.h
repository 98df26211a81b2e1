// Base of the web API clients: one GET or POST per call to the server in force, POST bodies
// wrapped in the {"data": enciphered text} envelope, and the reply handed to a single-use
// handler after deciphering, in the frame the request finishes (through the process's HTTP
// client, which the frame loop polls). A reply that cannot be read comes as Empty, never as an
// exception, and the handler runs exactly once unless the service is destroyed or stopped
// first. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/HttpClient.h"
#include "engine/net/LifetimeGuard.h"
#include "network/client/ServiceReply.h"
#include "wire/Envelope.h"
#include "wire/JsonRecord.h"

namespace network {

class BaseHTTPService {
 public:
  using ResultHandler = std::function<void(const ServiceReply&)>;

  // The request envelope, both ways.
  using EncryptedData = wire::EncryptedData;

  // A request made but not yet sent.
  class Call {
   public:
    Call() = default;
    void Start();  // sends it once; nothing when already started or its service is gone
    bool Started() const { return !start_; }

   private:
    friend class BaseHTTPService;
    std::function<void()> start_;
  };

  // The client must outlive the service.
  explicit BaseHTTPService(engine::HttpClient& client = engine::HttpClient::Instance());
  virtual ~BaseHTTPService() = default;
  BaseHTTPService(const BaseHTTPService&) = delete;
  BaseHTTPService& operator=(const BaseHTTPService&) = delete;

  // endpoint is the path with its query, relative to the server base address.
  void Get(std::string endpoint, ResultHandler resultHandler, bool shouldDecrypt = true);
  void Post(std::string endpoint, wire::Text jsonData, ResultHandler resultHandler, bool useEncryption = true,
            bool shouldDecrypt = true);
  Call GetCall(std::string endpoint, bool shouldDecrypt, ResultHandler resultHandler);
  // jsonData here is the finished body (see MakeBody).
  Call PostCall(std::string endpoint, wire::Text jsonData, bool shouldDecrypt, ResultHandler resultHandler);

  // A query value for an endpoint: everything but unreserved characters percent-encoded.
  static std::string EscapeQueryValue(std::string_view value);

  // Drops every request in flight without calling back, as when the owner goes inactive.
  void StopRequests() { lifetime_.Reset(); }

  // The POST body: nothing for null or empty data (sent as an empty body), else the envelope
  // of the data (enciphered when asked). Nothing as well when enciphering fails.
  static std::optional<std::string> MakeBody(const wire::Text& jsonData, bool useEncryption, bool* failed = nullptr);
  // Reads an envelope: Null without data, the deciphered text, or Empty when unreadable.
  static ServiceReply decryptData(std::string_view dataResponse, std::string* problem = nullptr);
  // The reply rules: a transport failure is NetworkError; otherwise the body whatever the
  // status, deciphered when asked and not empty.
  static ServiceReply ReadReply(const engine::HttpResponse& response, bool shouldDecrypt, std::string* problem = nullptr);

 private:
  Call MakeCall(engine::HttpMethod method, std::string endpoint, std::optional<std::string> body, bool bodyFailed,
                bool shouldDecrypt, ResultHandler resultHandler);

  engine::HttpClient& client_;
  engine::LifetimeGuard lifetime_;
};

}  // namespace network
