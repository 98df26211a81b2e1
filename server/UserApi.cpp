// The profile calls, the connected-games refresh and account deletion, each for the
// session's account only.
#include "server/Router.h"
#include "server/ServerContext.h"
#include "server/SessionAccount.h"
#include "wire/StringUtils.h"
#include "wire/UserRecords.h"

namespace server {

namespace {

using wire::UserResponse;

// Reads the row again by id instead of taking the handler's earlier copy, so the reply shows a
// name or referrer written a moment ago. UserRecord may also store fresh game data through
// LoadGameData, so even the GET route needs the surrounding Transact.
UserResponse AccountReply(ServerContext& context, std::int64_t userId, const Session& session) {
  auto user = LoadUser(context.db, userId);
  if (!user) throw Refusal(codes::USER_NOT_SIGNED_IN);
  UserResponse response;
  response.Succeeded = true;
  response.User = UserRecord(context.db, *user, session.gameId, session.loginProvider, context.NowMs());
  response.GameUserData = response.User->gameData;
  return response;
}

}  // namespace

void AddUserRoutes(Router& router, ServerContext& context) {
  router.Add<UserResponse>("GET", "api/user/currentUser", [&context](const ApiRequest& request, ApiReply&) {
    return context.db.Transact([&] {
      auto account = RequireAccount(context, request);
      return AccountReply(context, account.user.id, account.session);
    });
  });

  // The body is the user name itself, not a JSON text.
  router.Add<UserResponse>("POST", "api/user/setUsername", [&context](const ApiRequest& request, ApiReply&) {
    return context.db.Transact([&] {
      auto account = RequireAccount(context, request);
      const std::string& name = request.body;
      if (!wire::StringUtils::IsValidUsername(name)) throw Refusal(codes::INVALID_USERNAME);
      if (account.user.username) throw Refusal(codes::USERNAME_ALREADY_SET);
      if (FindUserByUsername(context.db, name)) throw Refusal(codes::USERNAME_TAKEN);
      // The lookup above gives the usual refusal. A constraint failure from the update itself is
      // reported with the same code, and any other database error is passed on.
      try {
        context.db.Prepare("UPDATE users SET username = ?2, username_key = ?3 WHERE id = ?1")
            .Bind(1, account.user.id)
            .Bind(2, name)
            .Bind(3, FoldKey(name))
            .Run();
      } catch (const DatabaseError& e) {
        if (e.IsConstraint()) throw Refusal(codes::USERNAME_TAKEN);
        throw;
      }
      return AccountReply(context, account.user.id, account.session);
    });
  });

  // The body is the referring user's name itself.
  router.Add<UserResponse>("POST", "api/user/setReferral", [&context](const ApiRequest& request, ApiReply&) {
    return context.db.Transact([&] {
      auto account = RequireAccount(context, request);
      const std::string& name = request.body;
      if (!wire::StringUtils::IsValidUsername(name)) throw Refusal(codes::INVALID_REFERRAL);
      // Comes before the check for an existing referral, so naming oneself gives
      // SELF_REFERRAL_ERROR even when a referrer is already set. An account without a user name
      // skips this test and relies on the id comparison below.
      if (account.user.username && FoldKey(*account.user.username) == FoldKey(name))
        throw Refusal(codes::SELF_REFERRAL_ERROR);
      if (account.user.invitedBy) throw Refusal(codes::REFERRAL_ALREADY_SET);
      auto referrer = FindUserByUsername(context.db, name);
      if (!referrer) throw Refusal(codes::INVALID_REFERRAL_REQUESTED);
      if (referrer->id == account.user.id) throw Refusal(codes::SELF_REFERRAL_ERROR);
      std::int64_t now = context.NowMs();
      // Stores the referrer's own spelling, not the typed one: "BOB" finds the user "Bob" and
      // "Bob" is saved. The dereference relies on username and username_key being written
      // together, as setUsername does.
      context.db.Prepare("UPDATE users SET invited_by = ?2 WHERE id = ?1")
          .Bind(1, account.user.id)
          .Bind(2, *referrer->username)
          .Run();
      context.db.Prepare("INSERT INTO referrals (referred_id, referrer_id, created_at) VALUES (?1, ?2, ?3)")
          .Bind(1, account.user.id)
          .Bind(2, referrer->id)
          .Bind(3, now)
          .Run();
      // The count is raised in SQL rather than from the loaded row. It must stay in the same
      // transaction as the two writes above, or the total and the referrals table would drift
      // apart.
      context.db.Prepare("UPDATE users SET number_of_referrals = number_of_referrals + 1 WHERE id = ?1")
          .Bind(1, referrer->id)
          .Run();
      return AccountReply(context, account.user.id, account.session);
    });
  });

  router.Add<wire::UserRefreshGamesResponse>(
      "GET", "api/user/refreshConnectedGames", [&context](const ApiRequest& request, ApiReply&) {
        return context.db.Transact([&] {
          auto account = RequireAccount(context, request);
          wire::UserRefreshGamesResponse response;
          response.Succeeded = true;
          // The narrowing cast needs the stored balance to fit an int, which is the range
          // SetGamePoints keeps.
          response.GamePoints = static_cast<int>(account.user.gamePoints);
          response.ConnectedGames = ConnectedGames(context.db, account.user.id);
          return response;
        });
      });

  router.Add<UserResponse>("POST", "api/user/deleteAccount", [&context](const ApiRequest& request, ApiReply& reply) {
    // The body is parsed before the session is looked at, so a malformed body gets INVALID_REQUEST
    // even from a caller who is not signed in.
    auto body = wire::FromJson<wire::DeleteAccountDTO>(request.body);
    if (!body) throw Refusal(codes::INVALID_REQUEST);
    return context.db.Transact([&] {
      auto account = RequireAccount(context, request);
      // The body must repeat the account's own address, in any letter case, before anything is
      // deleted.
      if (!SameEmail(account.user, body->UserEmail.value_or(""))) throw Refusal(codes::INCORRECT_ACCOUNT);
      // Sessions, identities, codes, game data, the ledger and cash-outs go with the account.
      DeleteUser(context.db, account.user.id);
      // Reached only after the delete, so a refused request leaves the client's cookie alone. The
      // reply is built by hand because AccountReply would find no row and refuse.
      reply.setCookie = ExpiredSessionCookie();
      UserResponse response;
      response.Succeeded = true;
      return response;
    });
  });
}

}  // namespace server
