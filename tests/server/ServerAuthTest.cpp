// Configuration, e-mail and provider sign-in, links, sessions and restarts, through the
// package's request layer over real HTTPS.
#include <gtest/gtest.h>

#include "engine/FileIo.h"
#include "tests/support/ServerTestSupport.h"
#include "wire/UserRecords.h"

namespace {

using wire::AuthenticationResponse;
using wire::UserResponse;
using servertest::SignIn;
using servertest::SignUp;
using servertest::Code;
using servertest::TestClient;
using servertest::TestWorld;

// The versions in the query are what the client says it already holds. The server starts at
// version 1 of both, so -1 and 0 count as outdated and the first reply carries settings and
// notifications alike.
TEST(ServerConfigTest, StatusSendsSettingsAndNewerNotificationsOnly) {
  TestWorld world;
  TestClient client;
  auto fresh = client.GetRecord<AuthenticationResponse>(
      "api/ServerStatus/status?gameId=vorlakin&gameSettingsVersion=-1&notificationsVersion=0");
  ASSERT_TRUE(fresh.Succeeded) << Code(fresh.ErrorMessage);
  ASSERT_TRUE(fresh.gameSettings);
  EXPECT_EQ(fresh.gameSettings->Version, 1);
  EXPECT_EQ(fresh.gameSettings->MaxPointsPerUpdate, 20000);
  EXPECT_EQ(fresh.gameSettings->GameId, "vorlakin");
  ASSERT_TRUE(fresh.NotificationsData);
  EXPECT_EQ(fresh.NotificationsData->Version, 1);
  ASSERT_TRUE(fresh.NotificationsData->List);
  EXPECT_EQ(fresh.NotificationsData->List->size(), 1u);

  // A client naming the current version gets no notifications, since 1 is not newer than 1.
  // Nothing is asserted about the settings in this reply, so the test does not fix whether they
  // are sent again.
  auto upToDate = client.GetRecord<AuthenticationResponse>(
      "api/ServerStatus/status?gameId=vorlakin&gameSettingsVersion=1&notificationsVersion=1");
  EXPECT_TRUE(upToDate.Succeeded);
  EXPECT_FALSE(upToDate.NotificationsData);

  // The control API raises versions, and the next fetch carries the new values.
  world.Control("settings", {{"settings", {{"MaxPointsPerUpdate", 500}}}});
  // Each control call raises its own version from 1 to 2, so the next fetch, still naming 1 for
  // both, is behind on both.
  world.Control("notifications", {{"List", {{{"Id", 7}, {"Type", 1}, {"Title", "Event"}, {"Message", "On now"}}}}});
  // The path and the game id are spelled in another letter case than above, so this fetch also
  // fails if either is matched case-sensitively.
  auto changed = client.GetRecord<AuthenticationResponse>(
      "api/serverstatus/status?gameId=VORLAKIN&gameSettingsVersion=1&notificationsVersion=1");
  ASSERT_TRUE(changed.Succeeded);
  EXPECT_EQ(changed.gameSettings->Version, 2);
  EXPECT_EQ(changed.gameSettings->MaxPointsPerUpdate, 500);
  ASSERT_TRUE(changed.NotificationsData);
  EXPECT_EQ(changed.NotificationsData->Version, 2);
  EXPECT_EQ(changed.NotificationsData->List->at(0).Id, 7);
}

TEST(ServerConfigTest, StatusRefusals) {
  TestWorld world;
  TestClient client;
  struct Case {
    const char* query;
    const char* code;
  };
  // The empty query leaves out gameId altogether, which is a malformed request, while an id the
  // server does not have gets its own code. The last case names a valid game, so the non-numeric
  // version is what refuses it.
  for (const Case& c : {Case{"", "INVALID_REQUEST"}, Case{"?gameId=nosuchgame", "UNKNOWN_GAME"},
                        Case{"?gameId=vorlakin&notificationsVersion=x", "INVALID_REQUEST"}}) {
    auto reply = client.GetRecord<AuthenticationResponse>(std::string("api/ServerStatus/status") + c.query);
    EXPECT_FALSE(reply.Succeeded) << c.query;
    EXPECT_EQ(Code(reply.ErrorMessage), c.code) << c.query;
  }
}

// Follows one account through its whole life on a single client, whose session carries over from
// call to call: the verification calls rely on the session opened by the sign-up, and the sign-in
// at the end relies on the sign-out before it. The steps cannot be reordered.
TEST(ServerAuthTest, EmailSignUpVerifySignInSignOut) {
  TestWorld world;
  TestClient client;
  auto created = SignUp(client, "Mixed.Case@Example.com");
  ASSERT_TRUE(created.Succeeded) << Code(created.ErrorMessage);
  ASSERT_TRUE(created.User);
  EXPECT_EQ(created.User->Email, "Mixed.Case@Example.com");
  EXPECT_EQ(created.User->provider, "email");
  EXPECT_EQ(created.User->currentLoginProvider, "email");
  EXPECT_FALSE(created.User->EmailConfirmed);
  ASSERT_TRUE(created.GameUserData);
  EXPECT_EQ(created.GameUserData->EnergyCount, 20);
  EXPECT_TRUE(created.gameSettings);
  ASSERT_TRUE(created.User->ConnectedGameIDs);

  // The address is unique whatever its letter case.
  TestClient other;
  EXPECT_EQ(Code(SignUp(other, "mixed.case@example.COM").ErrorMessage), "USER_ALREADY_REGISTERED");

  // The request spells the address in lower case although the account was made with capitals, so
  // the check that the address belongs to the session must ignore case.
  wire::EmailData request;
  request.email = "mixed.case@example.com";
  auto sent = client.PostRecord<AuthenticationResponse>("api/auth/requestEmailVerification", request);
  ASSERT_TRUE(sent.Succeeded) << Code(sent.ErrorMessage);
  // Asking again straight away falls into the waiting time between two codes. VerificationRules
  // moves the clock six minutes ahead before its second request, and there it is granted.
  auto again = client.PostRecord<AuthenticationResponse>("api/auth/requestEmailVerification", request);
  EXPECT_EQ(Code(again.ErrorMessage), "CANNOT_REQUEST_VERIFICATION_YET");

  auto outbox = world.ControlGet("outbox?email=mixed.case@example.com");
  // Exactly one mail shows two things: signing up sends none by itself, and the refused second
  // request sent none either.
  ASSERT_EQ(outbox["mails"].size(), 1u);
  std::string code = outbox["mails"][0]["secret"];
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(outbox["mails"][0]["to"], "Mixed.Case@Example.com");

  wire::VerifyEmailAccountData verify;
  verify.email = "Mixed.Case@Example.com";
  // The code differs from run to run, so a fixed wrong guess could happen to be right. If the mail
  // held 000000, the guess becomes 111111; otherwise it is 000000.
  verify.code = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/verifyAccount", verify).ErrorMessage),
            "INCORRECT_CODE");
  // One wrong try must not use the code up, so the right one still works here. VerificationRules
  // covers the limit.
  verify.code = code;
  auto verified = client.PostRecord<AuthenticationResponse>("api/auth/verifyAccount", verify);
  ASSERT_TRUE(verified.Succeeded) << Code(verified.ErrorMessage);
  EXPECT_TRUE(verified.User->EmailConfirmed);
  // The same correct code sent again reports the confirmed state and not a wrong code, so the
  // answer tells a repeated request from a mistyped one.
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/verifyAccount", verify).ErrorMessage),
            "EMAIL_ALREADY_VERIFIED");

  auto signedOut = client.GetRecord<AuthenticationResponse>("api/auth/signout");
  EXPECT_TRUE(signedOut.Succeeded);
  EXPECT_EQ(Code(client.GetRecord<UserResponse>("api/user/currentUser").ErrorMessage), "USER_NOT_SIGNED_IN");

  EXPECT_EQ(Code(SignIn(client, "mixed.case@example.com", "wrong password!").ErrorMessage), "WRONG_PASSWORD");
  EXPECT_EQ(Code(SignIn(client, "nobody@example.com").ErrorMessage), "USER_DOES_NOT_EXIST");
  // Neither this call nor the SignUp above passes a password, so both fall back on the helpers'
  // defaults, which have to be the same for this to succeed. The earlier sign-out ended the
  // session, so the currentUser check below depends on the one opened here.
  auto back = SignIn(client, "MIXED.CASE@example.com");
  ASSERT_TRUE(back.Succeeded) << Code(back.ErrorMessage);
  EXPECT_TRUE(back.User->EmailConfirmed);
  EXPECT_TRUE(client.GetRecord<UserResponse>("api/user/currentUser").Succeeded);
}

TEST(ServerAuthTest, EmailInputRefusals) {
  TestWorld world;
  TestClient client;
  struct Case {
    std::string email, password;
    bool signUp;
    const char* code;
  };
  // No account exists in this world, so the sign-in rows also prove the order of the checks: the
  // input is judged before the account is looked up, or they would answer USER_DOES_NOT_EXIST. The
  // last row holds a valid address inside a display-name form and is still refused, as only a bare
  // address counts.
  std::vector<Case> cases = {
      {"not an address", "long enough password", true, "INVALID_EMAIL"},
      {"a@b.co", "short", true, "INVALID_PASSWORD"},
      {"a@b.co", "", false, "INVALID_PASSWORD"},
      {"Name <a@b.co>", "long enough password", false, "INVALID_EMAIL"},
  };
  for (const auto& c : cases) {
    auto reply = c.signUp ? SignUp(client, c.email, c.password) : SignIn(client, c.email, c.password);
    EXPECT_EQ(Code(reply.ErrorMessage), c.code) << c.email << " / " << c.password;
    EXPECT_TRUE(reply.gameSettings) << "refused sign-ins still carry the settings";
  }
  auto body = servertest::LoginBody("a@b.co", "long enough password");
  // The password travels as Base64, and '*' is outside that alphabet, so decoding fails before any
  // password rule can apply. The client is told the same as for a password that is too short.
  body.password = "not*base64";
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/loginEmail", body).ErrorMessage),
            "INVALID_PASSWORD");
  // The body is built anew so that the game id is its only fault; the broken password left from
  // above would otherwise be a second reason to refuse.
  body = servertest::LoginBody("a@b.co", "long enough password");
  body.gameId = "elsewhere";
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/createAccountWithEmail", body).ErrorMessage),
            "UNKNOWN_GAME");
}

TEST(ServerAuthTest, PasswordResetRules) {
  TestWorld world;
  TestClient client;
  ASSERT_TRUE(SignUp(client, "reset@example.com").Succeeded);
  TestClient google;
  // Makes an account that has no password, needed for the refusal of non-e-mail accounts below.
  ASSERT_TRUE(google
                  .GetRecord<AuthenticationResponse>("api/auth/login?provider=google&token=" +
                                                     world.Token("google", "g-1", "g@example.com") + "&gameId=vorlakin")
                  .Succeeded);

  auto reset = [&](const std::string& email) {
    wire::EmailData body;
    body.email = email;
    // No session is needed: whoever forgot the password is signed out.
    TestClient anyone;
    return Code(anyone.PostRecord<AuthenticationResponse>("api/auth/requestPasswordReset", body).ErrorMessage);
  };
  EXPECT_EQ(reset("bad"), "INVALID_EMAIL");
  EXPECT_EQ(reset("missing@example.com"), "USER_DOES_NOT_EXIST");
  EXPECT_EQ(reset("g@example.com"), "CANNOT_RESET_PASSWORD_IN_NON_EMAIL_ACCOUNTS");
  EXPECT_EQ(reset("RESET@example.com"), "<none>");
  // The previous request spelled the address in capitals, so the waiting time belongs to the
  // account and cannot be passed by by changing the letter case.
  EXPECT_EQ(reset("reset@example.com"), "CANNOT_REQUEST_RESET_YET");
  world.Clock().Advance(std::chrono::minutes(5));
  // Five minutes on the world's clock are enough to end the wait. This request is also what makes
  // the first mail's token out of date.
  EXPECT_EQ(reset("reset@example.com"), "<none>");

  auto mails = world.ControlGet("outbox?email=reset@example.com")["mails"];
  // Three requests were made for this account and two were granted; the one refused for coming too
  // early sent no mail.
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[1]["kind"], "passwordReset");
  // The first token was replaced by the second.
  EXPECT_EQ(world.Control("completePasswordReset", {{"token", mails[0]["secret"]}, {"password", "brand new secret"}})["status"],
            404);
  EXPECT_EQ(world.Control("completePasswordReset", {{"token", mails[1]["secret"]}, {"password", "brand new secret"}})["status"],
            200);
  // The new password signs in; the old one and its session no longer work.
  EXPECT_EQ(Code(client.GetRecord<UserResponse>("api/user/currentUser").ErrorMessage), "USER_NOT_SIGNED_IN");
  // SignIn falls back on the default password, the one the account was made with, so this is the
  // old password being refused after the reset.
  EXPECT_EQ(Code(SignIn(client, "reset@example.com").ErrorMessage), "WRONG_PASSWORD");
  EXPECT_TRUE(SignIn(client, "reset@example.com", "brand new secret").Succeeded);
}

TEST(ServerAuthTest, VerificationRules) {
  TestWorld world;
  TestClient client;
  wire::EmailData request;
  request.email = "v@example.com";
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/requestEmailVerification", request).ErrorMessage),
            "USER_NOT_SIGNED_IN");
  ASSERT_TRUE(SignUp(client, "v@example.com").Succeeded);
  // The session is valid here, but the address is not the one of its account. A signed-in user
  // cannot have codes sent to somebody else.
  request.email = "someone.else@example.com";
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/requestEmailVerification", request).ErrorMessage),
            "INCORRECT_ACCOUNT");

  wire::VerifyEmailAccountData verify;
  verify.email = "v@example.com";
  // No code has been requested yet. Five digits fail on their form alone, while the well-formed
  // 123456 below gets as far as the comparison and is answered as a wrong code, without revealing
  // that none is outstanding.
  verify.code = "12345";
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/verifyAccount", verify).ErrorMessage),
            "INVALID_CODE");
  verify.code = "123456";
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/verifyAccount", verify).ErrorMessage),
            "INCORRECT_CODE");

  // Five wrong tries use the code up: the right code no longer works after them.
  request.email = "v@example.com";
  ASSERT_TRUE(client.PostRecord<AuthenticationResponse>("api/auth/requestEmailVerification", request).Succeeded);
  std::string code = world.ControlGet("outbox")["mails"][0]["secret"];
  // Picks a guess sure to be wrong: 999998 if the code happens to be 999999, otherwise 999999. A
  // lucky hit would verify the account and spoil the loop.
  verify.code = code == "999999" ? "999998" : "999999";
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/verifyAccount", verify).ErrorMessage),
              "INCORRECT_CODE");
  // The used-up code gets the same answer as a wrong one, so the user learns nothing more from it
  // and has to request a new code.
  verify.code = code;
  EXPECT_EQ(Code(client.PostRecord<AuthenticationResponse>("api/auth/verifyAccount", verify).ErrorMessage),
            "INCORRECT_CODE");

  // Digits of another script are the same code (the package accepts them).
  world.Clock().Advance(std::chrono::minutes(6));
  ASSERT_TRUE(client.PostRecord<AuthenticationResponse>("api/auth/requestEmailVerification", request).Succeeded);
  // Index 0 is the used-up code and index 1 the one just sent. That it is accepted below shows
  // that a new code starts with fresh tries.
  code = world.ControlGet("outbox")["mails"][1]["secret"];
  std::string arabic;
  // Builds the UTF-8 form of each digit: the byte D9, then A0 plus the digit's value, so '3'
  // becomes D9 A3, which is U+0663. Six digits make twelve bytes, so the length check has to count
  // characters and not bytes.
  for (char d : code) arabic += std::string("\xD9") + static_cast<char>(0xA0 + (d - '0'));  // U+0660..U+0669
  verify.code = arabic;
  EXPECT_TRUE(client.PostRecord<AuthenticationResponse>("api/auth/verifyAccount", verify).Succeeded);

  TestClient google;
  ASSERT_TRUE(google
                  .GetRecord<AuthenticationResponse>("api/auth/login?provider=google&token=" +
                                                     world.Token("google", "g-2", "gg@example.com") + "&gameId=vorlakin")
                  .Succeeded);
  request.email = "gg@example.com";
  EXPECT_EQ(Code(google.PostRecord<AuthenticationResponse>("api/auth/requestEmailVerification", request).ErrorMessage),
            "CANNOT_REQUEST_VERIFICATION_IN_NON_EMAIL_ACCOUNTS");
}

// Versions -1 and 0 ask for settings and notifications whatever the server holds. Both arguments
// go into the query unescaped, so they must hold no characters that need escaping. Callers may
// append further parameters to the result.
std::string LoginQuery(const std::string& provider, const std::string& token) {
  return "api/auth/login?provider=" + provider + "&token=" + token + "&gameId=vorlakin&gameSettingsVersion=-1&notificationsVersion=0";
}

TEST(ServerAuthTest, ProviderSignInCreatesThenFindsTheAccount) {
  TestWorld world;
  TestClient client;
  auto first = client.GetRecord<AuthenticationResponse>(LoginQuery("google", world.Token("google", "sub-1", "G@Example.com")) +
                                                        "&notificationToken=push-123");
  ASSERT_TRUE(first.Succeeded) << Code(first.ErrorMessage);
  EXPECT_EQ(first.User->provider, "google");
  EXPECT_EQ(first.User->GoogleProviderId, "sub-1");
  EXPECT_EQ(first.NotificationToken, "push-123");
  EXPECT_TRUE(first.NotificationsData);

  // The same provider account signs in to the same account, whatever e-mail it names now.
  TestClient second;
  // This token names no e-mail at all, so the account can be found by the provider's id "sub-1"
  // alone. The address saved at the first sign-in stays, and the user count below proves that no
  // second account was made.
  auto again = second.GetRecord<AuthenticationResponse>(LoginQuery("google", world.Token("google", "sub-1", std::nullopt)));
  ASSERT_TRUE(again.Succeeded) << Code(again.ErrorMessage);
  EXPECT_EQ(again.User->Email, "G@Example.com");
  EXPECT_EQ(world.ControlGet("state")["users"].size(), 1u);
}

TEST(ServerAuthTest, ProviderSignInRefusals) {
  TestWorld world;
  TestClient client;
  ASSERT_TRUE(SignUp(client, "taken@example.com").Succeeded);
  std::string good = world.Token("google", "sub-9", "new@example.com");
  // Joins the part of one genuine token before the first '.' to the part of another after it. Both
  // halves were issued by the server's own helper, so only a check that they belong together can
  // refuse the result.
  std::string forged = good.substr(0, good.find('.')) + "." + world.Token("google", "x", "y@z.com").substr(good.find('.') + 1);
  struct Case {
    std::string provider, token;
    const char* code;
  };
  // An unsupported provider is refused by name, whatever the token; a supported one given a bad
  // token is refused for the token. The last row has a valid token whose e-mail belongs to a
  // password account: a matching address does not sign in to that account, the provider has to be
  // linked first.
  std::vector<Case> cases = {
      {"apple", good, "WRONG_PROVIDER"},
      {"google", forged, "INVALID_PROVIDER_TOKEN"},
      {"google", world.Token("google", "sub-9", "new@example.com", std::chrono::hours(1), "another key"),
       "INVALID_PROVIDER_TOKEN"},
      {"google", world.Token("google", "sub-9", "new@example.com", std::chrono::seconds(-1)), "INVALID_PROVIDER_TOKEN"},
      {"facebook", good, "INVALID_PROVIDER_TOKEN"},  // a Google token is not a Facebook one
      {"google", "not-a-token", "INVALID_PROVIDER_TOKEN"},
      {"facebook", world.Token("facebook", "fb-1", std::nullopt), "FB_NO_EMAIL"},
      {"facebook", world.Token("facebook", "fb-2", "taken@example.com"), "NON_LINKED_PROVIDER"},
  };
  for (const auto& c : cases) {
    // A new client for each case, so that a session wrongly opened by one row cannot carry over
    // into the session check of the next.
    TestClient fresh;
    auto reply = fresh.GetRecord<AuthenticationResponse>(LoginQuery(c.provider, c.token));
    EXPECT_FALSE(reply.Succeeded) << c.code;
    EXPECT_EQ(Code(reply.ErrorMessage), c.code);
    EXPECT_TRUE(reply.gameSettings);
    // No session was opened.
    EXPECT_EQ(Code(fresh.GetRecord<UserResponse>("api/user/currentUser").ErrorMessage), "USER_NOT_SIGNED_IN");
  }
  // A token for another audience is refused too.
  server::SignInClaims claims{"google", "sub-9", std::string("new@example.com"), "someone-elses-client", 4'000'000'000};
  TestClient fresh;
  // The token is issued with kTokenKey and not with a foreign key as in the table above, so its
  // signature holds and the audience is what gets it refused.
  EXPECT_EQ(Code(fresh.GetRecord<AuthenticationResponse>(
                          LoginQuery("google", server::SignInToken::Issue(claims, servertest::kTokenKey)))
                     .ErrorMessage),
            "INVALID_PROVIDER_TOKEN");
}

TEST(ServerAuthTest, LinkingProviders) {
  TestWorld world;
  TestClient mail;
  ASSERT_TRUE(SignUp(mail, "link@example.com").Succeeded);
  TestClient google;
  ASSERT_TRUE(google.GetRecord<AuthenticationResponse>(LoginQuery("google", world.Token("google", "g-owner", "o@example.com")))
                  .Succeeded);

  // Linking acts on the account of the client's session, so the same query gives different results
  // depending on which client sends it.
  auto link = [&](TestClient& client, const std::string& provider, const std::string& token) {
    return client.GetRecord<AuthenticationResponse>("api/auth/linkProvider?provider=" + provider + "&token=" + token);
  };
  TestClient nobody;
  EXPECT_EQ(Code(link(nobody, "google", world.Token("google", "g-new", "x@example.com")).ErrorMessage),
            "USER_NOT_SIGNED_IN");
  // A bad token has its own code here, where a sign-in would answer INVALID_PROVIDER_TOKEN. None
  // of the refusals in this group may leave a link behind, or the successful link further down
  // would be refused as a second one.
  EXPECT_EQ(Code(link(mail, "google", "forged.token").ErrorMessage), "LINK_PROVIDER_FAILED");
  EXPECT_EQ(Code(link(mail, "myspace", world.Token("google", "g-new", "x@example.com")).ErrorMessage), "WRONG_PROVIDER");
  // The token itself is valid, but its id g-owner already signs in to the other account. One
  // provider id can belong to one account only.
  EXPECT_EQ(Code(link(mail, "google", world.Token("google", "g-owner", "x@example.com")).ErrorMessage),
            "ACCOUNT_EXISTS_WITH_PROVIDER");
  EXPECT_EQ(Code(link(google, "google", world.Token("google", "g-other", "x@example.com")).ErrorMessage),
            "PROVIDER_USED_FOR_SIGNUP");

  // The token's e-mail differs from the account's, and the link is still made: the session proves
  // whose account it is. The account keeps its own address, as the sign-in through Google shows
  // below.
  auto linked = link(mail, "google", world.Token("google", "g-new", "x@example.com"));
  ASSERT_TRUE(linked.Succeeded) << Code(linked.ErrorMessage);
  EXPECT_EQ(linked.User->GoogleProviderId, "g-new");
  // An account holds one id for each provider, so a second Google id is refused and does not
  // replace g-new.
  EXPECT_EQ(Code(link(mail, "google", world.Token("google", "g-newer", "x@example.com")).ErrorMessage),
            "PROVIDER_ALREADY_LINKED");
  // The linked provider now signs in to the e-mail account.
  TestClient viaGoogle;
  auto signedIn = viaGoogle.GetRecord<AuthenticationResponse>(LoginQuery("google", world.Token("google", "g-new", std::nullopt)));
  ASSERT_TRUE(signedIn.Succeeded);
  EXPECT_EQ(signedIn.User->Email, "link@example.com");
  EXPECT_EQ(signedIn.User->currentLoginProvider, "google");
  // An e-mail sign-in of a provider-made account has no password to check.
  EXPECT_EQ(Code(SignIn(nobody, "o@example.com").ErrorMessage), "NON_LINKED_PROVIDER");
}

TEST(ServerAuthTest, SignOutWithoutSessionSucceedsAndEndsOnlyThatSession) {
  TestWorld world;
  TestClient never;
  EXPECT_TRUE(never.GetRecord<AuthenticationResponse>("api/auth/signout").Succeeded);

  // Two clients hold separate sessions of the same account, so signing out on one must remove that
  // session and not all those of the user.
  TestClient phone, tablet;
  ASSERT_TRUE(SignUp(phone, "two@example.com").Succeeded);
  ASSERT_TRUE(SignIn(tablet, "two@example.com").Succeeded);
  EXPECT_TRUE(phone.GetRecord<AuthenticationResponse>("api/auth/signout").Succeeded);
  EXPECT_EQ(Code(phone.GetRecord<UserResponse>("api/user/currentUser").ErrorMessage), "USER_NOT_SIGNED_IN");
  EXPECT_TRUE(tablet.GetRecord<UserResponse>("api/user/currentUser").Succeeded);
}

TEST(ServerAuthTest, ABannedAccountCannotSignIn) {
  TestWorld world;
  TestClient client;
  ASSERT_TRUE(SignUp(client, "banned@example.com").Succeeded);
  ASSERT_EQ(world.Control("setBanned", {{"email", "banned@example.com"}})["status"], 200);
  // The ban takes effect at once on the session opened before it. That request only hears that
  // nobody is signed in; the reason, USER_BANNED, comes with the next sign-in.
  EXPECT_EQ(Code(client.GetRecord<UserResponse>("api/user/currentUser").ErrorMessage), "USER_NOT_SIGNED_IN");
  EXPECT_EQ(Code(SignIn(client, "banned@example.com").ErrorMessage), "USER_BANNED");
  // Without the "banned" field the control call bans, and with false it lifts the ban.
  world.Control("setBanned", {{"email", "banned@example.com"}, {"banned", false}});
  EXPECT_TRUE(SignIn(client, "banned@example.com").Succeeded);
}

TEST(ServerAuthTest, SessionsExpireAfterThirtyIdleDays) {
  TestWorld world;
  TestClient client;
  ASSERT_TRUE(SignUp(client, "idle@example.com").Succeeded);
  world.Clock().Advance(std::chrono::hours(24 * 29));
  EXPECT_TRUE(client.GetRecord<UserResponse>("api/user/currentUser").Succeeded);  // use renews it
  // By now 58 days have passed since the sign-up, well over thirty, but only 29 since the last
  // request. The session lives on because the limit counts idle time; the 31 days that follow
  // without a request end it.
  world.Clock().Advance(std::chrono::hours(24 * 29));
  EXPECT_TRUE(client.GetRecord<UserResponse>("api/user/currentUser").Succeeded);
  world.Clock().Advance(std::chrono::hours(24 * 31));
  EXPECT_EQ(Code(client.GetRecord<UserResponse>("api/user/currentUser").ErrorMessage), "USER_NOT_SIGNED_IN");
}

TEST(ServerAuthTest, RestartKeepsDataAndSessions) {
  TestWorld world;
  TestClient client;
  ASSERT_TRUE(SignUp(client, "stay@example.com").Succeeded);
  auto points = client.PostRecord<UserResponse>("api/user/RegisterPoints", servertest::Batch("stay@example.com", 300, false, 1));
  ASSERT_TRUE(points.Succeeded) << Code(points.ErrorMessage);
  std::string caBefore = engine::ReadWholeFile(world.Server().CaFile()).data;

  // The client stays the same across the restart, with the session it had. It can go on only if
  // the server has kept both its certificate authority and its sessions on disk.
  world.RestartServer();
  EXPECT_EQ(engine::ReadWholeFile(world.Server().CaFile()).data, caBefore) << "the CA the client trusts stays";
  auto after = client.GetRecord<UserResponse>("api/user/currentUser");
  ASSERT_TRUE(after.Succeeded) << Code(after.ErrorMessage);
  EXPECT_EQ(after.User->GamePoints, 300);
  // A new account starts with 20 energy and the one registration took 1, so 19 shows that the game
  // data was saved along with the points.
  EXPECT_EQ(after.GameUserData->EnergyCount, 19);
  // The same arguments give the batch the same sync identifier, so the refusal proves that
  // identifiers outlive a restart. If they were lost, the 300 points would be credited twice.
  auto repeat = client.PostRecord<UserResponse>("api/user/RegisterPoints", servertest::Batch("stay@example.com", 300, false, 1));
  EXPECT_EQ(Code(repeat.ErrorMessage), "ALREADY_SYNCED");
  TestClient other;
  EXPECT_TRUE(SignIn(other, "stay@example.com").Succeeded);
}

}  // namespace
