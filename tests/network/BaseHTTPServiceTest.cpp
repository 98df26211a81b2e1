/*
 * Checks how requests are wrapped and how replies become ServiceReply values and then records,
 * first on hand-made responses, then through a client and a local HTTPS server. MakeBody puts the
 * enciphered text into the data field of a JSON envelope, and ReadReply undoes this for an answer.
 * The conversion functions then turn the result into a record or a failure default. Both
 * directions use the pass phrase of the network settings in force, so the fixtures install
 * settings before a service is used. Callbacks arrive while the client is polled, so the server
 * tests wait before they look at replies.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "network/client/BaseHTTPService.h"
#include "network/client/ReplyRecords.h"
#include "network/client/StringCipher.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestNetworkSettings.h"
#include "wire/AuthRecords.h"
#include "wire/MoreGamesRecords.h"
#include "wire/WithdrawRecords.h"

using namespace network;
using namespace wire;
using testsupport::kTestPassPhrase;
using Kind = ServiceReply::Kind;

namespace {

// Builds what the server would send. The cipher text is inserted without JSON escaping, which
// works because Base64 has no quotes or backslashes. Another pass phrase gives an envelope the
// client cannot open.
std::string Envelope(const std::string& plain, const std::string& pass = kTestPassPhrase) {
  return R"({"data":")" + network::StringCipher::Encrypt(plain, pass) + R"("})";
}

// A completed exchange with whatever status is given; Failure below is one that broke off in
// transport, with status 0 and no body.
engine::HttpResponse Answer(long status, std::string body) { return {engine::HttpTransportError::None, status, std::move(body), {}}; }
engine::HttpResponse Failure(engine::HttpTransportError error) { return {error, 0, {}, "detail"}; }

class ReplyRules : public ::testing::Test {
 protected:
  // Supplies the pass phrase for ciphering. These tests hand in their responses directly and need
  // no server.
  testsupport::ScopedNetworkSettings settings_{testsupport::TestNetworkConfig()};
};

}  // namespace

TEST_F(ReplyRules, TurnEachKindOfReplyIntoItsResult) {
  using engine::HttpTransportError;
  struct Case {
    const char* what;
    engine::HttpResponse response;
    // With false the body is handed on as it stands, so the text NETWORK_ERROR stays text. With
    // true the same body is no envelope and gives Empty.
    bool shouldDecrypt;
    ServiceReply expected;
  };
  const std::string plain = R"({"Succeeded":true})";
  // A transport failure is a network error whatever shouldDecrypt says. After that the body
  // decides, not the status: a 500 with a readable envelope gives its text, while a 502 with HTML
  // gives Empty. Null stands for a well-formed reply whose data is absent or null, Empty for one
  // that has no body or cannot be read.
  const Case cases[] = {
      {"time-out", Failure(HttpTransportError::Timeout), true, ServiceReply::NetworkError()},
      {"refused", Failure(HttpTransportError::CouldNotConnect), true, ServiceReply::NetworkError()},
      {"unresolvable", Failure(HttpTransportError::CouldNotResolve), true, ServiceReply::NetworkError()},
      {"certificate", Failure(HttpTransportError::Tls), false, ServiceReply::NetworkError()},
      {"empty body", Answer(200, ""), true, ServiceReply::Empty()},
      {"envelope", Answer(200, Envelope(plain)), true, ServiceReply::Text(plain)},
      {"envelope, any case", Answer(200, R"({"DATA":")" + network::StringCipher::Encrypt(plain, kTestPassPhrase) + R"("})"), true,
       ServiceReply::Text(plain)},
      {"server error with an envelope", Answer(500, Envelope(plain)), true, ServiceReply::Text(plain)},
      {"no data", Answer(200, "{}"), true, ServiceReply::Null()},
      {"null data", Answer(200, R"({"data":null})"), true, ServiceReply::Null()},
      {"null envelope", Answer(200, "null"), true, ServiceReply::Null()},
      {"bad Base64", Answer(200, R"({"data":"@@@"})"), true, ServiceReply::Empty()},
      {"wrong key", Answer(200, R"({"data":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh+sYLotte2I994KFre6Z2MTWVI9DY33Ts2USVqHQ941vA=="})"),
       true, ServiceReply::Text(plain)},
      {"another pass phrase", Answer(200, Envelope(plain, "SomeOtherPassPhrase42")), true, ServiceReply::Empty()},
      {"data not text", Answer(200, R"({"data":5})"), true, ServiceReply::Empty()},
      {"not JSON", Answer(200, "NETWORK_ERROR"), true, ServiceReply::Empty()},
      {"a proxy's error page", Answer(502, "<html><body>Bad gateway</body></html>"), true, ServiceReply::Empty()},
      {"an array", Answer(200, "[1,2]"), true, ServiceReply::Empty()},
      {"plain text kept", Answer(200, "NETWORK_ERROR"), false, ServiceReply::Text("NETWORK_ERROR")},
      {"plain empty", Answer(404, ""), false, ServiceReply::Empty()},
  };
  for (const Case& c : cases) {
    ServiceReply got = BaseHTTPService::ReadReply(c.response, c.shouldDecrypt);
    // Kind and text are compared separately, so a failing row names the kind it got as well as its
    // own label.
    EXPECT_EQ(got.kind, c.expected.kind) << c.what << ": " << ServiceReplyKindName(got.kind);
    EXPECT_EQ(got.text, c.expected.text) << c.what;
  }
}

TEST_F(ReplyRules, WrapBodiesInTheEnvelope) {
  // Neither a missing nor an empty body gets an envelope, even when ciphering is asked for.
  EXPECT_FALSE(BaseHTTPService::MakeBody(std::nullopt, true));
  EXPECT_FALSE(BaseHTTPService::MakeBody(std::string(), true));
  // Without ciphering the text still goes into the data field, and its quote has to be escaped to
  // keep the JSON valid.
  EXPECT_EQ(*BaseHTTPService::MakeBody(std::string("a\"b"), false), R"({"data":"a\"b"})");
  auto body = BaseHTTPService::MakeBody(std::string(R"({"x":1})"), true);
  ASSERT_TRUE(body);
  // The envelope is opened again and deciphered, which checks that the other side could recover
  // the exact text.
  auto envelope = FromJson<BaseHTTPService::EncryptedData>(*body);
  ASSERT_TRUE(envelope && envelope->data);
  EXPECT_EQ(network::StringCipher::Decrypt(*envelope->data, kTestPassPhrase), R"({"x":1})");
  // No pass phrase: the body cannot be made, and that is reported, not sent in clear.
  auto config = testsupport::TestNetworkConfig();
  config.passPhrase.clear();
  // Takes over from the fixture's settings until the end of the test.
  testsupport::ScopedNetworkSettings noPass(config);
  // An empty body also returns nothing, so the return value alone cannot tell a failure. This flag
  // can.
  bool failed = false;
  auto sink = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scoped(sink);
  EXPECT_FALSE(BaseHTTPService::MakeBody(std::string("secret"), true, &failed));
  EXPECT_TRUE(failed);
  // The failure is logged once, and the body that could not be enciphered must not show up in the
  // message.
  EXPECT_EQ(sink->Count(engine::LogLevel::Error), 1u);
  EXPECT_FALSE(sink->Contains(engine::LogLevel::Error, "secret"));
}

TEST(BaseHTTPService, EscapesQueryValues) {
  EXPECT_EQ(BaseHTTPService::EscapeQueryValue("abc-._~XYZ019"), "abc-._~XYZ019");
  // A space becomes %20, not a plus sign, and a real plus becomes %2B, so the two cannot be
  // confused when the query is read.
  EXPECT_EQ(BaseHTTPService::EscapeQueryValue("a b&c=d?e/f+g#h"), "a%20b%26c%3Dd%3Fe%2Ff%2Bg%23h");
  // Escaping works byte by byte: the two UTF-8 bytes of one letter give two escapes. The line
  // break is escaped as well, as it would otherwise end the request line early.
  EXPECT_EQ(BaseHTTPService::EscapeQueryValue("\xd0\x96\r\n"), "%D0%96%0D%0A");
  EXPECT_EQ(BaseHTTPService::EscapeQueryValue(""), "");
}

TEST_F(ReplyRules, MapRepliesToRecords) {
  // A coded record reports failure in its ErrorMessage: NETWORK_ERROR when the exchange failed,
  // UNKNOWN_ERROR when a reply came but gave no usable record.
  auto coded = [](ServiceReply r) { return ToCodedResponse<UserResponse>(r); };
  EXPECT_EQ(coded(ServiceReply::NetworkError()).ErrorMessage, "NETWORK_ERROR");
  EXPECT_EQ(coded(ServiceReply::Empty()).ErrorMessage, "UNKNOWN_ERROR");
  EXPECT_EQ(coded(ServiceReply::Null()).ErrorMessage, "UNKNOWN_ERROR");
  EXPECT_EQ(coded(ServiceReply::Text("null")).ErrorMessage, "UNKNOWN_ERROR");
  EXPECT_EQ(coded(ServiceReply::Text("garbage")).ErrorMessage, "UNKNOWN_ERROR");
  // 2147483648 is one more than the largest 32-bit int. The single number that does not fit makes
  // the whole record unusable, although Succeeded is true.
  EXPECT_EQ(coded(ServiceReply::Text(R"({"Succeeded":true,"User":{"GamePoints":2147483648}})")).ErrorMessage,
            "UNKNOWN_ERROR");
  // The text "NETWORK_ERROR" from the server is not a network error.
  EXPECT_EQ(coded(ServiceReply::Text("NETWORK_ERROR")).ErrorMessage, "UNKNOWN_ERROR");
  // A refusal by the server is a valid record, so its own code is passed on unchanged.
  auto refused = coded(ServiceReply::Text(R"({"Succeeded":false,"ErrorMessage":"NO_ENERGY"})"));
  EXPECT_FALSE(refused.Succeeded);
  EXPECT_EQ(refused.ErrorMessage, "NO_ENERGY");
  EXPECT_TRUE(coded(ServiceReply::Text(R"({"Succeeded":true})")).Succeeded);
  EXPECT_EQ(ToCodedResponse<AuthenticationResponse>(ServiceReply::NetworkError()).NotificationToken, "");

  // This record reports failure through a total of -1, which keeps it apart from a history with
  // zero withdrawals.
  EXPECT_EQ(ToUncodedResponse<WithdrawHistoryResponse>(ServiceReply::NetworkError()).TotalWithdraws, -1);
  EXPECT_EQ(ToUncodedResponse<WithdrawHistoryResponse>(ServiceReply::Text("null")).TotalWithdraws, -1);
  EXPECT_EQ(ToUncodedResponse<WithdrawHistoryResponse>(ServiceReply::Text(R"({"TotalWithdraws":3})")).TotalWithdraws, 3);
  // Here failure is an empty optional, whether the reply had no content or was broken JSON.
  EXPECT_FALSE(ToOptionalRecord<MoreGamesResponse>(ServiceReply::Empty()));
  EXPECT_FALSE(ToOptionalRecord<MoreGamesResponse>(ServiceReply::Text("{")));
  EXPECT_TRUE(ToOptionalRecord<MoreGamesResponse>(ServiceReply::Text(R"({"Succeeded":true,"GamesData":[]})")));
}

namespace {

// Runs a real client against a local server. The handlers run on the server's threads, so what
// they record is shared with the test under mutex_.
class BaseHTTPServiceTest : public ::testing::Test {
 protected:
  // The routes are registered before the server starts. The settings come last because they need
  // its address and the certificate file with which the client accepts it.
  void SetUp() override {
    auto& s = server_.Server();
    s.Post("/api/user/RegisterPoints", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      auto envelope = FromJson<BaseHTTPService::EncryptedData>(req.body);
      // The server deciphers the request itself and answers SAME only if it gets exactly kBody. A
      // body without a usable envelope becomes "?" and so gives DIFF.
      std::string plain = envelope && envelope->data ? network::StringCipher::Decrypt(*envelope->data, kTestPassPhrase) : "?";
      res.set_content(Envelope(R"({"Succeeded":true,"ErrorMessage":")" + std::string(plain == kBody ? "SAME" : "DIFF") + "\"}"),
                      "application/json");
    });
    s.Post("/api/user/empty", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.status = 200;
    });
    // Sends the gameId back as enciphered plain text, which shows that the query arrived and that
    // a reply's content need not be JSON.
    s.Get("/api/ServerStatus/status", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(Envelope("game=" + req.get_param_value("gameId")), "application/json");
    });
    s.Get("/api/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 502;
      res.set_content("<html>Bad gateway</html>", "text/html");
    });
    // Unlike the route above, this error status comes with a readable envelope, so its content
    // should reach the caller.
    s.Get("/api/crash", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(Envelope(R"({"Succeeded":false,"ErrorMessage":"SERVER"})"), "application/json");
    });
    server_.Start();
    settings_.emplace(testsupport::TestNetworkConfig(server_.BaseUrl(), testsupport::TestTls::Get().caFile.string()));
  }

  // Keeps only the latest request, so a test must look at it before sending another.
  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    method_ = req.method;
    body_ = req.body;
    contentType_ = req.get_header_value("Content-Type");
    // Kept separately because reading a missing header gives an empty string, the same as a header
    // without a value.
    hasContentType_ = req.has_header("Content-Type");
  }

  // Polls until n replies have arrived.
  bool Await(const std::vector<ServiceReply>& replies, size_t n) {
    // The callbacks fill replies while this polls, on the test's own thread, so that vector needs
    // no lock.
    return testsupport::PollUntil(client_, [&] { return replies.size() >= n; });
  }

  // Compared character by character with the deciphered request, so it is sent exactly as written.
  static constexpr const char* kBody = R"({"Points":1})";
  testsupport::HttpsTestServer server_;
  std::optional<testsupport::ScopedNetworkSettings> settings_;  // made once the server has its port
  engine::HttpClient client_;
  std::mutex mutex_;
  std::string method_, body_, contentType_;
  bool hasContentType_ = false;
};

}  // namespace

TEST_F(BaseHTTPServiceTest, PostsAnEnvelopeAndDeciphersTheReply) {
  BaseHTTPService service(client_);
  std::vector<ServiceReply> replies;
  service.Post("api/user/RegisterPoints", std::string(kBody), [&](const ServiceReply& r) { replies.push_back(r); });
  EXPECT_TRUE(replies.empty());  // never inside the call
  ASSERT_TRUE(Await(replies, 1));
  EXPECT_EQ(replies[0], ServiceReply::Text(R"({"Succeeded":true,"ErrorMessage":"SAME"})"));
  // Taken after the wait, because these fields are written on a server thread.
  std::lock_guard lock(mutex_);
  EXPECT_EQ(method_, "POST");
  EXPECT_EQ(contentType_, "application/json");
  // With start position 0, rfind can only match at the very beginning, so this tests the prefix.
  EXPECT_EQ(body_.rfind(R"({"data":")", 0), 0u);
  EXPECT_EQ(body_.find("Points"), std::string::npos);  // not in clear
}

TEST_F(BaseHTTPServiceTest, PostsAnEmptyBodyWithoutAnEnvelope) {
  BaseHTTPService service(client_);
  std::vector<ServiceReply> replies;
  // An empty string goes out as an empty body, not as an envelope around enciphered nothing. The
  // JSON content type is sent all the same.
  service.Post("api/user/empty", std::string(), [&](const ServiceReply& r) { replies.push_back(r); });
  ASSERT_TRUE(Await(replies, 1));
  EXPECT_EQ(replies[0], ServiceReply::Empty());
  std::lock_guard lock(mutex_);
  EXPECT_EQ(body_, "");
  EXPECT_EQ(contentType_, "application/json");
}

TEST_F(BaseHTTPServiceTest, GetsWithTheQueryAndNoHeader) {
  BaseHTTPService service(client_);
  std::vector<ServiceReply> replies;
  // The query is part of the path given to Get. A GET has no body and therefore must not carry a
  // Content-Type.
  service.Get("api/ServerStatus/status?gameId=vorlakin&gameSettingsVersion=-1", [&](const ServiceReply& r) { replies.push_back(r); });
  ASSERT_TRUE(Await(replies, 1));
  EXPECT_EQ(replies[0], ServiceReply::Text("game=vorlakin"));
  std::lock_guard lock(mutex_);
  EXPECT_EQ(method_, "GET");
  EXPECT_FALSE(hasContentType_);
}

TEST_F(BaseHTTPServiceTest, HandsOnServerErrorsAndUnreadableReplies) {
  auto sink = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scoped(sink);
  BaseHTTPService service(client_);
  std::vector<ServiceReply> replies;
  // The status of 500 does not hide the answer: the envelope is opened and the server's own error
  // code comes through.
  service.Get("api/crash", [&](const ServiceReply& r) { replies.push_back(r); });
  ASSERT_TRUE(Await(replies, 1));
  EXPECT_EQ(ToCodedResponse<UserResponse>(replies[0]).ErrorMessage, "SERVER");
  // The token is there for the log check below. The warning must name the path, but no logged line
  // may contain the query's value.
  service.Get("api/broken?token=abc123", [&](const ServiceReply& r) { replies.push_back(r); });
  ASSERT_TRUE(Await(replies, 2));
  EXPECT_EQ(replies[1], ServiceReply::Empty());
  EXPECT_TRUE(sink->Contains(engine::LogLevel::Warning, "api/broken"));
  for (const auto& line : sink->Lines()) EXPECT_EQ(line.text.find("abc123"), std::string::npos) << line.text;
}

TEST_F(BaseHTTPServiceTest, AFailedConnectionIsANetworkError) {
  // Connections to this address are refused, so the request fails in transport before there is any
  // HTTP status.
  testsupport::RefusingPort port;
  testsupport::ScopedNetworkSettings refusing(testsupport::TestNetworkConfig(port.BaseUrl()));
  BaseHTTPService service(client_);
  std::vector<ServiceReply> replies;
  service.Post("api/user/RegisterPoints", std::string(kBody), [&](const ServiceReply& r) { replies.push_back(r); });
  ASSERT_TRUE(Await(replies, 1));
  EXPECT_EQ(replies[0], ServiceReply::NetworkError());
  // A body that cannot be enciphered is not sent and ends as a network error too.
  auto config = testsupport::TestNetworkConfig(server_.BaseUrl());
  config.passPhrase.clear();
  testsupport::ScopedNetworkSettings noPass(config);
  engine::ScopedLogSink quiet(std::make_shared<engine::CaptureLogSink>());
  service.Post("api/user/RegisterPoints", std::string(kBody), [&](const ServiceReply& r) { replies.push_back(r); });
  // Still one reply: even a failure known at once is not reported from inside Post but on a later
  // poll. Callers can rely on this order in both cases.
  EXPECT_EQ(replies.size(), 1u);
  ASSERT_TRUE(Await(replies, 2));
  EXPECT_EQ(replies[1], ServiceReply::NetworkError());
  std::lock_guard lock(mutex_);
  EXPECT_EQ(body_, "");  // the server saw nothing
}

TEST_F(BaseHTTPServiceTest, CallsMadeButNotStartedSendNothing) {
  BaseHTTPService service(client_);
  std::vector<ServiceReply> replies;
  // GetCall only prepares the request. Polling does not send it, and nothing is pending until
  // Start.
  auto call = service.GetCall("api/ServerStatus/status?gameId=x", true, [&](const ServiceReply& r) { replies.push_back(r); });
  client_.Poll();
  EXPECT_EQ(client_.Pending(), 0u);
  EXPECT_FALSE(call.Started());
  call.Start();
  // A second Start does nothing, so one request is pending, not two.
  call.Start();
  EXPECT_TRUE(call.Started());
  EXPECT_EQ(client_.Pending(), 1u);
  ASSERT_TRUE(Await(replies, 1));
  EXPECT_EQ(replies[0], ServiceReply::Text("game=x"));

  // PostCall takes a finished body and does no wrapping, so the envelope is made first with
  // MakeBody.
  auto post = service.PostCall("api/user/RegisterPoints", BaseHTTPService::MakeBody(std::string(kBody), true), true,
                               [&](const ServiceReply& r) { replies.push_back(r); });
  post.Start();
  ASSERT_TRUE(Await(replies, 2));
  EXPECT_EQ(replies[1], ServiceReply::Text(R"({"Succeeded":true,"ErrorMessage":"SAME"})"));
}

TEST_F(BaseHTTPServiceTest, AGoneOrStoppedServiceIsNotCalledBack) {
  std::vector<ServiceReply> replies;
  // Declared outside the block so that it outlives the service that made it.
  BaseHTTPService::Call late;
  {
    BaseHTTPService service(client_);
    // Already started when the service is destroyed at the end of the block. The client may still
    // finish the exchange, but the callback must not run.
    service.Get("api/ServerStatus/status?gameId=x", [&](const ServiceReply& r) { replies.push_back(r); });
    late = service.GetCall("api/ServerStatus/status?gameId=y", true, [&](const ServiceReply& r) { replies.push_back(r); });
  }
  late.Start();  // its service is gone: nothing is sent
  BaseHTTPService stopped(client_);
  stopped.Get("api/ServerStatus/status?gameId=z", [&](const ServiceReply& r) { replies.push_back(r); });
  // Cuts off the callback of the request just made, while the service itself stays alive.
  stopped.StopRequests();
  // Waiting until nothing is pending matters: an empty list checked earlier would only show that
  // no answer had arrived yet.
  ASSERT_TRUE(testsupport::PollUntil(client_, [&] { return client_.Pending() == 0; }));
  EXPECT_TRUE(replies.empty());
  // A stopped service still serves new calls.
  stopped.Get("api/ServerStatus/status?gameId=w", [&](const ServiceReply& r) { replies.push_back(r); });
  ASSERT_TRUE(Await(replies, 1));
  EXPECT_EQ(replies[0], ServiceReply::Text("game=w"));
}
