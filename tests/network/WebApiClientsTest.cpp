// The four web API clients against a scripted local HTTPS server: what each call sends, and
// what each family of calls makes of every kind of reply.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>

#include "tests/support/HttpTestServer.h"
#include "network/client/AccountManager.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/GameNotificationManager.h"
#include "network/client/GameSettings.h"
#include "network/client/GeneralHTTPService.h"
#include "network/client/PushTokenStore.h"
#include "network/client/StringCipher.h"
#include "network/client/UserHTTPService.h"
#include "network/client/WithdrawHTTPService.h"
#include "PackageTestFixture.h"

using namespace network;
using namespace wire;
using testsupport::kTestPassPhrase;

namespace {

// Builds a reply the clients can open: the text is enciphered with the test pass phrase and placed
// in the "data" field. The ciphertext is spliced into the JSON as it is, so it must need no
// escaping.
std::string Envelope(const std::string& plain) {
  return R"({"data":")" + network::StringCipher::Encrypt(plain, kTestPassPhrase) + R"("})";
}

// One request as the server saw it. The target keeps the query string with its percent-encoding,
// so tests can compare escaping and parameter order exactly.
struct Seen {
  std::string method, target, body;  // body deciphered
  std::string rawBody;
};

// Fixture that joins the four services, through one shared HttpClient, to a local HTTPS server. A
// test sets the reply, makes a call through Run, then looks at what the callback got or at what
// the server recorded.
class WebApiClientsTest : public testsupport::PackageTest {
 protected:
  WebApiClientsTest() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a server thread while the test reads and writes the same members from
      // its own, so reply_ and seen_ are touched only under this lock.
      std::lock_guard lock(mutex_);
      Seen seen{req.method, req.target, "", req.body};
      if (!req.body.empty()) {
        auto envelope = FromJson<BaseHTTPService::EncryptedData>(req.body);
        // A body that does not parse as an envelope, or has null data, is recorded as a marker
        // text, so a later comparison with the expected body fails visibly instead of throwing
        // here.
        seen.body = envelope && envelope->data ? network::StringCipher::Decrypt(*envelope->data, kTestPassPhrase) : "<not an envelope>";
      }
      seen_.push_back(seen);
      res.set_content(reply_, "application/json");
    };
    // The pattern matches every path, so a call to a wrong endpoint is still answered and
    // recorded, and the test can report the wrong target.
    server_.Server().Get(".*", handler);
    server_.Server().Post(".*", handler);
    server_.Start();
    // Set only after Start, because the configuration needs the server's base URL. The certificate
    // authority file lets the client accept the test server's certificate.
    serverSettings_.emplace(testsupport::TestNetworkConfig(server_.BaseUrl(), testsupport::TestTls::Get().caFile.string()));
  }

  // The reply stays in force for every later request until it is replaced, so one Reply can serve
  // several calls in a loop.
  void Reply(std::string body) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(body);
  }
  std::vector<Seen> SeenRequests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  Seen Last() {
    std::lock_guard lock(mutex_);
    return seen_.empty() ? Seen{} : seen_.back();
  }
  // Runs one call and waits for its callback; the count of callbacks after the transfers end.
  int Run(const std::function<void(std::function<void()>)>& call) {
    // The call is handed a function that only counts. The counter is captured by reference, so the
    // callback must run before Run returns.
    int calls = 0;
    call([&] { ++calls; });
    // Waits for both conditions: a callback alone could leave a transfer open, and an empty queue
    // alone could come before the callback.
    testsupport::PollUntil(client_, [&] { return calls > 0 && client_.Pending() == 0; });
    // The extra polls give a wrongly repeated callback the chance to run and be counted, which is
    // what makes a result of exactly 1 meaningful.
    for (int i = 0; i < 3; ++i) client_.Poll();
    return calls;
  }
  // Gives the run a current account. RefreshConnectedGames sends nothing without one, so tests
  // that expect its request call this first.
  void SignedIn() {
    User u;
    u.Email = "a@b.c";
    AccountManager::SetAccount(u, "email", std::nullopt);
  }

  testsupport::HttpsTestServer server_;
  std::optional<testsupport::ScopedNetworkSettings> serverSettings_;
  // Declared before the services because each of them is constructed from it, and members are
  // initialised in the order of declaration.
  engine::HttpClient client_;
  AuthenticationHTTPService auth_{client_};
  UserHTTPService user_{client_};
  GeneralHTTPService general_{client_};
  WithdrawHTTPService withdraw_{client_};
  std::mutex mutex_;
  // The default is a readable success, so a test that cares only about the request need not script
  // a reply.
  std::string reply_ = Envelope(R"({"Succeeded":true})");
  std::vector<Seen> seen_;
};

// Every reply kind the server (or no server) can give.
struct ReplyKind {
  const char* what;
  std::optional<std::string> body;  // nothing: no server answers
};

// The kinds fail at successive stages: the connection, the outer JSON, the missing data, the
// deciphered text, the shape of the record and the kind of a field. A client that handles only
// some stages fails on a named entry.
std::vector<ReplyKind> FailureKinds() {
  // Nothing and an empty string are different cases: the first means no server answers, the second
  // means a server answers with no bytes. That is why the empty body is spelled as an explicit
  // string.
  return {{"no connection", std::nullopt},
          {"an empty body", std::string()},
          {"an envelope without data", std::string(R"({"data":null})")},
          {"not an envelope", std::string("<html>502</html>")},
          {"garbage inside", Envelope("garbage")},
          {"an array inside", Envelope("[1,2]")},
          {"a number inside", Envelope("5")},
          {"null inside", Envelope("null")},
          {"a record of the wrong kinds", Envelope(R"({"Succeeded":"yes"})")}};
}

}  // namespace

// Runs a table of calls and compares the method, target and deciphered body of the single request
// each one makes.
TEST_F(WebApiClientsTest, EveryCallSendsItsEndpointQueryAndBody) {
  struct Case {
    const char* what;
    std::function<void(std::function<void()>)> call;
    const char* method;
    std::string target;
    std::string body;  // exact deciphered body, or a regex when it starts with "~"
  };
  // Turns the plain completion function into a callback that accepts any response type and ignores
  // it. FetchServerConfig takes a callback without arguments, so its row passes the function
  // directly.
  auto done = [](std::function<void()> d) { return [d](const auto&) { d(); }; };
  // These are the versions sent when neither settings nor notifications have been stored: -1 for
  // settings and 0 for notifications.
  const std::string versions = "&gameSettingsVersion=-1&notificationsVersion=0";
  // Matches a random (version 4) UUID in lower case: the third group starts with 4 and the fourth
  // with 8, 9, a or b. The value differs on every run, so only its form can be checked.
  const std::string guid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";
  // The record names another game, yet the expected body says "vorlakin": SyncOfflinePoints puts
  // in the current game. The identifier must go out unchanged, unlike in RegisterPoints, which
  // makes a new one.
  PointsSyncDTO offline;
  offline.GameId = "another";
  offline.Points = 40;
  offline.SyncGUID = "00000000-0000-4000-8000-000000000007";
  offline.UserEmail = "a@b.c";
  offline.EnergyToSync = 3;
  // Arguments are chosen to need care: "id tok/en" must arrive as id%20tok%2Fen and "t&1" as
  // t%261, or the query would split wrongly. The flag of RegisterPoints selects the field: 500
  // with true lands in SurveyPoints and leaves Points at 0, while 25 with false does the reverse.
  // A user name goes out as bare text, so its quote is not escaped.
  std::vector<Case> cases = {
      {"configuration", [&](auto d) { auth_.FetchServerConfig(d); }, "GET",
       "/api/ServerStatus/status?gameId=vorlakin" + versions, ""},
      {"provider sign-in", [&](auto d) { auth_.SignInWithProvider("google", "id tok/en", done(d)); }, "GET",
       "/api/auth/login?provider=google&token=id%20tok%2Fen&gameId=vorlakin" + versions, ""},
      {"sign-up", [&](auto d) { auth_.SignInWithEmail("a@b.c", "cGFzcw==", true, done(d)); }, "POST",
       "/api/auth/createAccountWithEmail",
       R"({"email":"a@b.c","password":"cGFzcw==","notificationToken":null,"gameId":"vorlakin","gameSettingsVersion":-1,"notificationsVersion":0})"},
      {"e-mail sign-in", [&](auto d) { auth_.SignInWithEmail("a@b.c", "cGFzcw==", false, done(d)); }, "POST",
       "/api/auth/loginEmail",
       R"({"email":"a@b.c","password":"cGFzcw==","notificationToken":null,"gameId":"vorlakin","gameSettingsVersion":-1,"notificationsVersion":0})"},
      {"link", [&](auto d) { auth_.LinkProvider("facebook", "t&1", done(d)); }, "GET",
       "/api/auth/linkProvider?provider=facebook&token=t%261", ""},
      {"password reset", [&](auto d) { auth_.RequestPasswordReset("a@b.c", done(d)); }, "POST",
       "/api/auth/requestPasswordReset", R"({"email":"a@b.c"})"},
      {"verification mail", [&](auto d) { auth_.RequestEmailVerification("a@b.c", done(d)); }, "POST",
       "/api/auth/requestEmailVerification", R"({"email":"a@b.c"})"},
      {"verification", [&](auto d) { auth_.VerifyEmailAccount("a@b.c", "123456", done(d)); }, "POST",
       "/api/auth/verifyAccount", R"({"email":"a@b.c","code":"123456"})"},
      {"sign-out", [&](auto d) { auth_.SignOut(done(d)); }, "GET", "/api/auth/signout", ""},
      {"user name", [&](auto d) { user_.SetUsername("name\"x", done(d)); }, "POST", "/api/user/setUsername", "name\"x"},
      {"referral", [&](auto d) { user_.SetReferral("friend_1", done(d)); }, "POST", "/api/user/setReferral", "friend_1"},
      {"connected games", [&](auto d) { user_.RefreshConnectedGames(done(d)); }, "GET", "/api/user/refreshConnectedGames", ""},
      {"survey points", [&](auto d) { user_.RegisterPoints(500, true, "a@b.c", 3, "", Decimal(), done(d)); }, "POST",
       "/api/user/RegisterPoints",
       "~" + std::string(R"(\{"GameId":"vorlakin","Points":0,"SurveyPoints":500,"PointsHeight":3,"eCPM":0\.0,"SyncGUID":")") +
           guid +
           R"(","AdsProvider":"","IsSyncingGuestPoints":false,"UserEmail":"a@b\.c","EnergyToSync":0,"energyRechargeTimestamp":"0001-01-01T00:00:00\.0000000Z"\})"},
      {"ad points", [&](auto d) { user_.RegisterPoints(25, false, "a@b.c", 1, "Unity", *Decimal::Parse("1.5"), done(d)); },
       "POST", "/api/user/RegisterPoints",
       "~" + std::string(R"(\{"GameId":"vorlakin","Points":25,"SurveyPoints":0,"PointsHeight":1,"eCPM":1\.5,"SyncGUID":")") +
           guid + R"(","AdsProvider":"Unity",.*)"},
      {"offline points", [&](auto d) { user_.SyncOfflinePoints(offline, done(d)); }, "POST", "/api/user/SyncOfflinePoints",
       R"({"GameId":"vorlakin","Points":40,"SurveyPoints":0,"PointsHeight":0,"eCPM":0.0,"SyncGUID":"00000000-0000-4000-8000-000000000007","AdsProvider":null,"IsSyncingGuestPoints":false,"UserEmail":"a@b.c","EnergyToSync":3,"energyRechargeTimestamp":"0001-01-01T00:00:00.0000000Z"})"},
      {"deletion", [&](auto d) { user_.DeleteAccount("a@b.c", done(d)); }, "POST", "/api/user/deleteAccount",
       R"({"UserEmail":"a@b.c"})"},
      {"all games", [&](auto d) { general_.FetchAllGames(done(d)); }, "GET", "/api/serverstatus/allgames", ""},
      {"cash-out", [&](auto d) { withdraw_.RequestWithdraw(Currency::ETH, "0xabc", WithdrawType::Blockchain, done(d)); },
       "POST", "/api/withdraw/requestWithdraw",
       R"({"Currency":"ETH","WalletAddressOrEmail":"0xabc","WithdrawType":"Blockchain"})"},
      {"quotes", [&](auto d) { withdraw_.GetWithdrawPriceQuotes(done(d)); }, "GET", "/api/withdraw/getWithdrawPriceQuotes", ""},
      {"pending cash-out", [&](auto d) { withdraw_.GetUserPendingWithdraw(done(d)); }, "GET",
       "/api/withdraw/getUserPendingWithdraw", ""},
      {"history count", [&](auto d) { withdraw_.getWithdrawHistoryCount(done(d)); }, "GET",
       "/api/withdraw/getWithdrawHistoryCount", ""},
      {"history", [&](auto d) { withdraw_.getWithdrawHistory(done(d)); }, "GET", "/api/withdraw/getWithdrawHistory", ""},
  };
  // Needed for the connected games row, which would otherwise call back without sending a request.
  SignedIn();
  Reply(Envelope(R"({"Succeeded":false,"ErrorMessage":"NO"})"));  // keeps the stored versions as they are
  for (const Case& c : cases) {
    size_t before = SeenRequests().size();
    EXPECT_EQ(Run(c.call), 1) << c.what;
    // Exactly one new request is required, which rules out retries. Stopping here also keeps Last
    // from returning the request of an earlier row.
    ASSERT_EQ(SeenRequests().size(), before + 1) << c.what;
    Seen seen = Last();
    EXPECT_EQ(seen.method, c.method) << c.what;
    EXPECT_EQ(seen.target, c.target) << c.what;
    // The pattern has to match the whole body, so an extra or missing field fails unless the
    // pattern leaves that part open, as the ad points row does with its closing ".*".
    if (!c.body.empty() && c.body[0] == '~')
      EXPECT_TRUE(std::regex_match(seen.body, std::regex(c.body.substr(1)))) << c.what << ": " << seen.body;
    else
      EXPECT_EQ(seen.body, c.body) << c.what;
  }
  EXPECT_EQ(Engine().random().Draws(), 0);  // sync identifiers never come from the game's random
}

// Stores a push token and both versions, then checks that the two kinds of sign-in pick them up.
// In the query the token parameter appears only when a token is stored; in the e-mail body the
// field is present either way and is null without one.
TEST_F(WebApiClientsTest, AProviderSignInCarriesTheStoredPushTokenBeforeTheGame) {
  ASSERT_TRUE(PushTokenStore::Set("push:token/1"));
  GameSettings stored;
  stored.Version = 3;
  // Saved under the key the clients read their version from, so the request carries 3 in place of
  // -1.
  ASSERT_TRUE(EncryptedSave::secureSave(EncryptedSaveKeys::GameSettings, stored));
  NotificationsDataDTO notes;
  notes.Version = 7;
  ASSERT_TRUE(GameNotificationManager::SaveNotifications(notes));
  Run([&](auto d) { auth_.SignInWithProvider("facebook", "tok", [d](const auto&) { d(); }); });
  EXPECT_EQ(Last().target,
            "/api/auth/login?provider=facebook&token=tok&notificationToken=push%3Atoken%2F1&gameId=vorlakin"
            "&gameSettingsVersion=3&notificationsVersion=7");
  Run([&](auto d) { auth_.SignInWithEmail("a@b.c", "cA==", false, [d](const auto&) { d(); }); });
  EXPECT_NE(Last().body.find(R"("notificationToken":"push:token/1","gameId":"vorlakin","gameSettingsVersion":3,"notificationsVersion":7)"),
            std::string::npos)
      << Last().body;
  // The token went through two sign-ins by now, and no log line may contain it as stored.
  for (const auto& line : Engine().log().Lines()) EXPECT_EQ(line.text.find("push:token"), std::string::npos);
}

TEST_F(WebApiClientsTest, TheUserNameIsTheEnvelopesDataWithoutQuoting) {
  SignedIn();
  bool succeeded = false;
  Run([&](auto d) { user_.SetUsername("Player_7", [&, d](const UserResponse& r) { succeeded = r.Succeeded; d(); }); });
  EXPECT_TRUE(succeeded);
  // Starts from the raw body to show both layers: the outside is a JSON envelope, while the
  // deciphered inside is the name itself and not a JSON string.
  auto envelope = FromJson<BaseHTTPService::EncryptedData>(Last().rawBody);
  ASSERT_TRUE(envelope && envelope->data);
  EXPECT_EQ(network::StringCipher::Decrypt(*envelope->data, kTestPassPhrase), "Player_7");  // not "\"Player_7\""
}

// Crosses every reply kind with calls of three response types. No account is set, so these calls
// also work for a guest.
TEST_F(WebApiClientsTest, RecordCallsMakeAFailureRecordOfEveryUnreadableReply) {
  struct Call {
    const char* what;
    std::function<void(std::function<void(bool, std::string)>)> run;  // Succeeded, ErrorMessage
  };
  std::vector<Call> calls = {
      {"auth", [&](auto got) { auth_.SignOut([got](const AuthenticationResponse& r) { got(r.Succeeded, r.ErrorMessage.value_or("<none>")); }); }},
      {"e-mail sign-in", [&](auto got) { auth_.SignInWithEmail("a@b.c", "cA==", false, [got](const AuthenticationResponse& r) { got(r.Succeeded, r.ErrorMessage.value_or("<none>")); }); }},
      {"user", [&](auto got) { user_.SetReferral("abc", [got](const UserResponse& r) { got(r.Succeeded, r.ErrorMessage.value_or("<none>")); }); }},
      {"points", [&](auto got) { user_.RegisterPoints(5, false, "a@b.c", 1, "Unity", Decimal(), [got](const UserResponse& r) { got(r.Succeeded, r.ErrorMessage.value_or("<none>")); }); }},
      {"cash-out", [&](auto got) { withdraw_.RequestWithdraw(Currency::USD, "p@q.r", WithdrawType::PayPal, [got](const RequestWithdrawResponse& r) { got(r.Succeeded, r.ErrorMessage.value_or("<none>")); }); }},
  };
  std::vector<ReplyKind> kinds = FailureKinds();
  kinds.push_back({"a refusal", Envelope(R"({"Succeeded":false,"ErrorMessage":"NO_ENERGY"})")});
  kinds.push_back({"a success", Envelope(R"({"Succeeded":true,"ErrorMessage":null,"GameUserData":{"RechargeTimestamp":null}})")});
  for (const ReplyKind& kind : kinds) {
    // No answer gives NETWORK_ERROR, an answer that cannot be read gives UNKNOWN_ERROR, and a
    // readable record keeps its own message. The kind is made a std::string because comparing two
    // char pointers would compare addresses.
    std::string expected = !kind.body ? "NETWORK_ERROR"
                           : std::string(kind.what) == "a refusal" ? "NO_ENERGY"
                           : std::string(kind.what) == "a success" ? "<none>"
                                                                    : "UNKNOWN_ERROR";
    // Both live until the end of the iteration, so the refusing port is in force for all calls of
    // this kind. The settings are destroyed before the port they point to, and the next kind
    // reaches the scripted server again.
    std::optional<testsupport::RefusingPort> port;
    std::optional<testsupport::ScopedNetworkSettings> refusing;
    if (!kind.body) {
      port.emplace();
      refusing.emplace(testsupport::TestNetworkConfig(port->BaseUrl()));
    } else {
      Reply(*kind.body);
    }
    for (const Call& call : calls) {
      bool succeeded = false;
      std::string code;
      // The completion function is copied because the lambda that received it has returned when
      // the reply arrives. The two results are captured by reference, which holds because Run
      // waits for the callback.
      int n = Run([&](auto d) { call.run([&, d](bool s, std::string c) { succeeded = s; code = c; d(); }); });
      EXPECT_EQ(n, 1) << kind.what << " / " << call.what;
      EXPECT_EQ(code, expected) << kind.what << " / " << call.what;
      EXPECT_EQ(succeeded, expected == "<none>") << kind.what << " / " << call.what;
    }
  }
}

// Both calls give nothing for a reply they cannot read, but they treat a readable refusal
// differently: the refresh gives nothing, and the games list is still handed over.
TEST_F(WebApiClientsTest, GamesCallsReportEveryFailureAsNothing) {
  SignedIn();
  std::vector<ReplyKind> kinds = FailureKinds();
  kinds.push_back({"a refusal", Envelope(R"({"Succeeded":false,"GamePoints":9,"GamesData":[]})")});
  // One record serves both calls, each reading its own fields. The null in isFeatured shows that a
  // null inside a list item does not spoil the list.
  kinds.push_back({"a success", Envelope(R"({"Succeeded":true,"GamePoints":9,"ConnectedGames":["x"],"GamesData":[{"GameId":"x","isFeatured":null}]})")});
  for (const ReplyKind& kind : kinds) {
    bool success = std::string(kind.what) == "a success";
    std::optional<testsupport::RefusingPort> port;
    std::optional<testsupport::ScopedNetworkSettings> refusing;
    if (!kind.body) {
      port.emplace();
      refusing.emplace(testsupport::TestNetworkConfig(port->BaseUrl()));
    } else {
      Reply(*kind.body);
    }
    std::optional<UserRefreshGamesResponse> refresh;
    EXPECT_EQ(Run([&](auto d) { user_.RefreshConnectedGames([&, d](const auto& r) { refresh = r; d(); }); }), 1) << kind.what;
    EXPECT_EQ(refresh.has_value(), success) << kind.what;
    if (success) {
      EXPECT_EQ(refresh->GamePoints, 9);
    }
    std::optional<std::vector<GameItem>> games;
    EXPECT_EQ(Run([&](auto d) { general_.FetchAllGames([&, d](const auto& g) { games = g; d(); }); }), 1) << kind.what;
    // The games list is the record's list whatever its Succeeded.
    bool listed = success || std::string(kind.what) == "a refusal";
    // A refusal carries an empty list, and an empty list is still a value. Callers can therefore
    // tell "no games" from "could not be read".
    EXPECT_EQ(games.has_value(), listed) << kind.what;
    if (success) {
      ASSERT_EQ(games->size(), 1u);
      EXPECT_EQ((*games)[0].GameId, "x");
    }
  }
}

// These callbacks receive a record in every case, so a failure has to be recognised from its
// contents: Succeeded is false and, for the history, the total is -1.
TEST_F(WebApiClientsTest, QuoteAndHistoryCallsGiveTheirErrorRecordForEveryFailure) {
  std::vector<ReplyKind> kinds = FailureKinds();
  kinds.push_back({"a refusal", Envelope(R"({"Succeeded":false,"TotalWithdraws":0,"isPaypalAvailable":true})")});
  kinds.push_back({"a success", Envelope(R"({"Succeeded":true,"TotalWithdraws":2,"Withdraws":[],"CreditsToETH":0.5,"pendingWithdraw":{"TotalCredits":7}})")});
  for (const ReplyKind& kind : kinds) {
    std::string what = kind.what;
    bool read = what == "a success" || what == "a refusal";
    std::optional<testsupport::RefusingPort> port;
    std::optional<testsupport::ScopedNetworkSettings> refusing;
    if (!kind.body) {
      port.emplace();
      refusing.emplace(testsupport::TestNetworkConfig(port->BaseUrl()));
    } else {
      Reply(*kind.body);
    }
    WithdrawPriceResponse quotes;
    // Preset to true so that a failure passes only if the callback really overwrites the record.
    quotes.Succeeded = true;
    EXPECT_EQ(Run([&](auto d) { withdraw_.GetWithdrawPriceQuotes([&, d](const auto& r) { quotes = r; d(); }); }), 1);
    EXPECT_EQ(quotes.Succeeded, what == "a success") << what;
    // Only the refusal's record sets this flag, so seeing it proves that a readable refusal is
    // passed on as it came and not replaced by the error record.
    EXPECT_EQ(quotes.isPaypalAvailable, what == "a refusal") << what;
    PendingWithdrawResponse pending;
    EXPECT_EQ(Run([&](auto d) { withdraw_.GetUserPendingWithdraw([&, d](const auto& r) { pending = r; d(); }); }), 1);
    // The refusal has no pendingWithdraw field, so it leaves the value empty just as an unreadable
    // reply does.
    EXPECT_EQ(pending.pendingWithdraw.has_value(), what == "a success") << what;
    // The count and the full history use different endpoints but the same response type, and must
    // fail in the same way.
    for (bool count : {true, false}) {
      WithdrawHistoryResponse history;
      auto got = [&](auto d) { return [&, d](const WithdrawHistoryResponse& r) { history = r; d(); }; };
      EXPECT_EQ(Run([&](auto d) { count ? withdraw_.getWithdrawHistoryCount(got(d)) : withdraw_.getWithdrawHistory(got(d)); }), 1);
      // Three outcomes stay apart: 2 as read from the success, 0 as read from the refusal, and -1
      // when nothing could be read. Zero therefore means an empty history, not a failure.
      EXPECT_EQ(history.TotalWithdraws, what == "a success" ? 2 : read ? 0 : -1) << what;
      EXPECT_FALSE(history.Succeeded && what != "a success") << what;
    }
  }
}

TEST_F(WebApiClientsTest, AGuestsConnectedGamesRefreshCallsBackAtOnceWithoutARequest) {
  int calls = 0;
  // Starts out holding a record, so that finding it empty afterwards proves the callback delivered
  // nothing.
  std::optional<UserRefreshGamesResponse> got{UserRefreshGamesResponse{}};
  user_.RefreshConnectedGames([&](const auto& r) {
    ++calls;
    got = r;
  });
  EXPECT_EQ(calls, 1);  // inside the call, so in the same frame
  EXPECT_FALSE(got);
  EXPECT_EQ(client_.Pending(), 0u);
  // A saved account whose sign-in this run has not confirmed is no better.
  SignedIn();
  NewRun();
  user_.RefreshConnectedGames([&](const auto& r) {
    ++calls;
    got = r;
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(client_.Pending(), 0u);
  // Gives a wrongly queued request time to reach the server before the record of requests is
  // checked.
  client_.Poll(std::chrono::milliseconds(50));
  EXPECT_TRUE(SeenRequests().empty());
}

// Follows one run through four replies and compares the full order of events each time: early
// settings, settings ready, notifications, then the caller's callback. State carries over between
// the steps, so their order matters.
TEST_F(WebApiClientsTest, SettingsThenNotificationsThenTheCallback) {
  const std::string reply =
      R"({"Succeeded":%S,"ErrorMessage":%E,"gameSettings":{"Version":4,"MinReward":40,"MaxOfflinePoints":0},)"
      R"("NotificationsData":{"Version":2,"List":[{"Id":1,"Type":1,"Seen":false,"Title":"t","Message":"m","CreatedAt":null}]}})";
  // Fills the two placeholders: %S becomes the success flag, and %E becomes null or a quoted code,
  // so the quotes have to come with the replacement.
  auto make = [&](bool succeeded) {
    std::string r = reply;
    r.replace(r.find("%S"), 2, succeeded ? "true" : "false");
    r.replace(r.find("%E"), 2, succeeded ? "null" : "\"BAD_TOKEN\"");
    return Envelope(r);
  };
  std::vector<std::string> order;
  // The expected lists hold one "early" and one "ready" per step, so these handlers serve a single
  // completion and are added again before each call. The notification handler below is added once
  // and fires in every step.
  auto listen = [&] {
    GameSettings::OnEarlyInitializationCompleted().Add([&] { order.push_back("early " + std::to_string(GameSettings::Instance()->Version)); });
    GameSettings::OnInitializationCompleted().Add([&] { order.push_back("ready"); });
  };
  GameNotificationManager::OnNotificationUpdateCompleted().Add(
      [&] { order.push_back("notifications " + std::to_string(GameNotificationManager::GetNotificationsVersion())); });

  // A configuration reply that failed applies the defaults and stores no notifications.
  Reply(make(false));
  listen();
  Run([&](auto d) { auth_.FetchServerConfig([&, d] { order.push_back("callback"); d(); }); });
  // The reply carries settings version 4 and notifications version 2, but neither shows up here,
  // because the configuration call ignores the contents of a failed record.
  EXPECT_EQ(order, (std::vector<std::string>{"early -1", "ready", "notifications 0", "callback"}));
  EXPECT_EQ(GameSettings::getSavedVersion(), -1);

  // A sign-in reply that failed still applies the settings it carries, but not its notifications.
  order.clear();
  listen();
  Run([&](auto d) {
    auth_.SignInWithEmail("a@b.c", "cA==", false, [&, d](const AuthenticationResponse& r) {
      order.push_back("callback " + r.ErrorMessage.value_or(""));
      d();
    });
  });
  // The reply is still the failed one from the step before. Settings now move to 4 while
  // notifications stay at 0.
  EXPECT_EQ(order, (std::vector<std::string>{"early 4", "ready", "notifications 0", "callback BAD_TOKEN"}));
  EXPECT_EQ(GameSettings::Instance()->MIN_REWARD, 40);
  EXPECT_EQ(GameSettings::Instance()->MAX_OFFLINE_POINTS, 15000);  // a cap of 0 reads as its default
  // The settings are also saved, not just applied, although the sign-in itself failed.
  EXPECT_EQ(GameSettings::getSavedVersion(), 4);

  // A provider sign-in that succeeded: both.
  order.clear();
  listen();
  Reply(make(true));
  Run([&](auto d) {
    auth_.SignInWithProvider("google", "t", [&, d](const AuthenticationResponse& r) {
      order.push_back(std::string("callback ") + (r.Succeeded ? "ok" : "failed"));
      d();
    });
  });
  EXPECT_EQ(order, (std::vector<std::string>{"early 4", "ready", "notifications 2", "callback ok"}));
  // The reply's one notification is unseen and of type 1, and its null CreatedAt does not keep it
  // from being listed.
  EXPECT_EQ(GameNotificationManager::GetImportantNotifications().size(), 1u);

  // No connection: the configuration still applies the settings in force and starts the
  // notifications without an update.
  order.clear();
  listen();
  // Declared before the settings that use its URL, so it outlives them when the test ends.
  testsupport::RefusingPort port;
  testsupport::ScopedNetworkSettings refusing(testsupport::TestNetworkConfig(port.BaseUrl()));
  Run([&](auto d) { auth_.FetchServerConfig([&, d] { order.push_back("callback"); d(); }); });
  // Versions 4 and 2 come from the earlier steps: losing the connection neither resets them nor
  // holds back the completion events or the callback.
  EXPECT_EQ(order, (std::vector<std::string>{"early 4", "ready", "notifications 2", "callback"}));
}
