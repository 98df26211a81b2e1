// The control API answers only requests that carry the run's token, name a loopback Host and
// send JSON; everything else is refused before any control call runs.
#include <gtest/gtest.h>

#include "server/ControlGuard.h"
#include "tests/support/ServerTestSupport.h"

namespace {

// Send makes one plain HTTP request to the control port with just the headers a test chooses, and
// reduces the reply to a status and a body. The main test first runs a table of requests that each
// miss one condition, reads the state to see that the points are still 0, and only then runs the
// requests that must succeed. That order matters, because both tables send the same setPoints body
// for the same user. State is read through the world's own helpers, which do not go through Send.
struct Sent {
  int status = 0;
  std::string body;
};

Sent Send(servertest::TestWorld& world, const httplib::Headers& headers, const std::string& method,
          const std::string& path, const std::string& body = {}, const std::string& type = "application/json") {
  httplib::Client client("127.0.0.1", world.Server().ControlPort());
  httplib::Result result = method == "GET" ? client.Get(path.c_str(), headers)
                                           : client.Post(path.c_str(), headers, body, type.c_str());
  // No reply at all gives status 0, which equals none of the expected codes, so a failed
  // connection cannot pass as a refusal.
  if (!result) return {};
  return {result->status, result->body};
}

}  // namespace

TEST(ServerControlGuardTest, LoopbackHostNames) {
  struct Case {
    const char* host;
    bool accepted;
  };
  const Case cases[] = {
      {"127.0.0.1", true},       {"127.0.0.1:8080", true},    {"localhost", true},
      {"LocalHost:1", true},     {"localhost:", false},       {"localhost:80x", false},
      {"evil.example", false},   {"127.0.0.1.evil.com", false}, {"localhost.evil.com:80", false},
      {"", false},               {"[::1]", false},            {"127.0.0.2", false},
      {"localhost:123456", false},
  };
  for (const Case& c : cases) EXPECT_EQ(server::IsLoopbackHost(c.host), c.accepted) << c.host;
}

TEST(ServerControlGuardTest, OnlyTokenCarryingJsonRequestsToALoopbackHostAreServed) {
  servertest::TestWorld world;
  auto signedUp = [&] {
    servertest::TestClient client;
    return servertest::SignUp(client, "guard@vorlakin.test").Succeeded;
  };
  ASSERT_TRUE(signedUp());
  const std::string token = world.Server().ControlToken();
  // The wrong token in the table below has these same 64 characters in length, so it is refused
  // for its content and not its size.
  ASSERT_EQ(token.size(), 64u);
  const std::string setPoints = R"({"email":"guard@vorlakin.test","gamePoints":999999})";
  struct Case {
    const char* what;
    httplib::Headers headers;
    std::string type;
    int status;
  };
  // The rows for a bad host or type carry the right token, so 403 and 415 can come only from the
  // condition the row breaks.
  const Case refused[] = {
      {"no token", {}, "application/json", 401},
      {"a wrong token", {{"X-Control-Token", std::string(64, 'a')}}, "application/json", 401},
      {"an empty token", {{"X-Control-Token", ""}}, "application/json", 401},
      {"a web page's host", {{"X-Control-Token", token}, {"Host", "attacker.example"}}, "application/json", 403},
      {"a rebound name", {{"X-Control-Token", token}, {"Host", "127.0.0.1.nip.example:80"}}, "application/json", 403},
      {"a form post", {{"X-Control-Token", token}}, "application/x-www-form-urlencoded", 415},
      {"plain text", {{"X-Control-Token", token}}, "text/plain", 415},
  };
  for (const Case& c : refused) {
    Sent sent = Send(world, c.headers, "POST", "/control/setPoints", setPoints, c.type);
    EXPECT_EQ(sent.status, c.status) << c.what;
    EXPECT_NE(sent.body.find("\"ok\":false"), std::string::npos) << c.what;
  }
  // Reading is guarded like writing: a GET without the token gets 401 as well.
  EXPECT_EQ(Send(world, {}, "GET", "/control/state").status, 401);
  EXPECT_EQ(world.ControlGet("state")["users"][0]["gamePoints"], 0);  // nothing refused took effect

  // Port 1 is not the control port, so the port in Host is not compared with the real one. A
  // parameter after the media type, such as a charset, does not stop it counting as JSON.
  const Case served[] = {
      {"the token", {{"X-Control-Token", token}}, "application/json", 200},
      {"localhost with a port", {{"X-Control-Token", token}, {"Host", "localhost:1"}}, "application/json", 200},
      {"JSON with a charset", {{"X-Control-Token", token}}, "application/json; charset=utf-8", 200},
  };
  for (const Case& c : served) EXPECT_EQ(Send(world, c.headers, "POST", "/control/setPoints", setPoints, c.type).status, c.status) << c.what;
  EXPECT_EQ(Send(world, {{"X-Control-Token", token}}, "GET", "/control/state").status, 200);
  EXPECT_EQ(world.ControlGet("state")["users"][0]["gamePoints"], 999999);
}

TEST(ServerControlGuardTest, EachStartHasItsOwnTokenUnlessOneIsGiven) {
  servertest::TestWorld world;
  std::string first = world.Server().ControlToken();
  world.RestartServer();
  EXPECT_NE(world.Server().ControlToken(), first);
  EXPECT_EQ(world.Control("advanceClock", {{"seconds", 1}})["ok"], true);  // the helper sends the new one

  vktest::TempDir dir;
  server::ServerOptions options;
  options.dataDir = dir.Path();
  options.deployment = servertest::TestDeployment();
  options.passwordIterations = 1000;
  options.controlToken = "given-token";
  server::Server given(options);
  ASSERT_TRUE(given.Start());
  EXPECT_EQ(given.ControlToken(), "given-token");
  // The first server stops before another one starts on the same data directory.
  given.Stop();

  // The options still hold "given-token", yet with the control API off the token reads as empty
  // and the port as 0.
  options.controlApi = false;
  server::Server closed(options);
  ASSERT_TRUE(closed.Start());
  EXPECT_EQ(closed.ControlPort(), 0);
  EXPECT_EQ(closed.ControlAddress(), "");
  EXPECT_EQ(closed.ControlToken(), "");
  EXPECT_GT(closed.Port(), 0);
}
