// A local server in a temporary directory and a client that talks to it through the
// package's own request layer (BaseHTTPService over the engine's HTTPS client), with the
// control API at hand. The server's clock is a manual one, so hours pass at a call.
#pragma once
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/net/HttpClient.h"
#include "network/client/BaseHTTPService.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/ReplyRecords.h"
#include "server/Server.h"
#include "server/SignInToken.h"
#include "tests/support/TempDir.h"

namespace servertest {

inline constexpr const char* kPassPhrase = "ServerTestPassPhrase0123456789abcdefghijklmnopqrstuvwxyzABCD";
inline constexpr const char* kTokenKey = "test-sign-in-token-key";
inline constexpr const char* kGoogleClientId = "test-google-client.vorlakin.test";
inline constexpr const char* kFacebookAppId = "1234567890";

inline server::DeploymentSettings TestDeployment() {
  server::DeploymentSettings d;
  d.passPhrase = kPassPhrase;
  d.signInTokenKey = kTokenKey;
  d.googleWebClientId = kGoogleClientId;
  d.facebookAppId = kFacebookAppId;
  return d;
}

// One client: its own cookie jar, so its own session.
class TestClient {
 public:
  TestClient() : service_(http_) {}

  network::ServiceReply Get(const std::string& endpoint) {
    std::optional<network::ServiceReply> reply;
    service_.Get(endpoint, [&](const network::ServiceReply& r) { reply = r; });
    return Wait(reply);
  }
  // jsonData is sent enciphered in the envelope, as the package does.
  network::ServiceReply Post(const std::string& endpoint, const std::string& jsonData) {
    std::optional<network::ServiceReply> reply;
    service_.Post(endpoint, jsonData, [&](const network::ServiceReply& r) { reply = r; });
    return Wait(reply);
  }
  template <typename R>
  R GetRecord(const std::string& endpoint) {
    return network::ToCodedResponse<R>(Get(endpoint));
  }
  template <typename R, typename Body>
  R PostRecord(const std::string& endpoint, const Body& body) {
    return network::ToCodedResponse<R>(Post(endpoint, wire::ToJson(body)));
  }
  template <typename R>
  R GetUncoded(const std::string& endpoint) {
    return network::ToUncodedResponse<R>(Get(endpoint));
  }
  engine::HttpClient& Http() { return http_; }

 private:
  network::ServiceReply Wait(std::optional<network::ServiceReply>& reply) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!reply) {
      if (std::chrono::steady_clock::now() > until) throw std::runtime_error("no reply within 30 s");
      http_.Poll(std::chrono::milliseconds(20));
    }
    return *reply;
  }
  engine::HttpClient http_;
  network::BaseHTTPService service_;
};

class TestWorld {
 public:
  TestWorld() : clock_(std::make_shared<engine::ManualClock>(engine::UtcTime(std::chrono::seconds(1'800'000'000)))) {
    StartServer();
  }
  ~TestWorld() {
    server_.reset();
    network::QuosaGamesConstants::Configure(previous_);
  }

  // adjust, when given, changes the options before the start.
  void StartServer(int port = 0, const std::function<void(server::ServerOptions&)>& adjust = {}) {
    server::ServerOptions options;
    options.dataDir = dir_.Path() / "server";
    options.port = port;
    options.deployment = TestDeployment();
    options.clock = clock_;
    options.passwordIterations = 1000;  // the production cost would only slow the tests
    options.workerThreads = 8;
    if (adjust) adjust(options);
    server_ = std::make_unique<server::Server>(options);
    std::string error;
    if (!server_->Start(&error)) throw std::runtime_error("server did not start: " + error);
    network::NetworkConfig config;
    config.passPhrase = kPassPhrase;
    config.productionServerUrl = server_->BaseAddress();
    config.developmentServerUrl = server_->BaseAddress();
    config.caFile = server_->CaFile().string();
    config.googleWebClientId = kGoogleClientId;
    config.facebookAppId = kFacebookAppId;
    config.signInTokenKey = kTokenKey;
    network::QuosaGamesConstants::Configure(config);
  }
  // Stops the server (its port is kept for StartServer); the client's requests then find no one.
  int StopServer() {
    int port = server_->Port();
    server_.reset();
    return port;
  }
  // Stops the server and starts a new one on the same data directory, with other options.
  void RestartServerWith(const std::function<void(server::ServerOptions&)>& adjust) {
    server_.reset();
    StartServer(0, adjust);
  }
  // Stops the server and starts a new one on the same data directory and port.
  void RestartServer() {
    int port = server_->Port();
    server_.reset();
    StartServer(port);
  }

  server::Server& Server() { return *server_; }
  engine::ManualClock& Clock() { return *clock_; }
  const std::filesystem::path& Dir() const { return dir_.Path(); }

  nlohmann::json Control(const std::string& path, const nlohmann::json& body = nlohmann::json::object()) {
    httplib::Client client("127.0.0.1", server_->ControlPort());
    httplib::Headers headers{{"X-Control-Token", server_->ControlToken()}};
    auto result = client.Post(("/control/" + path).c_str(), headers, body.dump(), "application/json");
    if (!result) throw std::runtime_error("control call failed: " + path);
    auto answer = nlohmann::json::parse(result->body);
    answer["status"] = result->status;
    return answer;
  }
  nlohmann::json ControlGet(const std::string& pathAndQuery) {
    httplib::Client client("127.0.0.1", server_->ControlPort());
    auto result = client.Get(("/control/" + pathAndQuery).c_str(), httplib::Headers{{"X-Control-Token", server_->ControlToken()}});
    if (!result) throw std::runtime_error("control call failed: " + pathAndQuery);
    return nlohmann::json::parse(result->body);
  }

  // A token of the simulated SDKs, valid for an hour of the server's clock unless told.
  std::string Token(const std::string& provider, const std::string& subject, std::optional<std::string> email,
                    std::chrono::seconds validFor = std::chrono::hours(1), const std::string& key = kTokenKey) {
    server::SignInClaims claims;
    claims.issuer = provider;
    claims.subject = subject;
    claims.email = std::move(email);
    claims.audience = provider == "google" ? kGoogleClientId : kFacebookAppId;
    claims.expiresAt = std::chrono::duration_cast<std::chrono::seconds>(
                           (clock_->UtcNow() + validFor).time_since_epoch())
                           .count();
    return server::SignInToken::Issue(claims, key);
  }

 private:
  vktest::TempDir dir_;
  std::shared_ptr<engine::ManualClock> clock_;
  network::NetworkConfig previous_ = *network::QuosaGamesConstants::Settings();
  std::unique_ptr<server::Server> server_;
};

}  // namespace servertest

#include "engine/crypto/Base64.h"
#include "wire/AuthRecords.h"
#include "wire/PointsSyncDTO.h"

namespace servertest {

// A reply's code, or "<none>" for a reply without one.
inline std::string Code(const std::optional<std::string>& message) { return message.value_or("<none>"); }

inline wire::EmailLoginData LoginBody(const std::string& email, const std::string& password,
                                         int notificationsVersion = 0) {
  wire::EmailLoginData body;
  body.email = email;
  body.password = engine::Base64Encode(engine::AsBytes(password));
  body.gameId = "vorlakin";
  body.gameSettingsVersion = -1;
  body.notificationsVersion = notificationsVersion;
  return body;
}

inline wire::AuthenticationResponse SignUp(TestClient& client, const std::string& email,
                                              const std::string& password = "correct horse battery") {
  return client.PostRecord<wire::AuthenticationResponse>("api/auth/createAccountWithEmail",
                                                            LoginBody(email, password));
}

inline wire::AuthenticationResponse SignIn(TestClient& client, const std::string& email,
                                              const std::string& password = "correct horse battery") {
  return client.PostRecord<wire::AuthenticationResponse>("api/auth/loginEmail", LoginBody(email, password));
}

// A batch as the package's RegisterPoints makes it, with a GUID of the test's choosing.
inline wire::PointsSyncDTO Batch(const std::string& email, int points, bool isSurvey, int guidNumber) {
  char guid[37];
  std::snprintf(guid, sizeof guid, "00000000-0000-4000-8000-%012d", guidNumber);
  return wire::PointsSyncDTO::ForRegistration(std::string(network::QuosaGamesConstants::GAME_ID), points, isSurvey,
                                              email, 1, isSurvey ? "" : "AppLovin",
                                              isSurvey ? wire::Decimal() : *wire::Decimal::Parse("1.25"), guid);
}

}  // namespace servertest
