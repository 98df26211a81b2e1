// What the web API answers a caller without a session, and bodies it cannot take: every call
// that needs a session says USER_NOT_SIGNED_IN to a well-formed request without one; the calls
// open to everyone answer on their own terms; a body over 256 KiB is PAYLOAD_TOO_LARGE and one
// that is not an envelope of ours INVALID_REQUEST, on every POST route.
#include <gtest/gtest.h>

#include <string>

#include "server/Envelope.h"
#include "tests/support/ServerTestSupport.h"
#include "wire/AuthRecords.h"
#include "wire/UserRecords.h"
#include "wire/WithdrawRecords.h"

namespace {

using network::ServiceReply;
using servertest::TestClient;
using servertest::TestWorld;

// The tables fill this by position, so the order of the fields matters. For a GET the body is
// ignored.
struct Call {
  bool post;
  std::string path;  // with its query for a GET
  std::string body;  // the JSON or text a POST carries, enciphered as the package sends it
};

std::string ErrorOf(const ServiceReply& reply) {
  if (reply.kind != ServiceReply::Kind::Text) return "<no text>";
  // With exceptions turned off, a failed parse gives a discarded value, which is not an object and
  // so ends in "<not json>".
  auto json = nlohmann::json::parse(reply.text, nullptr, false);
  if (!json.is_object()) return "<not json>";
  auto it = json.find("ErrorMessage");
  return it == json.end() || it->is_null() ? std::string("<none>") : it->get<std::string>();
}

std::string Answer(TestClient& client, const Call& call) {
  return ErrorOf(call.post ? client.Post(call.path, call.body) : client.Get(call.path));
}

template <typename T>
std::string Json(const T& record) {
  return wire::ToJson(record);
}

TEST(ServerSessionRules, EveryCallThatNeedsASessionRefusesAWellFormedRequestWithoutOne) {
  TestWorld world;
  // The owner's account exists and the bodies below name it, so a refusal cannot be put down to an
  // unknown user. The second client makes the calls and never signs in.
  TestClient owner, nobody;
  ASSERT_TRUE(servertest::SignUp(owner, "owner@example.com").Succeeded);
  wire::EmailData email;
  email.email = "owner@example.com";
  wire::VerifyEmailAccountData verify;
  verify.email = "owner@example.com";
  verify.code = "123456";
  wire::DeleteAccountDTO deletion;
  deletion.UserEmail = "owner@example.com";
  const std::string token = world.Token("google", "g-owner", "owner@gmail.example");
  // The requests are well formed, so that a check of the body cannot answer in place of the
  // missing session. A new route that needs a session belongs in this table.
  const Call calls[] = {
      {false, "api/auth/linkProvider?provider=google&token=" + token, ""},
      {true, "api/auth/requestEmailVerification", Json(email)},
      {true, "api/auth/verifyAccount", Json(verify)},
      {true, "api/user/RegisterPoints", Json(servertest::Batch("owner@example.com", 10, false, 1))},
      {true, "api/user/SyncOfflinePoints", Json(servertest::Batch("owner@example.com", 10, false, 2))},
      {false, "api/user/currentUser", ""},
      {true, "api/user/setUsername", "freename"},
      {true, "api/user/setReferral", "someone_1"},
      {true, "api/user/deleteAccount", Json(deletion)},
      {false, "api/user/refreshConnectedGames", ""},
      {false, "api/withdraw/getWithdrawPriceQuotes", ""},
      {true, "api/withdraw/requestWithdraw",
       Json(wire::RequestWithdrawData::Make(wire::Currency::USD, "owner@example.com", wire::WithdrawType::PayPal))},
      {false, "api/withdraw/getUserPendingWithdraw", ""},
      {false, "api/withdraw/getWithdrawHistoryCount", ""},
      {false, "api/withdraw/getWithdrawHistory", ""},
  };
  for (const Call& call : calls) EXPECT_EQ(Answer(nobody, call), "USER_NOT_SIGNED_IN") << call.path;
  // Nothing of the account changed.
  auto state = world.ControlGet("state");
  // The two points batches name the owner's account, yet neither reached the ledger.
  EXPECT_TRUE(state["ledger"].empty());
  // The owner's account is still there, so the deletion sent without a session did nothing.
  ASSERT_EQ(state["users"].size(), 1u);
}

TEST(ServerSessionRules, TheCallsOpenToEveryoneAnswerWithoutASession) {
  TestWorld world;
  TestClient nobody;
  wire::EmailData email;
  email.email = "nobody@example.com";
  struct Open {
    Call call;
    std::string answer;
  };
  // The expected errors concern the request itself, such as a forged token or an unknown address,
  // and never the missing session. Signing out without a session counts as success. The account
  // creation stands last, so the calls before it are made by a client that has not yet created an
  // account.
  const Open calls[] = {
      {{false, "api/ServerStatus/status?gameId=vorlakin", ""}, "<none>"},
      {{false, "api/serverstatus/allgames", ""}, "<none>"},
      {{false, "api/auth/login?provider=google&token=forged.token&gameId=vorlakin", ""}, "INVALID_PROVIDER_TOKEN"},
      {{true, "api/auth/loginEmail", Json(servertest::LoginBody("nobody@example.com", "a long password"))},
       "USER_DOES_NOT_EXIST"},
      {{true, "api/auth/requestPasswordReset", Json(email)}, "USER_DOES_NOT_EXIST"},
      {{false, "api/auth/signout", ""}, "<none>"},
      {{true, "api/auth/createAccountWithEmail", Json(servertest::LoginBody("new@example.com", "a long password"))},
       "<none>"},
  };
  for (const Open& open : calls) EXPECT_EQ(Answer(nobody, open.call), open.answer) << open.call.path;

  // The image and the ads page are fetched with a plain HTTPS client, since what is checked is the
  // HTTP status and not an enciphered record.
  httplib::SSLClient raw("127.0.0.1", world.Server().Port());
  // The server's certificate is checked against its own CA file, so the connection fails if the
  // two do not match.
  raw.set_ca_cert_path(world.Server().CaFile().c_str());
  raw.enable_server_certificate_verification(true);
  for (const char* path : {"/assets/images/gameicons/vorlakin.png", "/ads/"}) {
    auto reply = raw.Get(path);
    // An empty result means that no reply came, and it must not be dereferenced.
    ASSERT_TRUE(reply) << path;
    EXPECT_EQ(reply->status, 200) << path;
  }
}

TEST(ServerSessionRules, OversizedAndUnreadableBodiesAreRefusedOnEveryPostRoute) {
  TestWorld world;
  TestClient owner;
  ASSERT_TRUE(servertest::SignUp(owner, "owner@example.com").Succeeded);
  // This client sends bytes as they are and carries no session. Routes that need one still answer
  // INVALID_REQUEST below, so the body is judged before the session.
  httplib::SSLClient raw("127.0.0.1", world.Server().Port());
  raw.set_ca_cert_path(world.Server().CaFile().c_str());
  raw.enable_server_certificate_verification(true);
  // Uses the server's pass phrase, both to open the enciphered error replies and to make a genuine
  // envelope that is then cut short.
  server::Envelope ours(servertest::kPassPhrase);
  // Gives a readable marker when there is no reply or it cannot be opened, so a failure shows how
  // far the answer got.
  auto code = [&](const httplib::Result& result) -> std::string {
    if (!result) return "<no reply>";
    auto text = ours.Open(result->body);
    if (!text) return "<not an envelope>";
    return nlohmann::json::parse(*text).value("ErrorMessage", "<none>");
  };
  // 261120 bytes, below the limit of 262144, so the size check lets it through and it must be
  // refused for its content.
  const std::string justUnder(255 * 1024, 'x');
  for (const char* path :
       {"/api/auth/loginEmail", "/api/auth/createAccountWithEmail", "/api/auth/requestPasswordReset",
        "/api/auth/requestEmailVerification", "/api/auth/verifyAccount", "/api/user/RegisterPoints",
        "/api/user/SyncOfflinePoints", "/api/user/setUsername", "/api/user/setReferral", "/api/user/deleteAccount",
        "/api/withdraw/requestWithdraw"}) {
    SCOPED_TRACE(path);
    // One byte over the limit: 262145.
    auto large = raw.Post(path, std::string(256 * 1024 + 1, 'x'), "application/json");
    EXPECT_EQ(code(large), "PAYLOAD_TOO_LARGE");
    // Without a reply the status counts as 0, which fails the check without dereferencing an empty
    // result.
    EXPECT_EQ(large ? large->status : 0, 413);
    // Four ways of being unreadable: not JSON, JSON whose data is a number, a long run of plain
    // text, and a real envelope cut to its first 20 characters.
    for (const std::string& body : {std::string("not json"), std::string("{\"data\":17}"), justUnder,
                                    ours.Seal("x").substr(0, 20)}) {
      auto result = raw.Post(path, body, "application/json");
      // Prints just the first 30 characters, so a failure with the 255 KiB body does not flood the
      // output.
      EXPECT_EQ(code(result), "INVALID_REQUEST") << body.substr(0, 30);
      EXPECT_EQ(result ? result->status : 0, 400);
    }
  }
  EXPECT_TRUE(world.ControlGet("state")["ledger"].empty());
}

}  // namespace
