/*
 * Runs an HTTPS API and an optional plain HTTP control API on loopback, each with its own listener
 * thread and workers. Serve answers site pages, the probe, icons and the ad page directly; for the
 * rest it applies forced replies, opens a POST body with the envelope, and seals what the router
 * returns. Start prepares settings, certificates, database and routes, then binds the ports before
 * it starts a thread. Stop ends forced waits, stops the listeners and joins their threads.
 * Database, context, envelope and routes survive a Stop and serve the next Start.
 */
#include "server/Server.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/FileIo.h"
#include "engine/Log.h"
#include "server/AdPage.h"
#include "server/Catalog.h"
#include "server/ControlApi.h"
#include "server/ControlGuard.h"
#include "server/Envelope.h"
#include "server/ForcedReplies.h"
#include "server/Router.h"
#include "server/Schema.h"
#include "server/ServerContext.h"
#include "server/Sessions.h"
#include "server/SitePages.h"
#include "server/TlsFiles.h"

namespace server {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kIconFolder = "assets/images/gameicons/";
// The connectivity probe's address: a plain answer, no session, no envelope.
constexpr const char* kProbePath = "probe";
// 262144 bytes, for both listeners. On the API a larger body ends as status 413, which
// CodeForStatus turns into PAYLOAD_TOO_LARGE.
constexpr size_t kMaxBodyBytes = 256 * 1024;

// The path for the log: no query (it may hold a token), bounded, without control bytes.
std::string LoggablePath(const std::string& path) {
  std::string out;
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 letters
  // would turn into question marks.
  for (char c : path.substr(0, 120)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out;
}

// Names a status that httplib set by itself. One not listed, such as 414, gets the code
// INTERNAL_ERROR, while the error handler keeps the number 414.
const char* CodeForStatus(int status) {
  switch (status) {
    case 400: return codes::INVALID_REQUEST;
    case 404: return codes::NOT_FOUND;
    case 405: return codes::METHOD_NOT_ALLOWED;
    case 413: return codes::PAYLOAD_TOO_LARGE;
    default: return codes::INTERNAL_ERROR;
  }
}

constexpr const char* kPortFile = "port";

// The port of the last start with keepPort; nothing when none was kept or the file is not a
// port number.
std::optional<int> ReadKeptPort(const fs::path& dataDir) {
  std::ifstream in(dataDir / kPortFile);
  int port = 0;
  // A missing file fails the read just as text does; 0 and 70000 are read but lie outside the port
  // range.
  if (!(in >> port) || port <= 0 || port > 65535) return std::nullopt;
  return port;
}

void KeepPort(const fs::path& dataDir, int port) {
  // A failed write costs only the port's reuse, so it is logged and the start goes on.
  if (!engine::WriteFileAtomic(dataDir / kPortFile, std::to_string(port) + "\n"))
    engine::Log::Warning("server: the port could not be kept for the next start");
}

// Polls because a listener begins to run on its own thread some time after that thread is made.
// The steady clock keeps the ten seconds right when the system time is changed.
bool WaitRunning(const httplib::Server& http) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!http.is_running()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

// Members are destroyed in reverse order, so the two servers go before the router, envelope and
// database that their handlers use.
struct Server::Impl {
  ServerOptions options;
  DeploymentSettings deployment;
  ServerClock clock;
  TlsFiles tls;
  std::unique_ptr<Database> db;
  std::unique_ptr<ServerContext> context;
  std::unique_ptr<Envelope> envelope;
  Router router;
  ForcedReplies forced;
  std::unique_ptr<httplib::SSLServer> api;
  std::unique_ptr<httplib::Server> control;
  std::thread apiThread, controlThread;
  std::string controlToken;
  int port = 0, controlPort = 0;
  bool running = false;
  int apiListenSocket = -1;

  // options is declared before clock and so is filled first; clock reads the member, not the
  // moved-from parameter.
  explicit Impl(ServerOptions o) : options(std::move(o)), clock(options.clock) {}

  std::string BaseAddress() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

  // Refusals pass through here as well as results, so a client opens both the same way. The
  // envelope must exist, which Start sees to before it listens.
  void SendReply(httplib::Response& res, const ApiReply& reply) {
    res.status = reply.status;
    res.set_header("Cache-Control", "no-store");
    if (reply.setCookie) res.set_header("Set-Cookie", *reply.setCookie);
    res.set_content(envelope->Seal(reply.json), "application/json");
  }

  void ServeIcon(const std::string& path, httplib::Response& res) {
    // Serve has already checked the folder, the ending and that a name lies between them. For
    // "assets/images/gameicons/chess.png" this leaves "chess.png", and the next line cuts it to
    // "chess".
    std::string id = path.substr(std::string_view(kIconFolder).size());
    id.resize(id.size() - 4);  // ".png"
    auto icon = db->Transact([&] { return GameIcon(*db, id); });
    if (!icon) {
      SendReply(res, Router::Bare(codes::NOT_FOUND));
      return;
    }
    res.status = 200;
    res.set_header("Cache-Control", "max-age=86400");
    res.set_content(std::string(icon->begin(), icon->end()), "image/png");
  }

  // The site's plain pages: no envelope and no session.
  bool ServeSitePage(const std::string& path, const httplib::Request& req, httplib::Response& res) {
    // Keeps a missing parameter apart from an empty one: without ref this stays nullopt, with
    // "?ref=" it holds an empty string.
    std::optional<std::string> ref;
    if (req.has_param("ref")) ref = req.get_param_value("ref");
    auto page = SitePageFor(path, ref);
    if (!page) return false;
    res.status = page->status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(page->html, kSitePageContentType);
    return true;
  }

  // Forced replies answer instead of the route; true when one did. loseReply: the route runs,
  // then its reply is replaced. holdReply: the route runs, then its reply waits that long.
  bool ApplyForced(const std::string& path, httplib::Response& res, bool& loseReply,
                   std::chrono::milliseconds& holdReply) {
    loseReply = false;
    holdReply = std::chrono::milliseconds(0);
    // Tested before Take, so a path without a route is not looked up among the forced replies and
    // gets its usual answer.
    if (!router.HasPath(path)) return false;
    auto forcedReply = forced.Take(path);
    if (!forcedReply) return false;
    switch (forcedReply->mode) {
      case ForcedReply::Mode::CommitThenGarbage:
        loseReply = true;
        return false;
      case ForcedReply::Mode::CommitThenHold:
        holdReply = forcedReply->delay;
        return false;
      case ForcedReply::Mode::Error: {
        ApiReply reply = Router::Bare(forcedReply->errorCode);
        // A forced status of 0 keeps the one that belongs to the error code.
        if (forcedReply->status) reply.status = forcedReply->status;
        SendReply(res, reply);
        return true;
      }
      case ForcedReply::Mode::EmptyBody:
        res.status = 200;
        res.set_content("", "application/json");
        return true;
      case ForcedReply::Mode::EmptyObject:
        res.status = 200;
        res.set_content("{}", "application/json");
        return true;
      case ForcedReply::Mode::Garbage:
        res.status = 200;
        res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
        return true;
      case ForcedReply::Mode::Delay:
        // A wait that is cut short answers here and the route does not run. After a full wait, the
        // false below sends Serve on to the route.
        if (!forced.Sleep(forcedReply->delay)) {
          SendReply(res, Router::Bare(codes::INTERNAL_ERROR));
          return true;
        }
        return false;  // then the normal reply
    }
    return false;
  }

  void Serve(const httplib::Request& req, httplib::Response& res) {
    // "/User/Login" becomes "user/login", the form in which Router::Add stores its keys. A bare
    // "/" gives an empty path.
    std::string path = Router::Lower(req.path.size() > 1 && req.path[0] == '/' ? req.path.substr(1) : std::string());
    if (req.method == "GET" && ServeSitePage(path, req, res)) return;
    if (req.method == "GET" && path == kProbePath) {
      res.status = 200;
      res.set_header("Cache-Control", "no-store");
      res.set_content("ok", "text/plain");
      return;
    }
    // The length test demands at least one character between the folder and ".png", so ServeIcon
    // can cut both off and still have an id.
    if (req.method == "GET" && path.rfind(kIconFolder, 0) == 0 && path.size() > std::string_view(kIconFolder).size() + 4 &&
        path.ends_with(".png")) {
      ServeIcon(path, res);
      return;
    }
    if (req.method == "GET" && IsAdPagePath(path)) {
      res.status = 200;
      res.set_header("Cache-Control", "no-store");
      res.set_content(AdPageHtml(BaseAddress(), options.storeId), "text/html; charset=utf-8");
      return;
    }
    bool loseReply = false;
    std::chrono::milliseconds holdReply{0};
    // Comes before the body is opened, so a forced error is given even for a body the envelope
    // would refuse.
    if (ApplyForced(path, res, loseReply, holdReply)) return;
    ApiRequest request;
    request.method = req.method;
    request.path = path;
    for (const auto& [key, value] : req.params) request.query.emplace_back(key, value);
    // A request may carry several Cookie headers and each may yield several tokens; all are
    // gathered in order.
    for (size_t i = 0, n = req.get_header_value_count("Cookie"); i < n; ++i)
      for (auto& token : SessionTokensFromCookieHeader(req.get_header_value("Cookie", i)))
        request.sessionTokens.push_back(std::move(token));
    // A POST to an unknown path skips the envelope and so gets NOT_FOUND whatever its body holds.
    // HasPath ignores the method, so a POST to a path with only a GET route must still have a body
    // that opens before it gets METHOD_NOT_ALLOWED.
    if (req.method == "POST" && router.HasPath(path)) {
      auto body = envelope->Open(req.body);
      if (!body) {
        SendReply(res, Router::Bare(codes::INVALID_REQUEST));
        return;
      }
      request.body = std::move(*body);
    }
    SendReply(res, router.Dispatch(request));
    // The work is committed; a stopping server ends the hold early.
    if (holdReply.count() > 0) forced.Sleep(holdReply);
    // The handler has already run, so a client that tries again meets work already done. Only
    // status, body and content type are replaced; a Set-Cookie from SendReply stays.
    if (loseReply) {
      res.status = 200;
      res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
    }
  }

  bool ConfigureApi(std::string* error) {
    std::string cert = tls.certFile.string(), key = tls.keyFile.string();
    // httplib calls this inside the constructor, and a false result shows up as is_valid() being
    // false below.
    api = std::make_unique<httplib::SSLServer>([cert, key](SSL_CTX& ctx) {
      SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
      SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
      // The certificate is loaded before the key so that the last call can check that the two
      // match.
      return SSL_CTX_use_certificate_chain_file(&ctx, cert.c_str()) == 1 &&
             SSL_CTX_use_PrivateKey_file(&ctx, key.c_str(), SSL_FILETYPE_PEM) == 1 &&
             SSL_CTX_check_private_key(&ctx) == 1;
    });
    if (!api->is_valid()) {
      if (error) *error = "the TLS context could not be set up from " + tls.certFile.parent_path().string();
      return false;
    }
    int threads = std::max(4, options.workerThreads);
    // httplib takes ownership of the returned pool and deletes it.
    api->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    api->set_keep_alive_max_count(1000);
    api->set_keep_alive_timeout(1);
    api->set_tcp_nodelay(true);
    // The listening socket is the first one made; its backlog is widened once it is bound.
    api->set_socket_options([this](socket_t sock) {
      // Setting a callback replaces httplib's own socket options, so they are applied here by
      // hand.
      httplib::default_socket_options(sock);
      if (apiListenSocket < 0) apiListenSocket = sock;
    });
    // The handshake and every read of a request share this time-out; a connection that
    // completed a request waits for its next one for the keep-alive time-out (whole seconds).
    api->set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(
        std::max(options.idleTimeout, std::chrono::milliseconds(1))));
    api->set_write_timeout(10);
    api->set_payload_max_length(kMaxBodyBytes);
    auto serve = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
    api->Get(".*", serve);
    api->Post(".*", serve);
    auto refuse = [this](const httplib::Request&, httplib::Response& res) {
      SendReply(res, Router::Bare(codes::METHOD_NOT_ALLOWED));
    };
    api->Put(".*", refuse);
    api->Patch(".*", refuse);
    api->Delete(".*", refuse);
    api->Options(".*", refuse);
    // Failures of the transport itself (a body too large, a request that does not parse)
    // still answer with an envelope.
    api->set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
      // httplib also calls this for error replies that Serve wrote itself. Those have a body and
      // must be left alone, or they would be replaced.
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      int status = res.status;
      SendReply(res, Router::Bare(CodeForStatus(status)));
      // SendReply set the status that goes with the code, so the transport's own number is put
      // back.
      res.status = status;
      return httplib::Server::HandlerResponse::Handled;
    }));
    // Catches what is thrown outside the router's handlers, such as a database failure in
    // ServeIcon.
    api->set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
      engine::Log::Error("server: " + req.method + " " + LoggablePath(req.path) + ": unexpected failure");
      SendReply(res, Router::Bare(codes::INTERNAL_ERROR));
    });
    api->set_logger([](const httplib::Request& req, const httplib::Response& res) {
      engine::Log::Info("server: " + req.method + " " + LoggablePath(req.path) + " " + std::to_string(res.status));
    });
    return true;
  }

  void ConfigureControl() {
    control = std::make_unique<httplib::Server>();
    control->new_task_queue = [] { return new httplib::ThreadPool(4); };
    control->set_keep_alive_timeout(1);
    control->set_tcp_nodelay(true);
    control->set_payload_max_length(kMaxBodyBytes);
    // Runs before routing, so a request that fails the check reaches none of the control routes.
    // Unhandled means that routing goes on.
    control->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      auto refusal = CheckControlRequest(req, controlToken);
      if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
      res.status = refusal->status;
      res.set_content(nlohmann::json{{"ok", false}, {"error", refusal->message}}.dump(), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
    // Both listeners share this one ForcedReplies object: the control routes are given it, and the
    // API's requests take from it.
    AddControlRoutes(*control, *context, forced);
    control->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      res.set_content(R"({"ok":false,"error":"no such control call"})", "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }));
  }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() { Stop(); }

// running is a plain bool, so Start and Stop must not be called from two threads at once. A call
// while already running changes nothing and returns true.
bool Server::Start(std::string* error) {
  Impl& s = *impl_;
  if (s.running) return true;
  // Drops the half-made servers but keeps an opened database, which the next Start reuses.
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    s.api.reset();
    s.control.reset();
    return false;
  };
  if (s.options.dataDir.empty()) return fail("no data directory given");
  std::error_code ec;
  fs::create_directories(s.options.dataDir, ec);
  if (ec) return fail("cannot create " + s.options.dataDir.string() + ": " + ec.message());
  fs::permissions(s.options.dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);

  if (s.options.deployment) {
    s.deployment = *s.options.deployment;
  } else {
    std::string why;
    auto loaded = DeploymentSettings::LoadFile(DeploymentSettings::DefaultFile(), &why);
    if (!loaded) return fail(why);
    s.deployment = *loaded;
  }
  if (s.deployment.passPhrase.empty()) return fail("the pass phrase is empty");
  if (s.deployment.signInTokenKey.empty())
    engine::Log::Warning("server: no signInTokenKey is configured; Google and Facebook sign-ins are refused");

  std::string why;
  auto tls = EnsureTlsFiles(s.options.dataDir, &why);
  if (!tls) return fail(why);
  s.tls = *tls;

  try {
    // True on the first start, or after one that failed in here. Tables must exist before the
    // catalog is seeded.
    if (!s.db) {
      s.db = std::make_unique<Database>(s.options.dataDir / "server.db");
      fs::permissions(s.options.dataDir / "server.db", fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::replace, ec);
      MigrateSchema(*s.db);
      s.db->Transact([&] { SeedCatalog(*s.db, s.options.storeId, s.clock.NowMs()); });
      s.context = std::make_unique<ServerContext>(
          ServerContext{*s.db, s.deployment, s.clock, PasswordHasher(s.options.passwordIterations),
                        std::make_shared<SignInThrottle>()});
      s.envelope = std::make_unique<Envelope>(s.deployment.passPhrase);
      AddStatusRoutes(s.router, *s.context);
      AddAuthRoutes(s.router, *s.context);
      AddUserRoutes(s.router, *s.context);
      AddPointsRoutes(s.router, *s.context);
      AddWithdrawRoutes(s.router, *s.context);
    }
  } catch (const DatabaseError& e) {
    // Without this reset the next Start would take the database for ready and skip the whole
    // block.
    s.db.reset();
    return fail(e.what());
  }

  // The socket callback notes a socket only while this is negative, so the number from an earlier
  // start must go.
  s.apiListenSocket = -1;
  if (!s.ConfigureApi(error)) {
    s.api.reset();
    return false;
  }
  if (s.options.controlApi) {
    if (!s.options.controlToken.empty()) {
      s.controlToken = s.options.controlToken;
    } else if (auto token = NewControlToken()) {
      s.controlToken = *token;
    } else {
      return fail("no secure random bytes for the control token");
    }
    s.ConfigureControl();
  } else {
    s.controlToken.clear();
  }
  s.forced.Resume();

  const bool keep = s.options.keepPort && s.options.port == 0;
  const int kept = keep ? ReadKeptPort(s.options.dataDir).value_or(0) : 0;
  // A port asked for by number is used or the start fails, with no fallback. A kept port that is
  // taken gives way to a free one, which is then kept in its place.
  if (s.options.port) s.port = s.api->bind_to_port(kHost, s.options.port) ? s.options.port : -1;
  else if (kept > 0 && s.api->bind_to_port(kHost, kept)) s.port = kept;
  else s.port = s.api->bind_to_any_port(kHost);
  if (keep && s.port > 0 && s.port != kept) KeepPort(s.options.dataDir, s.port);
  if (s.port <= 0) return fail("cannot listen on " + std::string(kHost) + " port " + std::to_string(s.options.port));
  // Listening again on a listening socket only changes its backlog.
  if (s.apiListenSocket >= 0) ::listen(s.apiListenSocket, std::max(5, s.options.listenBacklog));
  s.controlPort = 0;
  if (s.control) {
    s.controlPort = s.options.controlPort
                        ? (s.control->bind_to_port(kHost, s.options.controlPort) ? s.options.controlPort : -1)
                        : s.control->bind_to_any_port(kHost);
    if (s.controlPort <= 0)
      return fail("cannot listen on " + std::string(kHost) + " control port " + std::to_string(s.options.controlPort));
  }

  // Both ports are bound by now, so the failures above had no thread to join.
  s.apiThread = std::thread([&s] { s.api->listen_after_bind(); });
  if (s.control) s.controlThread = std::thread([&s] { s.control->listen_after_bind(); });
  // Set before the wait, because Stop returns at once when this is false and could not clean up
  // after a time-out.
  s.running = true;
  if (!WaitRunning(*s.api) || (s.control && !WaitRunning(*s.control))) {
    Stop();
    if (error) *error = "the listeners did not start";
    return false;
  }
  engine::Log::Info("server: listening on " + BaseAddress() +
                    (s.control ? ", control on " + ControlAddress() : std::string(", no control API")));
  return true;
}

void Server::Stop() {
  Impl& s = *impl_;
  if (!s.running) return;
  // Comes first, since a request waiting out a forced delay would hold its worker and delay the
  // joins below.
  s.forced.Interrupt();
  for (auto* http : {static_cast<httplib::Server*>(s.api.get()), s.control.get()}) {
    if (!http) continue;
    // httplib's stop() does nothing on a listener that is not yet running, and the join below
    // would then wait without end.
    WaitRunning(*http);
    http->stop();
  }
  // The thread runs inside the server object, so it must end before the object is reset.
  if (s.apiThread.joinable()) s.apiThread.join();
  if (s.controlThread.joinable()) s.controlThread.join();
  s.api.reset();
  s.control.reset();
  s.running = false;
  engine::Log::Info("server: stopped");
}

bool Server::Running() const { return impl_->running; }
// Keeps the last port after Stop; only Running tells whether it is being served.
int Server::Port() const { return impl_->port; }
int Server::ControlPort() const { return impl_->controlPort; }
std::string Server::BaseAddress() const { return "https://127.0.0.1:" + std::to_string(impl_->port) + "/"; }
std::string Server::ControlAddress() const {
  if (impl_->controlPort <= 0) return {};
  return "http://127.0.0.1:" + std::to_string(impl_->controlPort) + "/";
}
const std::string& Server::ControlToken() const { return impl_->controlToken; }
std::filesystem::path Server::CaFile() const { return impl_->tls.caFile; }

}  // namespace server
