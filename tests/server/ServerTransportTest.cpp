// The web API as a transport: routes in any letter case, envelopes on every reply, forced
// replies as the package sees them, bodies that cannot be read, the icons, and logs that
// hold no secret.
#include <gtest/gtest.h>

#include <future>

#include "engine/Log.h"
#include "server/Envelope.h"
#include "tests/support/ServerTestSupport.h"
#include "wire/MoreGamesRecords.h"
#include "wire/UserRecords.h"

namespace {

using network::ServiceReply;
using wire::UserResponse;
using servertest::Code;
using servertest::TestClient;
using servertest::TestWorld;

// Drives the server over real HTTPS and checks how it routes, refuses, delays and logs. TestClient
// goes through the package's own request layer, while raw httplib clients are used where a test
// needs the bare status, headers or body. Each test builds its own TestWorld, so forced replies,
// sessions and the ledger start afresh. Control sets up a forced reply before the request it is
// meant for, and ControlGet("state") then shows what the server really recorded.
TEST(ServerTransportTest, RoutesMatchRegardlessOfCaseAndUnknownOnesAnswerWithAnEnvelope) {
  TestWorld world;
  TestClient client;
  for (const char* path : {"api/serverstatus/allgames", "API/ServerStatus/AllGames", "api/SERVERSTATUS/allGAMES"}) {
    auto games = network::ToOptionalRecord<wire::MoreGamesResponse>(client.Get(path));
    ASSERT_TRUE(games && games->Succeeded) << path;
    ASSERT_TRUE(games->GamesData);
    EXPECT_EQ(games->GamesData->size(), 5u);
    EXPECT_EQ(games->GamesData->at(0).GameId, "vorlakin");
    EXPECT_EQ(games->GamesData->at(1).isFeatured, true);
  }
  struct Case {
    bool post;
    const char* path;
    const char* code;
  };
  // A known route called with the wrong method is told apart from an unknown route, in both
  // directions: a GET on a POST route and a POST on a GET route.
  for (const Case& c : {Case{false, "api/nothing/here", "NOT_FOUND"}, Case{false, "api/user/RegisterPoints", "METHOD_NOT_ALLOWED"},
                        Case{true, "api/serverstatus/allgames", "METHOD_NOT_ALLOWED"}}) {
    auto reply = c.post ? client.Post(c.path, "{}") : client.Get(c.path);
    ASSERT_EQ(reply.kind, ServiceReply::Kind::Text) << c.path;
    auto json = nlohmann::json::parse(reply.text);
    EXPECT_EQ(json["Succeeded"], false);
    EXPECT_EQ(json["ErrorMessage"], c.code) << c.path;
  }
}

TEST(ServerTransportTest, BodiesThatDoNotDecipherAreRefused) {
  TestWorld world;
  // A plain client posting what the package would never send.
  httplib::SSLClient raw("127.0.0.1", world.Server().Port());
  raw.set_ca_cert_path(world.Server().CaFile().c_str());
  raw.enable_server_certificate_verification(true);
  // The first envelope shares the server's pass phrase and opens its replies. The second makes a
  // well-formed envelope under another phrase, so the refusal must come from the deciphering and
  // not from the shape of the body.
  server::Envelope ours(servertest::kPassPhrase), theirs("another pass phrase entirely");
  for (const std::string& body : {std::string(""), std::string("{}"), std::string("{\"data\":null}"),
                                  std::string("not json"), theirs.Seal("{}")}) {
    auto result = raw.Post("/api/auth/loginEmail", body, "application/json");
    ASSERT_TRUE(result) << body;
    EXPECT_EQ(result->status, 400) << body;
    auto text = ours.Open(result->body);
    ASSERT_TRUE(text) << "the refusal is enveloped too";
    EXPECT_EQ(nlohmann::json::parse(*text)["ErrorMessage"], "INVALID_REQUEST");
  }
  // 300 KiB of "x" is no valid envelope either, yet the answer is 413 and not 400: size is judged
  // before content.
  auto large = raw.Post("/api/auth/loginEmail", std::string(300 * 1024, 'x'), "application/json");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
  ASSERT_TRUE(ours.Open(large->body));
  EXPECT_EQ(nlohmann::json::parse(*ours.Open(large->body))["ErrorMessage"], "PAYLOAD_TOO_LARGE");
}

TEST(ServerTransportTest, ForcedRepliesReachThePackageAsItsFailureKinds) {
  TestWorld world;
  TestClient client;
  const char* status = "api/ServerStatus/status?gameId=vorlakin";
  // The forced path is written in another letter case than the requested one and still matches;
  // the query string plays no part.
  world.Control("forceReply", {{"mode", "empty"}, {"path", "api/serverstatus/status"}});
  EXPECT_EQ(client.Get(status).kind, ServiceReply::Kind::Empty);
  // Without a path the forced reply applies to whichever request comes next, here the status call.
  world.Control("forceReply", {{"mode", "emptyObject"}});
  EXPECT_EQ(client.Get(status).kind, ServiceReply::Kind::Null);
  // A body that cannot be read surfaces as the same kind as an empty one, so callers cannot tell
  // the two apart.
  world.Control("forceReply", {{"mode", "garbage"}});
  EXPECT_EQ(client.Get(status).kind, ServiceReply::Kind::Empty);
  // The error code still reaches the caller although the HTTP status is 503: the client reads the
  // envelope of a failed reply as well.
  world.Control("forceReply", {{"mode", "error"}, {"errorCode", "USER_NOT_SIGNED_IN"}, {"status", 503}});
  EXPECT_EQ(Code(client.GetRecord<wire::AuthenticationResponse>(status).ErrorMessage), "USER_NOT_SIGNED_IN");
  // A forced reply for another path waits for that path.
  world.Control("forceReply", {{"mode", "empty"}, {"path", "/API/serverstatus/allgames"}});
  // The status call goes through normally while the forced reply is still waiting for the other
  // route, and again after that reply has been used.
  EXPECT_TRUE(client.GetRecord<wire::AuthenticationResponse>(status).Succeeded);
  EXPECT_EQ(client.Get("api/serverstatus/allgames").kind, ServiceReply::Kind::Empty);
  EXPECT_TRUE(client.GetRecord<wire::AuthenticationResponse>(status).Succeeded);

  // The control API checks its own input: an error code in lower case with a space, or an unknown
  // mode, is refused.
  EXPECT_EQ(world.Control("forceReply", {{"mode", "error"}, {"errorCode", "lower case"}})["status"], 400);
  EXPECT_EQ(world.Control("forceReply", {{"mode", "sideways"}})["status"], 400);
}

TEST(ServerTransportTest, ADelayHoldsTheReplyThenAnswersNormally) {
  TestWorld world;
  TestClient client;
  ASSERT_TRUE(servertest::SignUp(client, "slow@example.com").Succeeded);
  world.Control("forceReply", {{"mode", "delay"}, {"delayMs", 300}, {"path", "api/user/RegisterPoints"}});
  auto start = std::chrono::steady_clock::now();
  auto reply = client.PostRecord<UserResponse>("api/user/RegisterPoints", servertest::Batch("slow@example.com", 10, false, 1));
  // Only a lower bound is checked, so a slow machine cannot fail the test. The delay runs in real
  // time, hence steady_clock and not the world's clock.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  // The call is carried out after the delay, as a slow server would (so a client that gave
  // up meanwhile may see its batch credited: the ledger then refuses a resend of it).
  EXPECT_TRUE(reply.Succeeded) << Code(reply.ErrorMessage);
  EXPECT_EQ(world.ControlGet("state")["ledger"].size(), 1u);
}

// The work is committed before the held reply leaves: a client that gives up meanwhile finds
// its batch in the ledger, and a resend of it is "ALREADY_SYNCED".
TEST(ServerTransportTest, ACommitThenHoldCommitsFirstThenHoldsTheReply) {
  TestWorld world;
  TestClient client;
  ASSERT_TRUE(servertest::SignUp(client, "held@example.com").Succeeded);
  // The hold is long beside the 20 ms polling below, which leaves many chances to see the ledger
  // row before the reply leaves.
  EXPECT_EQ(world.Control("forceReply", {{"mode", "commitThenHold"}, {"delayMs", 1500}, {"path", "api/user/RegisterPoints"}})["status"], 200);
  auto start = std::chrono::steady_clock::now();
  // PostRecord blocks for the whole hold, so it runs on its own thread while this one watches the
  // ledger. This thread must not touch the client until get() returns. The future of std::async
  // also waits in its destructor, so the call ends before the client and the world are destroyed.
  auto pending = std::async(std::launch::async, [&] {
    return client.PostRecord<UserResponse>("api/user/RegisterPoints", servertest::Batch("held@example.com", 10, false, 1));
  });
  bool committedWhileHeld = false;
  // wait_for both paces the loop and ends it: if the reply arrives before a ledger row was seen,
  // the flag stays false and the test fails.
  while (!committedWhileHeld && pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    committedWhileHeld = world.ControlGet("state")["ledger"].size() == 1u;
  EXPECT_TRUE(committedWhileHeld);
  auto reply = pending.get();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_TRUE(reply.Succeeded) << Code(reply.ErrorMessage);
  // The same batch number gives the resend the same identifier, which is what the ledger
  // recognises.
  EXPECT_EQ(Code(client.PostRecord<UserResponse>("api/user/RegisterPoints", servertest::Batch("held@example.com", 10, false, 1))
                     .ErrorMessage),
            "ALREADY_SYNCED");
  EXPECT_EQ(world.ControlGet("state")["ledger"].size(), 1u);
}

TEST(ServerTransportTest, IconsAreServedWhereTheTemplatePoints) {
  TestWorld world;
  TestClient client;
  httplib::SSLClient raw("127.0.0.1", world.Server().Port());
  raw.set_ca_cert_path(world.Server().CaFile().c_str());
  raw.enable_server_certificate_verification(true);
  auto icon = raw.Get("/assets/images/gameicons/skyforge.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->status, 200);
  EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
  ASSERT_GT(icon->body.size(), 8u);
  // A PNG file starts with one non-text byte followed by these three letters. The size assertion
  // above keeps substr within the body.
  EXPECT_EQ(icon->body.substr(1, 3), "PNG");
  auto other = raw.Get("/assets/images/gameicons/tilecrush.png");
  ASSERT_TRUE(other);
  // Two games must give two different pictures, which a single shared placeholder would not.
  EXPECT_NE(other->body, icon->body);
  // Decoded, %2F is a slash and the name would climb out of the icon folder; it must be answered
  // as a missing icon.
  auto missing = raw.Get("/assets/images/gameicons/..%2Fserver.db.png");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST(ServerTransportTest, LogsHoldNoBodyQueryTokenPasswordOrPassPhrase) {
  auto sink = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scoped(sink);
  std::string password = "Very Secret Password 42";
  std::string token, cookieLine;
  {
    // The world lives in an inner block, so the server has shut down before the lines are read and
    // its last messages are checked too.
    TestWorld world;
    TestClient client;
    ASSERT_TRUE(servertest::SignUp(client, "quiet@example.com", password).Succeeded);
    token = world.Token("google", "g-quiet", "gq@example.com");
    client.GetRecord<wire::AuthenticationResponse>("api/auth/linkProvider?provider=google&token=" + token);
    // A forged token that carries the first ten characters of the real one: a log line quoting
    // even part of a refused token is caught by the substr entry below.
    client.GetRecord<wire::AuthenticationResponse>("api/auth/login?provider=google&token=forged." + token.substr(0, 10) +
                                                      "&gameId=vorlakin");
    network::ToCodedResponse<UserResponse>(client.Post("api/user/setUsername", "quiet_name"));
    client.PostRecord<UserResponse>("api/user/RegisterPoints", servertest::Batch("quiet@example.com", 10, false, 1));
    client.Post("api/auth/loginEmail", "{broken");
  }
  auto lines = sink->Lines();
  // Without this, a sink that captured nothing would let the loop below pass without checking a
  // line.
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    // The bare "?" catches any logged query string, whatever its parameters are.
    for (const std::string& secret :
         {password, token, token.substr(0, 10), std::string(servertest::kPassPhrase), std::string("quiet_name"),
          std::string("quiet@example.com"), std::string("vk_session"), std::string("?"), std::string("AppLovin")})
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
}

}  // namespace

TEST(ServerTransportTest, TheConnectivityProbeIsAPlainAnswerWithoutASession) {
  TestWorld world;
  httplib::SSLClient raw("127.0.0.1", world.Server().Port());
  raw.set_ca_cert_path(world.Server().CaFile().c_str());
  raw.enable_server_certificate_verification(true);
  for (const char* path : {"/probe", "/Probe"}) {
    SCOPED_TRACE(path);
    auto probe = raw.Get(path);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 200);
    EXPECT_EQ(probe->body, "ok");
    EXPECT_FALSE(probe->has_header("Set-Cookie"));
  }
  // Asked with the client's own transport, as the package's probe asks it.
  engine::HttpClient client;
  engine::HttpRequest request;
  request.url = world.Server().BaseAddress() + "probe";
  request.timeout = std::chrono::seconds(3);
  request.caFile = world.Server().CaFile();
  std::optional<engine::HttpResponse> answer;
  auto owner = std::make_shared<int>(0);
  client.Send(request, owner, [&](const engine::HttpResponse& r) { answer = r; });
  // At most 500 polls of up to 20 ms, about 10 s, which outlasts the request's own 3 s timeout.
  for (int i = 0; i < 500 && !answer; ++i) client.Poll(std::chrono::milliseconds(20));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->Answered());
  EXPECT_EQ(answer->status, 200);
  // Neither the raw probes nor the client's left a session behind on the server.
  EXPECT_EQ(world.ControlGet("state")["sessions"], 0);
}
