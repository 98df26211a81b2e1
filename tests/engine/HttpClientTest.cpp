/*
 * Runs HttpClient against a local HTTPS server whose certificate comes from the test CA. A test
 * sends a request together with a watch on its owner, then polls the client until the callback has
 * run, since answers are delivered by Poll and not by Send. The server's routes record what
 * arrived or hold a reply back at a gate, which lets the tests look at headers, cookies, timeouts,
 * cancelling and owners that are gone. The last test drives the process-wide client through engine
 * frames instead of polling it directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "tests/support/HttpTestServer.h"
#include "engine/Log.h"
#include "tests/support/TestEngine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/LifetimeGuard.h"

using namespace engine;
using testsupport::HttpsTestServer;
using testsupport::PollUntil;
using testsupport::TestTls;

namespace {

// What a route received. It is a copy, so it can be read after the httplib request is gone.
struct Seen {
  std::string method, path, body, contentType, cookie;
  httplib::Headers headers;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.Server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("world", "text/plain"); });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    s.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"data":"abc"})", "application/json");
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(req.body, "application/json");
    });
    s.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      // Blocks the handler until a test opens the gate. A test that uses this route has to open
      // it, or the handler stays waiting.
      server_.HoldGate().Wait();
      res.set_content("late", "text/plain");
    });
    s.Get("/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "session=s3cr3t; Secure; HttpOnly; Path=/");
      res.set_content("ok", "text/plain");
    });
    s.Get("/whoami", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(5000, 'x'), "text/plain"); });
    server_.Start();
    client_.SetDefaultCaFile(TestTls::Get().caFile);
  }

  // Called from the route handlers, while LastSeen is called by the test; both take the lock, and
  // LastSeen returns a copy so that the result can be used without it. Only the newest request is
  // kept.
  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    seen_ = Seen{req.method, req.path, req.body, req.get_header_value("Content-Type"), req.get_header_value("Cookie"),
                 req.headers};
  }
  Seen LastSeen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  // The path goes without a leading slash, because BaseUrl already ends in one: "hello" reaches
  // the route /hello. The ten-second limit is replaced by tests that need another.
  HttpRequest Get(const std::string& path) {
    HttpRequest r;
    r.url = server_.BaseUrl() + path;
    r.timeout = std::chrono::seconds(10);
    return r;
  }

  // Sends and polls until the callback has run.
  HttpResponse Exchange(HttpRequest request) {
    // Lives on this stack frame and is written by the callback through a reference, so Exchange
    // polls until the value is there before it returns.
    std::optional<HttpResponse> got;
    client_.Send(std::move(request), owner_.Watch(), [&](const HttpResponse& r) { got = r; });
    EXPECT_TRUE(PollUntil(client_, [&] { return got.has_value(); }));
    // If polling gave up, the caller gets a response with an error and the text "no callback", and
    // its own checks fail with that instead of reading an empty optional.
    return got.value_or(HttpResponse{HttpTransportError::Other, 0, {}, "no callback"});
  }

  HttpsTestServer server_;
  HttpClient client_;
  // The owner for requests that should be answered: it lives as long as the fixture, so its watch
  // does not suppress a callback during a test.
  LifetimeGuard owner_;
  std::mutex mutex_;
  Seen seen_;
};

TEST_F(HttpClientTest, CallsBackInsidePollOnTheCallingThread) {
  bool called = false;
  std::thread::id where;
  client_.Send(Get("hello"), owner_.Watch(), [&](const HttpResponse& r) {
    called = true;
    where = std::this_thread::get_id();
    EXPECT_TRUE(r.Answered());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "world");
  });
  // Send only queues the request. Even a quick answer waits for Poll, which is what keeps the
  // callback on the polling thread.
  EXPECT_FALSE(called);
  EXPECT_EQ(client_.Pending(), 1u);
  ASSERT_TRUE(PollUntil(client_, [&] { return called; }));
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpClientTest, PostSendsTheBodyWithItsOneHeader) {
  HttpRequest r = Get("echo");
  r.method = HttpMethod::Post;
  r.body = R"({"data":"x"})";
  r.headers = {{"Content-Type", "application/json"}};
  // Exchange takes the request by value, so r keeps its body for the comparison and can be sent
  // again below.
  HttpResponse res = Exchange(r);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, r.body);
  Seen seen = LastSeen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, r.body);
  EXPECT_EQ(seen.contentType, "application/json");
  // The zero counts make sure that the client adds no header of its own; the caller's Content-Type
  // must arrive exactly once, not doubled.
  EXPECT_EQ(seen.headers.count("Expect"), 0u);
  EXPECT_EQ(seen.headers.count("Accept"), 0u);
  EXPECT_EQ(seen.headers.count("User-Agent"), 0u);
  EXPECT_EQ(seen.headers.count("Cookie"), 0u);
  EXPECT_EQ(seen.headers.count("Content-Type"), 1u);

  r.body.clear();  // an empty POST still carries its header
  res = Exchange(r);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(LastSeen().body, "");
  EXPECT_EQ(LastSeen().contentType, "application/json");
}

TEST_F(HttpClientTest, AServerErrorIsAReplyNotATransportFailure) {
  HttpRequest r = Get("fail");
  r.method = HttpMethod::Post;
  HttpResponse res = Exchange(r);
  // Answered tells whether a reply came at all, not whether it reports success: a 500 still
  // delivers its status and body.
  EXPECT_TRUE(res.Answered());
  EXPECT_EQ(res.status, 500);
  EXPECT_EQ(res.body, R"({"data":"abc"})");
}

TEST_F(HttpClientTest, AnEmptyBodyArrivesEmpty) {
  HttpResponse res = Exchange(Get("empty"));
  EXPECT_TRUE(res.Answered());
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "");
}

TEST_F(HttpClientTest, TimesOutWithinTheRequestsLimit) {
  HttpRequest r = Get("hold");
  r.timeout = std::chrono::milliseconds(300);
  auto start = std::chrono::steady_clock::now();
  HttpResponse res = Exchange(r);
  auto took = std::chrono::steady_clock::now() - start;
  // Lets the handler of the timed-out request return; the client has given up on it, but the
  // server side is still waiting at the gate.
  server_.HoldGate().Open();
  EXPECT_EQ(res.error, HttpTransportError::Timeout);
  EXPECT_FALSE(res.Answered());
  // Far above the 300 ms asked for, to allow for a slow machine, yet below the ten seconds that
  // Get would have set.
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(HttpClientTest, ARefusedConnectionIsATransportFailure) {
  testsupport::RefusingPort port;
  HttpRequest r;
  r.url = port.BaseUrl() + "hello";
  HttpResponse res = Exchange(r);
  EXPECT_EQ(res.error, HttpTransportError::CouldNotConnect);
  EXPECT_FALSE(res.detail.empty());
}

TEST_F(HttpClientTest, RefusesAServerThatTheConfiguredCaDidNotSign) {
  HttpRequest r = Get("hello");
  // A CA file on the request takes the place of the client's default for this one exchange, so the
  // server's certificate no longer checks out.
  r.caFile = TestTls::Get().otherCaFile;
  EXPECT_EQ(Exchange(r).error, HttpTransportError::Tls);
  // The system's trust does not know the test CA either.
  HttpClient plain;
  std::optional<HttpResponse> got;
  plain.Send(Get("hello"), owner_.Watch(), [&](const HttpResponse& res) { got = res; });
  ASSERT_TRUE(PollUntil(plain, [&] { return got.has_value(); }));
  EXPECT_EQ(got->error, HttpTransportError::Tls);
  // And the right CA still works afterwards.
  EXPECT_EQ(Exchange(Get("hello")).body, "world");
}

TEST_F(HttpClientTest, KeepsTheSessionCookieBetweenRequests) {
  EXPECT_EQ(Exchange(Get("whoami")).body, "");
  EXPECT_EQ(LastSeen().headers.count("Accept"), 0u);  // a GET carries no header of its own
  EXPECT_EQ(LastSeen().headers.count("Content-Type"), 0u);
  EXPECT_EQ(Exchange(Get("login")).status, 200);
  // Only the name and value come back. Secure, HttpOnly and Path are instructions to the client,
  // and Path=/ is why the cookie also goes to /echo below.
  EXPECT_EQ(Exchange(Get("whoami")).body, "session=s3cr3t");
  HttpRequest post = Get("echo");
  post.method = HttpMethod::Post;
  Exchange(post);
  EXPECT_EQ(LastSeen().cookie, "session=s3cr3t");
  client_.ClearCookies();
  EXPECT_EQ(Exchange(Get("whoami")).body, "");
  // Another client has a jar of its own.
  HttpClient other;
  other.SetDefaultCaFile(TestTls::Get().caFile);
  std::optional<HttpResponse> got;
  other.Send(Get("whoami"), owner_.Watch(), [&](const HttpResponse& r) { got = r; });
  ASSERT_TRUE(PollUntil(other, [&] { return got.has_value(); }));
  EXPECT_EQ(got->body, "");
}

TEST_F(HttpClientTest, NeverCallsBackAnOwnerThatIsGone) {
  int calls = 0;
  {
    // Destroyed at the end of this block while its transfer is still held at the gate, so no
    // answer can have come before the owner is gone.
    LifetimeGuard shortLived;
    client_.Send(Get("hold"), shortLived.Watch(), [&](const HttpResponse&) { ++calls; });
    client_.Poll();
  }
  client_.Poll();  // the transfer of a dead owner is dropped at once
  EXPECT_EQ(client_.Pending(), 0u);
  server_.HoldGate().Open();

  // An owner destroyed by an earlier callback of the same frame is not called either. Refused
  // requests are delivered together, in order, in the next frame.
  auto second = std::make_unique<LifetimeGuard>();
  int firstCalls = 0;
  // A default request has no URL and is refused, but the refusal is also delivered by Poll. The
  // first callback destroys the second owner between the two deliveries, so the watch has to be
  // checked just before each call and not once for the whole batch.
  client_.Send(HttpRequest{}, owner_.Watch(), [&](const HttpResponse&) {
    ++firstCalls;
    second.reset();
  });
  client_.Send(HttpRequest{}, second->Watch(), [&](const HttpResponse&) { ++calls; });
  client_.Poll();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(client_.Pending(), 0u);

  LifetimeGuard reset;
  client_.Send(Get("hello"), reset.Watch(), [&](const HttpResponse&) { ++calls; });
  // Reset cuts off the watches handed out so far, although the guard itself lives on. The request
  // still has to leave the pending count.
  reset.Reset();
  ASSERT_TRUE(PollUntil(client_, [&] { return client_.Pending() == 0; }));
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  int calls = 0;
  HttpRequestId a = client_.Send(Get("hello"), owner_.Watch(), [&](const HttpResponse&) { ++calls; });
  // This one is refused for its missing URL, but until Poll delivers the refusal it can be
  // cancelled like a running transfer.
  HttpRequestId b = client_.Send(HttpRequest{}, owner_.Watch(), [&](const HttpResponse&) { ++calls; });
  EXPECT_TRUE(client_.Cancel(a));
  EXPECT_TRUE(client_.Cancel(b));
  EXPECT_FALSE(client_.Cancel(a));
  client_.Poll();
  EXPECT_EQ(client_.Pending(), 0u);
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, RefusesUnsafeRequestsWithoutSendingThem) {
  struct Case { const char* what; HttpRequest request; };
  HttpRequest plainHttp = Get("hello");
  // Aims at the port where the test server really listens, so the refusal is due to the scheme and
  // not to a missing listener.
  plainHttp.url = "http://127.0.0.1:" + std::to_string(server_.Port()) + "/hello";
  HttpRequest injected = Get("echo");
  // The line break inside the value would end this header and start a Cookie header of the
  // caller's making.
  injected.headers = {{"X-Test", "a\r\nCookie: stolen"}};
  HttpRequest badName = Get("echo");
  badName.headers = {{"Bad Name", "v"}};
  HttpRequest noTimeout = Get("hello");
  noTimeout.timeout = std::chrono::milliseconds(0);
  HttpRequest spaced = Get("hello");
  spaced.url += " x";
  for (auto& c : {Case{"http", plainHttp}, Case{"crlf", injected}, Case{"name", badName}, Case{"timeout", noTimeout},
                  Case{"space", spaced}, Case{"empty", HttpRequest{}}}) {
    bool called = false;
    HttpResponse got;
    client_.Send(c.request, owner_.Watch(), [&](const HttpResponse& r) {
      called = true;
      got = r;
    });
    EXPECT_FALSE(called) << c.what;  // never inside Send
    client_.Poll();
    EXPECT_TRUE(called) << c.what;
    // InvalidRequest, rather than a connection or TLS error, shows that the request was turned
    // down before any transfer.
    EXPECT_EQ(got.error, HttpTransportError::InvalidRequest) << c.what;
  }
}

TEST_F(HttpClientTest, AReplyOverTheLimitFails) {
  // The body of /big has 5000 bytes: above the limit of 1000, below the later one of 10000. The
  // second exchange also shows that the limit can be changed between requests.
  client_.SetMaxResponseBytes(1000);
  EXPECT_EQ(Exchange(Get("big")).error, HttpTransportError::TooLarge);
  client_.SetMaxResponseBytes(10000);
  EXPECT_EQ(Exchange(Get("big")).body.size(), 5000u);
}

TEST_F(HttpClientTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
  auto sink = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(sink);
  int calls = 0;
  client_.Send(Get("hello"), owner_.Watch(), [&](const HttpResponse&) { throw std::runtime_error("boom"); });
  client_.Send(Get("hello"), owner_.Watch(), [&](const HttpResponse&) { ++calls; });
  ASSERT_TRUE(PollUntil(client_, [&] { return client_.Pending() == 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(sink->Contains(LogLevel::Exception, "boom"));
}

TEST_F(HttpClientTest, RequestsRunSideBySide) {
  int done = 0;
  // Adds 1 only if the body is the expected one, so done reaches 2 only when both answers are
  // right. If requests ran one after another, this one would wait for a gate that only the second
  // callback opens.
  client_.Send(Get("hold"), owner_.Watch(), [&](const HttpResponse& r) { done += r.body == "late"; });
  client_.Send(Get("hello"), owner_.Watch(), [&](const HttpResponse& r) {
    done += r.body == "world";
    server_.HoldGate().Open();  // the slow one finishes only after the quick one
  });
  ASSERT_TRUE(PollUntil(client_, [&] { return done == 2; }));
}

}  // namespace

namespace {

TEST_F(HttpClientTest, ACallbackMaySendAgainAndItsNestedPollDoesNothing) {
  std::vector<std::string> bodies;
  client_.Send(Get("hello"), owner_.Watch(), [&](const HttpResponse& r) {
    bodies.push_back(r.body);
    client_.Poll();  // re-entered from a callback: ignored
    // Sent from inside a callback, this request is taken up by later polls. The angle brackets
    // make its empty body visible in the list, as "<>".
    client_.Send(Get("empty"), owner_.Watch(), [&](const HttpResponse& again) { bodies.push_back("<" + again.body + ">"); });
  });
  ASSERT_TRUE(PollUntil(client_, [&] { return bodies.size() == 2; }));
  EXPECT_EQ(bodies, (std::vector<std::string>{"world", "<>"}));
}

}  // namespace

TEST(HttpClientFrameLoop, TheProcessClientIsPolledByEveryFrame) {
  engine::TestEngine engine;
  HttpsTestServer server;
  server.Server().Get("/frame", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  server.Start();
  auto& client = HttpClient::Instance();
  // Instance is shared by the whole process, so the CA set here is taken back at the end;
  // otherwise later users of the client would inherit it.
  client.SetDefaultCaFile(TestTls::Get().caFile);
  LifetimeGuard owner;
  std::optional<int> status;
  HttpRequest r;
  r.url = server.BaseUrl() + "frame";
  r.timeout = std::chrono::seconds(10);
  client.Send(std::move(r), owner.Watch(), [&](const HttpResponse& res) { status = res.status; });
  // Longer than the request's own limit of ten seconds, so a timeout is delivered as a response
  // and fails the status check, rather than ending the loop with no status.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!status && std::chrono::steady_clock::now() < end) engine.Step();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 200);
  client.SetDefaultCaFile({});
}
