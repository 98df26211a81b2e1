// The stand-in server's reading of a request: the envelope of a POST body, the cookie header,
// the query values and every route's reading of its body, over an in-memory database that
// holds one signed-in user.
//
// Input: a head, a 0x00, then the body. The head's first byte picks the route (or, at 0xFF, a
// path spelled by the rest of the head), its second whether the session cookie goes along and
// whether the body is sent inside an envelope; the remaining head bytes are the query string.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "server/ApiRequest.h"
#include "server/Catalog.h"
#include "server/Database.h"
#include "server/DeploymentSettings.h"
#include "server/Envelope.h"
#include "server/PasswordHasher.h"
#include "server/Router.h"
#include "server/Schema.h"
#include "server/ServerClock.h"
#include "server/ServerContext.h"
#include "server/Sessions.h"

namespace {

struct World {
  server::DeploymentSettings deployment;
  server::ServerClock clock;
  std::unique_ptr<server::Database> db;
  std::unique_ptr<server::ServerContext> context;
  server::Router router;
  std::vector<std::pair<std::string, std::string>> routes;
  std::string session;
  int runs = 0;

  World() {
    deployment.passPhrase = fuzz::DeploymentPassPhrase();
    deployment.signInTokenKey = "fuzz-token-key";
    deployment.googleWebClientId = "fuzz-google";
    deployment.facebookAppId = "fuzz-facebook";
    Reset();
    server::AddStatusRoutes(router, *context);
    server::AddAuthRoutes(router, *context);
    server::AddUserRoutes(router, *context);
    server::AddPointsRoutes(router, *context);
    server::AddWithdrawRoutes(router, *context);
    routes = router.Routes();
  }

  // A fresh database now and then, so sign-ups of earlier inputs do not slow every later one.
  void Reset() {
    db = std::make_unique<server::Database>(std::filesystem::path{});
    server::MigrateSchema(*db);
    db->Transact([&] {
      server::SeedCatalog(*db, "org.vorlakin.game", clock.NowMs());
      db->Exec(
          "INSERT INTO users (email, email_key, provider, referral_code, created_at) "
          "VALUES ('fuzz@example.com', 'fuzz@example.com', 'email', 'FUZZ1', 0)");
      session = server::CreateSession(*db, 1, "email", "vorlakin", clock.NowMs());
    });
    // The handlers keep a reference to the context: it is refilled in place.
    if (!context)
      context = std::make_unique<server::ServerContext>(server::ServerContext{*db, deployment, clock, server::PasswordHasher(1)});
    else {
      context->~ServerContext();
      new (context.get()) server::ServerContext{*db, deployment, clock, server::PasswordHasher(1)};
    }
  }
};

World& TheWorld() {
  static World world;
  return world;
}

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> query;
  while (!text.empty()) {
    auto amp = text.find('&');
    std::string_view part = text.substr(0, amp);
    auto eq = part.find('=');
    query.emplace_back(std::string(part.substr(0, eq)), eq == std::string_view::npos ? "" : std::string(part.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return query;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& world = TheWorld();
  if (++world.runs % 2000 == 0) world.Reset();
  auto [head, body] = fuzz::SplitAtNul(fuzz::AsText(data, size));
  std::uint8_t pick = head.size() > 0 ? static_cast<std::uint8_t>(head[0]) : 0;
  std::uint8_t flags = head.size() > 1 ? static_cast<std::uint8_t>(head[1]) : 0;
  std::string_view rest = head.size() > 2 ? head.substr(2) : std::string_view{};

  server::ApiRequest request;
  if (pick == 0xFF) {
    request.method = (flags & 4) ? "GET" : "POST";
    request.path = server::Router::Lower(std::string(rest));
  } else {
    const auto& route = world.routes[pick % world.routes.size()];
    request.method = route.first;
    request.path = route.second;
    request.query = ParseQuery(rest);
  }
  std::string cookie = (flags & 1) ? std::string(server::kSessionCookieName) + "=" + world.session + "; " + std::string(rest) : std::string(rest);
  request.sessionTokens = server::SessionTokensFromCookieHeader(cookie);
  if (request.method == "POST") {
    if (flags & 2) {
      server::Envelope envelope(world.deployment.passPhrase);
      auto opened = envelope.Open(body);
      if (!opened) return 0;
      request.body = std::move(*opened);
    } else {
      request.body = std::string(body);
    }
  }
  server::ApiReply reply = world.router.Dispatch(request);
  if (reply.json.empty()) __builtin_trap();  // every route answers with a record
  return 0;
}
