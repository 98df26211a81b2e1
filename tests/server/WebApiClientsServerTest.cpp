// The package's four web API clients over real HTTPS against the stand-in server: every call
// reaches its endpoint (seen by its effects through the control API) and its reply is read.
#include <gtest/gtest.h>

#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "engine/crypto/Base64.h"
#include "network/client/AccountManager.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/GameNotificationManager.h"
#include "network/client/GameSettings.h"
#include "network/client/GeneralHTTPService.h"
#include "network/client/PushTokenStore.h"
#include "network/client/TimeUtils.h"
#include "network/client/UserHTTPService.h"
#include "network/client/WithdrawHTTPService.h"
#include "tests/support/ServerTestSupport.h"

using namespace network;
using namespace wire;
using servertest::Code;

namespace {

// Takes the authentication, user, general and withdrawal services through a configuration fetch
// and then through one account's whole life, from sign-up to deletion. Test data is planted with
// Control, a service call goes out through the shared HTTP client, and the result is checked both
// in the reply and in the server's state read back with ControlGet. Await turns a callback call
// into a returned value by polling that client. The steps of the long test build on each other:
// the session, the saved account and the points left by one are what the next ones work with, so
// their order matters.
class WebApiClientsServerTest : public ::testing::Test {
 protected:

  // Runs a call and polls until its callback has run; fails the test after 30 s.
  template <typename R, typename Call>
  R Await(Call call) {
    // The callback copies the reply here, because the reference it receives need not outlive the
    // callback.
    std::optional<R> got;
    int calls = 0;
    call([&](const R& r) {
      got = r;
      ++calls;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!got && std::chrono::steady_clock::now() < until) http_.Poll(std::chrono::milliseconds(20));
    // One more poll after the reply gives a repeated callback the chance to run, and the count of
    // exactly 1 then catches it; a timeout leaves the count at 0 and fails as well.
    http_.Poll();
    EXPECT_EQ(calls, 1);
    // There is no R to return at this point, and the exception ends the test, which GoogleTest
    // reports as a failure.
    if (!got) throw std::runtime_error("no callback within 30 s");
    return *got;
  }
  // Sign-up and the later sign-in must pass the same text, the Base64 form of the password's
  // bytes.
  std::string Password() { return engine::Base64Encode(engine::AsBytes(std::string("correct horse battery"))); }

  // The services are built from http_, so it has to be declared before them; in destruction they
  // go first, then the client, the server's world and the engine.
  engine::TestEngine engine_;
  servertest::TestWorld world_;
  engine::HttpClient http_;  // one cookie jar: one session for all four clients
  AuthenticationHTTPService auth_{http_};
  UserHTTPService user_{http_};
  GeneralHTTPService general_{http_};
  WithdrawHTTPService withdraw_{http_};
};

}  // namespace

TEST_F(WebApiClientsServerTest, AConfigurationReplyAppliesSettingsAndNotificationsBeforeTheCallback) {
  world_.Control("settings", {{"settings", {{"Version", 5}, {"MinReward", 33}, {"MaxOfflinePoints", 9000}}}});
  // The two entries differ in Type, and just one of them is expected among the important
  // notifications below.
  world_.Control("notifications",
                 {{"Version", 4},
                  {"List", {{{"Id", 3}, {"Type", 1}, {"Title", "Urgent"}, {"Message", "Now"}},
                            {{"Id", 8}, {"Type", 0}, {"Title", "News"}, {"Message", "Later"}}}}});
  // The values are copied inside the callback, since reading them after the wait could not show
  // that they were in place before it ran.
  struct Seen {
    int version = 0, minReward = 0, notificationsVersion = 0;
    size_t important = 0;
  } seen;
  // This callback takes no argument, so Await, which passes on a reply, does not fit and the wait
  // is written out.
  bool called = false;
  auth_.FetchServerConfig([&] {
    called = true;
    // A failed ASSERT leaves only the lambda. The flag is already set, so the wait still ends, and
    // the zeros left in seen fail the checks after it.
    ASSERT_TRUE(GameSettings::HasInstance());
    seen = {GameSettings::Instance()->Version, GameSettings::Instance()->MIN_REWARD,
            GameNotificationManager::GetNotificationsVersion(), GameNotificationManager::GetImportantNotifications().size()};
  });
  // This deadline also covers the second fetch below, so the two together have 30 seconds.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!called && std::chrono::steady_clock::now() < until) http_.Poll(std::chrono::milliseconds(20));
  ASSERT_TRUE(called);
  EXPECT_EQ(seen.version, 5);
  EXPECT_EQ(seen.minReward, 33);
  EXPECT_EQ(seen.notificationsVersion, 4);
  EXPECT_EQ(seen.important, 1u);
  // The device holds the server's settings enciphered under "gameSettings".
  auto stored = EncryptedSave::secureFetch<std::optional<GameSettings>>(EncryptedSaveKeys::GameSettings);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->MAX_OFFLINE_POINTS, 9000);
  // The raw stored text must not show the field name, as plain JSON would.
  EXPECT_EQ(engine::Stores::Prefs().GetString(EncryptedSaveKeys::GameSettings).find("MinReward"), std::string::npos);
  // 9500 is above the planted MaxOfflinePoints of 9000, so the update is refused with the server's
  // limit in force.
  EXPECT_EQ(AccountManager::UpdateLocalPoints(9500, false), PointsUpdateStatus::MAX_REACHED);  // the server's cap

  // The next fetch names the versions it holds, and the server sends no older set.
  called = false;
  auth_.FetchServerConfig([&] { called = true; });
  while (!called && std::chrono::steady_clock::now() < until) http_.Poll(std::chrono::milliseconds(20));
  ASSERT_TRUE(called);
  // Settings and notifications must both survive a fetch that brings nothing newer: version 5
  // stays, and so do both entries, whatever their Type.
  EXPECT_EQ(GameSettings::Instance()->Version, 5);
  EXPECT_EQ(GameNotificationManager::GetDisplayNotifications().size(), 2u);
}

TEST_F(WebApiClientsServerTest, EveryCallReachesItsEndpointAndItsReplyIsRead) {
  const std::string email = "client@vorlakin.test";
  // Each call asks the server again, so a check sees the state at that moment and not an earlier
  // snapshot.
  auto state = [&] { return world_.ControlGet("state"); };
  auto me = [&] {
    // The list is copied into a named variable because state() returns a temporary, and a loop
    // over part of it would outlive it.
    nlohmann::json users = state()["users"];
    for (const auto& u : users)
      if (u["email"] == email) return u;
    // A null value stands for "no such account", which the last check of the test relies on.
    return nlohmann::json();
  };

  // Sign-up and the e-mail verification.
  auto created = Await<AuthenticationResponse>([&](auto cb) { auth_.SignInWithEmail(email, Password(), true, cb); });
  ASSERT_TRUE(created.Succeeded) << Code(created.ErrorMessage);
  ASSERT_TRUE(created.User);
  EXPECT_EQ(created.User->Email, email);
  // A sign-in reply carries settings too, and they are already applied when the callback has run.
  EXPECT_EQ(GameSettings::Instance()->Version, created.gameSettings->Version);
  // The test saves the account itself here, before the pending points are read from AccountManager
  // further down.
  AccountManager::SetAccount(created.User, "email", created.GameUserData);
  auto mailed = Await<AuthenticationResponse>([&](auto cb) { auth_.RequestEmailVerification(email, cb); });
  ASSERT_TRUE(mailed.Succeeded) << Code(mailed.ErrorMessage);
  auto mails = world_.ControlGet("outbox?email=" + email)["mails"];
  // Exactly one mail means that the sign-up sent none of its own and the request sent one.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]["kind"], "verification");
  auto verified =
      Await<AuthenticationResponse>([&](auto cb) { auth_.VerifyEmailAccount(email, mails[0]["secret"], cb); });
  ASSERT_TRUE(verified.Succeeded) << Code(verified.ErrorMessage);
  EXPECT_TRUE(verified.User->EmailConfirmed);

  // User name and referral.
  auto named = Await<UserResponse>([&](auto cb) { user_.SetUsername("client_01", cb); });
  ASSERT_TRUE(named.Succeeded) << Code(named.ErrorMessage);
  EXPECT_EQ(me()["username"], "client_01");
  // The friend signs up through a separate client, so the session in http_ stays with the first
  // account. The friend also needs a user name, because the referral is made by name.
  servertest::TestClient friendClient;
  ASSERT_TRUE(servertest::SignUp(friendClient, "friend@vorlakin.test").Succeeded);
  ASSERT_EQ(network::ToCodedResponse<UserResponse>(friendClient.Post("api/user/setUsername", "friend_01")).Succeeded, true);
  auto referred = Await<UserResponse>([&](auto cb) { user_.SetReferral("friend_01", cb); });
  ASSERT_TRUE(referred.Succeeded) << Code(referred.ErrorMessage);
  EXPECT_EQ(me()["invitedBy"], "friend_01");

  // Points: a registration and a pending sync, each with its own identifier.
  auto registered = Await<UserResponse>(
      [&](auto cb) { user_.RegisterPoints(25, false, email, 1, "AppLovin", *Decimal::Parse("1.25"), cb); });
  ASSERT_TRUE(registered.Succeeded) << Code(registered.ErrorMessage);
  // The pending record supplies the SyncGUID; the fields set next give it something to sync.
  PointsSyncDTO pending = AccountManager::GetPendingPoints();
  pending.Points = 10;
  pending.GameId = "elsewhere";
  pending.EnergyToSync = 19;
  pending.energyRechargeTimestamp = TimeUtils::GetCurrentTime().PlusSeconds(3600);
  auto synced = Await<UserResponse>([&](auto cb) { user_.SyncOfflinePoints(pending, cb); });
  ASSERT_TRUE(synced.Succeeded) << Code(synced.ErrorMessage);
  auto ledger = state()["ledger"];
  // The rows stand in the order of the calls: the 25 registered points first, then the 10 synced
  // ones.
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[0]["points"], 25);
  EXPECT_EQ(ledger[0]["adsProvider"], "AppLovin");
  EXPECT_EQ(ledger[1]["syncGuid"], *pending.SyncGUID);
  // The record was sent with the GameId "elsewhere", yet the row is booked under "vorlakin".
  EXPECT_EQ(ledger[1]["gameId"], "vorlakin");
  EXPECT_NE(ledger[0]["syncGuid"], ledger[1]["syncGuid"]);

  // The games: the list, and the refresh after a game is connected.
  world_.Control("addGame", {{"GameId", "othergame"}, {"StoreId", "org.other.game"}, {"GameName", "Other"}});
  // The game is connected on the server's side only, so the client can learn of it just through
  // the refresh below.
  world_.Control("connectGame", {{"email", email}, {"gameId", "othergame"}});
  auto games = Await<std::optional<std::vector<GameItem>>>([&](auto cb) { general_.FetchAllGames(cb); });
  ASSERT_TRUE(games);
  bool listed = false;
  for (const auto& g : *games) listed = listed || g.GameId == "othergame";
  EXPECT_TRUE(listed);
  auto refreshed = Await<std::optional<UserRefreshGamesResponse>>([&](auto cb) { user_.RefreshConnectedGames(cb); });
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->GamePoints, me()["gamePoints"].get<int>());
  ASSERT_TRUE(refreshed->ConnectedGames);
  EXPECT_NE(std::find(refreshed->ConnectedGames->begin(), refreshed->ConnectedGames->end(), "othergame"),
            refreshed->ConnectedGames->end());

  // Cash-out: quotes, the request, the pending one and the history.
  world_.Control("setPoints", {{"email", email}, {"gamePoints", 100000}});
  auto quotes = Await<WithdrawPriceResponse>([&](auto cb) { withdraw_.GetWithdrawPriceQuotes(cb); });
  EXPECT_TRUE(quotes.Succeeded);
  EXPECT_TRUE(quotes.isPaypalAvailable);
  EXPECT_GT(quotes.CreditsToUSDPaypal, Decimal());
  auto none = Await<PendingWithdrawResponse>([&](auto cb) { withdraw_.GetUserPendingWithdraw(cb); });
  // Nothing pending may come back as no record, a record without a type or one with an empty type;
  // all three pass.
  EXPECT_FALSE(none.pendingWithdraw && none.pendingWithdraw->WithdrawType && !none.pendingWithdraw->WithdrawType->empty());
  auto requested = Await<RequestWithdrawResponse>(
      [&](auto cb) { withdraw_.RequestWithdraw(Currency::USD, "payee@vorlakin.test", WithdrawType::PayPal, cb); });
  ASSERT_TRUE(requested.Succeeded) << Code(requested.ErrorMessage);
  ASSERT_EQ(state()["withdrawals"].size(), 1u);
  EXPECT_EQ(state()["withdrawals"][0]["address"], "payee@vorlakin.test");
  auto open = Await<PendingWithdrawResponse>([&](auto cb) { withdraw_.GetUserPendingWithdraw(cb); });
  ASSERT_TRUE(open.Succeeded);
  ASSERT_TRUE(open.pendingWithdraw);
  EXPECT_EQ(open.pendingWithdraw->WithdrawType, "PayPal");
  // Completing the request turns the pending withdrawal into the single entry that the count and
  // the history must both report.
  world_.Control("completeWithdrawal", {{"email", email}});
  auto count = Await<WithdrawHistoryResponse>([&](auto cb) { withdraw_.getWithdrawHistoryCount(cb); });
  EXPECT_TRUE(count.Succeeded);
  EXPECT_EQ(count.TotalWithdraws, 1);
  auto history = Await<WithdrawHistoryResponse>([&](auto cb) { withdraw_.getWithdrawHistory(cb); });
  ASSERT_TRUE(history.Succeeded);
  ASSERT_TRUE(history.Withdraws);
  ASSERT_EQ(history.Withdraws->size(), 1u);
  EXPECT_EQ((*history.Withdraws)[0].WalletAddressOrEmail, "payee@vorlakin.test");

  // Providers: a link, then a sign-in with it that carries the stored push token.
  auto linked = Await<AuthenticationResponse>(
      [&](auto cb) { auth_.LinkProvider("google", world_.Token("google", "g-client", "other@vorlakin.test"), cb); });
  // The token names a different e-mail, but the link goes to the account that is signed in.
  ASSERT_TRUE(linked.Succeeded) << Code(linked.ErrorMessage);
  EXPECT_EQ(me()["linkedProviders"], nlohmann::json::array({"google"}));
  // The token is stored before the sign-in, whose reply is expected to give it back.
  ASSERT_TRUE(PushTokenStore::Set("push-token-77"));
  auto viaGoogle = Await<AuthenticationResponse>(
      [&](auto cb) { auth_.SignInWithProvider("google", world_.Token("google", "g-client", std::nullopt), cb); });
  ASSERT_TRUE(viaGoogle.Succeeded) << Code(viaGoogle.ErrorMessage);
  // This second token has no e-mail, so the account is found through the linked "g-client"
  // identity.
  EXPECT_EQ(viaGoogle.User->Email, email);
  EXPECT_EQ(viaGoogle.NotificationToken, "push-token-77");

  // The reset mail, sign-out, sign-in and deletion.
  auto reset = Await<AuthenticationResponse>([&](auto cb) { auth_.RequestPasswordReset(email, cb); });
  ASSERT_TRUE(reset.Succeeded) << Code(reset.ErrorMessage);
  // The verification mail is still in the outbox, so the newest entry is the one to look at.
  EXPECT_EQ(world_.ControlGet("outbox?email=" + email)["mails"].back()["kind"], "passwordReset");
  // The count is compared with its value just before the sign-out, because the friend's client has
  // signed up too and the total need not fall to zero.
  int sessions = state()["sessions"];
  auto out = Await<AuthenticationResponse>([&](auto cb) { auth_.SignOut(cb); });
  ASSERT_TRUE(out.Succeeded);
  EXPECT_EQ(state()["sessions"], sessions - 1);
  auto notSignedIn = Await<UserResponse>([&](auto cb) { user_.DeleteAccount(email, cb); });
  // Without a session the deletion is refused, and the sign-in that follows shows that the account
  // is still there.
  EXPECT_EQ(Code(notSignedIn.ErrorMessage), "USER_NOT_SIGNED_IN");
  auto back = Await<AuthenticationResponse>([&](auto cb) { auth_.SignInWithEmail(email, Password(), false, cb); });
  ASSERT_TRUE(back.Succeeded) << Code(back.ErrorMessage);
  auto deleted = Await<UserResponse>([&](auto cb) { user_.DeleteAccount(email, cb); });
  ASSERT_TRUE(deleted.Succeeded) << Code(deleted.ErrorMessage);
  EXPECT_TRUE(me().is_null());
}
