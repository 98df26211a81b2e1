// Sign-in, sign-up, provider links, sign-out and the e-mail calls. A successful sign-in
// opens a session whose cookie ties the later calls to the account (the client keeps it in
// its cookie jar); every identity comes from a checked password or a checked token.
#include "engine/Log.h"
#include "server/Catalog.h"
#include "server/EmailCodes.h"
#include "server/Router.h"
#include "server/ServerContext.h"
#include "server/SessionAccount.h"
#include "server/SignInToken.h"
#include "server/Users.h"
#include "server/Validation.h"
#include "wire/AuthRecords.h"

namespace server {

namespace {

using wire::AuthenticationResponse;

// What both ways of signing in hand to SignedIn, filled from the query of a GET or the body of a
// POST.
struct SignInQuery {
  std::string gameId;
  int notificationsVersion = 0;
  std::optional<std::string> notificationToken;
};

bool IsProvider(std::string_view provider) { return provider == "google" || provider == "facebook"; }

// Any name but "google" gets the Facebook id, so callers check IsProvider first.
std::string AudienceOf(const ServerContext& context, std::string_view provider) {
  return provider == "google" ? context.deployment.googleWebClientId : context.deployment.facebookAppId;
}

// The token is checked against the provider, this deployment's audience for it, the key and the
// current time. A refusal logs the problem's name but not the token, and the caller chooses the
// code to answer with.
TokenCheck CheckToken(const ServerContext& context, std::string_view provider, std::string_view token) {
  TokenCheck check = SignInToken::Verify(token, provider, AudienceOf(context, provider),
                                         context.deployment.signInTokenKey, context.clock.Now());
  if (!check.Ok()) engine::Log::Info(std::string("server: ") + std::string(provider) +
                                     " token refused: " + TokenProblemName(check.problem));
  return check;
}

// The reply of every successful sign-in: the account with this game's data, the game's
// settings, and the notifications when the device holds an older set. The new-game flag
// goes out once: the package shows its notice from the sign-in reply and clears its copy.
AuthenticationResponse SignedIn(ServerContext& context, std::int64_t userId, const std::string& game,
                                const std::string& loginProvider, const SignInQuery& query, ApiReply& reply) {
  // Runs inside the caller's transaction, so the account changes and the new session are committed
  // together. Refusals are thrown and become replies in SignInOrRefuse.
  auto& db = context.db;
  std::int64_t now = context.NowMs();
  auto user = LoadUser(db, userId);
  if (!user) throw Refusal(codes::USER_DOES_NOT_EXIST);
  // Tested here because provider sign-in, e-mail sign-in and sign-up all pass through this
  // function.
  if (user->banned) throw Refusal(codes::USER_BANNED);
  // An absent or empty token leaves the stored one alone.
  if (query.notificationToken && !query.notificationToken->empty())
    db.Prepare("UPDATE users SET notification_token = ?2 WHERE id = ?1")
        .Bind(1, userId)
        .Bind(2, *query.notificationToken)
        .Run();
  TouchUser(db, userId, now);
  // Loaded again so that the reply shows the row after the token update and TouchUser.
  user = LoadUser(db, userId);

  AuthenticationResponse response;
  response.Succeeded = true;
  response.User = UserRecord(db, *user, game, loginProvider, now);
  response.GameUserData = response.User->gameData;
  response.NotificationToken = user->notificationToken.value_or("");
  response.gameSettings = LoadSettings(db, game);
  auto notifications = LoadNotifications(db, game);
  // A device holding version 3 gets the set when the server has 4; one already at 4 gets none.
  if (notifications.Version > query.notificationsVersion) response.NotificationsData = notifications;
  // The row in hand was loaded before this update, so the record built from it above still carries
  // the flag.
  if (user->hasConnectedNewGame)
    db.Prepare("UPDATE users SET has_connected_new_game = 0 WHERE id = ?1").Bind(1, userId).Run();

  // The session comes last, after the refusals above, so a missing or banned account gets no
  // cookie.
  reply.setCookie = SessionCookie(CreateSession(db, userId, loginProvider, game, now));
  return response;
}

// A refused sign-in still carries the game's settings when the game is known: the package
// applies the settings of a sign-in reply whatever its outcome.
AuthenticationResponse RefusedSignIn(ServerContext& context, const std::string& gameId, const char* code,
                                     ApiReply& reply) {
  reply.code = code;
  AuthenticationResponse response = AuthenticationResponse::ErrorResponse(code);
  // The settings are read in a transaction of their own, since the exception has already left the
  // one the sign-in used. An unknown game leaves them unset.
  try {
    context.db.Transact([&] {
      if (auto game = FindGame(context.db, gameId)) response.gameSettings = LoadSettings(context.db, *game);
    });
  } catch (const DatabaseError&) {
    // The refusal stands without settings.
  }
  return response;
}

// Turns a thrown Refusal into a normal reply with its code and, where possible, the settings.
// Other exceptions, such as DatabaseError, pass through to the caller.
template <typename Fn>
AuthenticationResponse SignInOrRefuse(ServerContext& context, const std::string& gameId, ApiReply& reply, Fn&& fn) {
  try {
    return fn();
  } catch (const Refusal& refusal) {
    return RefusedSignIn(context, gameId, refusal.Code(), reply);
  }
}

// The reply for calls made under an existing session: it opens no session and sends neither
// settings nor notifications. Game and login provider come from the session, because an account
// can be signed in to through a provider other than the one it was created with.
AuthenticationResponse Succeeded(ServerContext& context, const UserRow& user, const Session& session) {
  AuthenticationResponse response;
  response.Succeeded = true;
  response.User = UserRecord(context.db, user, session.gameId, session.loginProvider, context.NowMs());
  response.GameUserData = response.User->gameData;
  response.NotificationToken = user.notificationToken.value_or("");
  return response;
}

// The session's account, which must be the one the body names.
UserRow SessionUser(ServerContext& context, const ApiRequest& request, const std::string& email, Session* session) {
  // The caller's transaction must be open. The session is copied out only when a pointer is given.
  SessionAccount account = RequireAccount(context, request);
  if (!SameEmail(account.user, email)) throw Refusal(codes::INCORRECT_ACCOUNT);
  if (session) *session = account.session;
  return account.user;
}

// Throws INVALID_REQUEST when the body cannot be read as R. Its callers do not use SignInOrRefuse,
// so that refusal leaves the handler as an exception.
template <typename R>
R ReadBody(const ApiRequest& request) {
  auto body = wire::FromJson<R>(request.body);
  if (!body) throw Refusal(codes::INVALID_REQUEST);
  return *body;
}

// The address of an EmailData body, checked.
std::string RequestedEmail(const ApiRequest& request) {
  std::string email = ReadBody<wire::EmailData>(request).email.value_or("");
  if (!IsAcceptableEmail(email)) throw Refusal(codes::INVALID_EMAIL);
  return email;
}

// Success without account data, for calls that end a session or need none.
AuthenticationResponse Done() {
  AuthenticationResponse response;
  response.Succeeded = true;
  response.NotificationToken = std::string();
  return response;
}

}  // namespace

// The handlers keep a reference to the context, so it must outlive the router.
void AddAuthRoutes(Router& router, ServerContext& context) {
  router.Add<AuthenticationResponse>("GET", "api/auth/login", [&context](const ApiRequest& request, ApiReply& reply) {
    std::string provider = request.Query("provider").value_or("");
    std::string token = request.Query("token").value_or("");
    // A missing or unreadable version counts as 0, so any set with a version above 0 is sent.
    SignInQuery query{request.Query("gameId").value_or(""), ParseIntQuery(request.Query("notificationsVersion")).value_or(0),
                      request.Query("notificationToken")};
    // Provider and token are checked before the transaction opens, so a bad token never reaches
    // the database. The game id is read beforehand so that a refusal can still find the settings.
    return SignInOrRefuse(context, query.gameId, reply, [&] {
      if (!IsProvider(provider)) throw Refusal(codes::WRONG_PROVIDER);
      TokenCheck check = CheckToken(context, provider, token);
      if (!check.Ok()) throw Refusal(codes::INVALID_PROVIDER_TOKEN);
      return context.db.Transact([&] {
        std::string game = RequireGame(context.db, query.gameId);
        std::int64_t now = context.NowMs();
        // Accounts are found by the provider's subject, not by e-mail, so a changed address at the
        // provider still leads to the same account.
        auto userId = FindUserByIdentity(context.db, provider, check.claims.subject);
        if (!userId) {
          // An address is needed just for a first sign-in, to create the account; a known identity
          // gets by without one.
          if (!check.claims.email)
            throw Refusal(provider == "facebook" ? codes::FB_NO_EMAIL : codes::INVALID_PROVIDER_TOKEN);
          if (!IsAcceptableEmail(*check.claims.email)) throw Refusal(codes::INVALID_PROVIDER_TOKEN);
          // The address belongs to an account this provider is not linked to: signing in
          // with it would hand that account to whoever holds the provider account.
          if (FindUserByEmail(context.db, *check.claims.email)) throw Refusal(codes::NON_LINKED_PROVIDER);
          // Created without a password, so a later e-mail sign-in to this account is refused with
          // NON_LINKED_PROVIDER. Creating and linking share one transaction, as an account without
          // its identity could not be found at the next sign-in.
          userId = CreateUser(context.db, *check.claims.email, std::nullopt, provider, now);
          LinkIdentity(context.db, *userId, provider, check.claims.subject, now);
        }
        return SignedIn(context, *userId, game, provider, query, reply);
      });
    });
  });

  // Makes the handler for either e-mail route; isSignUp is copied into it because the handler
  // outlives this call.
  auto emailSignIn = [&context](bool isSignUp) {
    return [&context, isSignUp](const ApiRequest& request, ApiReply& reply) {
      // Parsed outside SignInOrRefuse because the refusal needs the game id. An unreadable body
      // gives an empty id and is refused inside.
      auto body = wire::FromJson<wire::EmailLoginData>(request.body);
      std::string gameId = body ? body->gameId.value_or("") : std::string();
      return SignInOrRefuse(context, gameId, reply, [&] {
        if (!body) throw Refusal(codes::INVALID_REQUEST);
        std::string email = body->email.value_or("");
        if (!IsAcceptableEmail(email)) throw Refusal(codes::INVALID_EMAIL);
        auto password = DecodePassword(body->password.value_or(""));
        // The rules for new passwords apply at sign-up alone. At sign-in a password that decodes
        // goes on to the hash check, so one chosen under other rules still works.
        if (!password || (isSignUp && !IsAcceptableNewPassword(*password))) throw Refusal(codes::INVALID_PASSWORD);
        SignInQuery query{gameId, body->notificationsVersion, body->notificationToken};

        std::optional<std::string> newHash;
        std::int64_t userId = 0;
        if (isSignUp) {
          // A short first transaction turns away an unknown game or a taken address before the
          // slow hash is computed.
          context.db.Transact([&] {
            RequireGame(context.db, gameId);
            if (FindUserByEmail(context.db, email)) throw Refusal(codes::USER_ALREADY_REGISTERED);
          });
          // The slow hash runs outside the database lock, so sign-ups do not stall others.
          newHash = context.hasher.Hash(*password);
          if (!newHash) throw DatabaseError("password hashing failed");
        } else {
          // Only the id and the stored hash leave this transaction, so the password check runs
          // with no transaction open. An account without a hash was created through a provider.
          std::string stored = context.db.Transact([&] {
            RequireGame(context.db, gameId);
            auto user = FindUserByEmail(context.db, email);
            if (!user) throw Refusal(codes::USER_DOES_NOT_EXIST);
            if (!user->passwordHash) throw Refusal(codes::NON_LINKED_PROVIDER);
            userId = user->id;
            return *user->passwordHash;
          });
          SignInThrottle& throttle = *context.signInThrottle;
          // Asked before the password is checked, so a locked account is refused even with the
          // right password. The throttle counts by account id, so different spellings of an
          // address that find the same account share one count.
          if (throttle.IsLocked(userId, context.NowMs())) throw Refusal(codes::TOO_MANY_ATTEMPTS);
          if (!PasswordHasher::Verify(*password, stored)) {
            throttle.Failed(userId, context.NowMs());
            throw Refusal(codes::WRONG_PASSWORD);
          }
          throttle.Succeeded(userId);
          // Only now is the plain password known to be right, so a hash that needs renewing can be
          // replaced. If hashing fails here newHash stays empty and the sign-in goes on with the
          // old hash, whereas a sign-up cannot do without one.
          if (context.hasher.NeedsRehash(stored)) newHash = context.hasher.Hash(*password);
        }
        // The game is looked up again because this is a new transaction; the account write and the
        // session then commit together.
        return context.db.Transact([&] {
          std::string game = RequireGame(context.db, gameId);
          if (isSignUp) {
            userId = CreateUser(context.db, email, newHash, "email", context.NowMs());
          } else if (newHash) {
            context.db.Prepare("UPDATE users SET password_hash = ?2 WHERE id = ?1").Bind(1, userId).Bind(2, *newHash).Run();
          }
          return SignedIn(context, userId, game, "email", query, reply);
        });
      });
    };
  };
  router.Add<AuthenticationResponse>("POST", "api/auth/loginEmail", emailSignIn(false));
  router.Add<AuthenticationResponse>("POST", "api/auth/createAccountWithEmail", emailSignIn(true));

  router.Add<AuthenticationResponse>("GET", "api/auth/linkProvider", [&context](const ApiRequest& request, ApiReply&) {
    std::string provider = request.Query("provider").value_or("");
    std::string token = request.Query("token").value_or("");
    return context.db.Transact([&] {
      // The account comes from the session and the token merely adds an identity to it, so a
      // request without a live session is refused before the token is looked at.
      auto [session, user] = RequireAccount(context, request);
      if (!IsProvider(provider)) throw Refusal(codes::WRONG_PROVIDER);
      TokenCheck check = CheckToken(context, provider, token);
      if (!check.Ok()) throw Refusal(codes::LINK_PROVIDER_FAILED);
      // Three separate cases: the provider the account was created with, one this account has
      // linked already, and an identity in use. Since the second test has passed, an account found
      // by the third must be a different one.
      if (user.provider == provider) throw Refusal(codes::PROVIDER_USED_FOR_SIGNUP);
      if (IdentitySubject(context.db, user.id, provider)) throw Refusal(codes::PROVIDER_ALREADY_LINKED);
      if (FindUserByIdentity(context.db, provider, check.claims.subject))
        throw Refusal(codes::ACCOUNT_EXISTS_WITH_PROVIDER);
      LinkIdentity(context.db, user.id, provider, check.claims.subject, context.NowMs());
      return Succeeded(context, user, session);
    });
  });

  router.Add<AuthenticationResponse>("GET", "api/auth/signout", [&context](const ApiRequest& request, ApiReply& reply) {
    // Signing out always succeeds: without a live session there is nothing left to end.
    context.db.Transact([&] { DeleteSessions(context.db, request.sessionTokens); });
    // Sent even when no session was found, so the client drops a stale cookie too.
    reply.setCookie = ExpiredSessionCookie();
    return Done();
  });

  router.Add<AuthenticationResponse>(
      "POST", "api/auth/requestPasswordReset", [&context](const ApiRequest& request, ApiReply&) {
        std::string email = RequestedEmail(request);
        return context.db.Transact([&] {
          auto user = FindUserByEmail(context.db, email);
          if (!user) throw Refusal(codes::USER_DOES_NOT_EXIST);
          // No session is asked for, as someone who forgot the password has none. An account
          // without a password has nothing to reset.
          if (!user->passwordHash) throw Refusal(codes::CANNOT_RESET_PASSWORD_IN_NON_EMAIL_ACCOUNTS);
          std::int64_t now = context.NowMs();
          // The lock is tested before IssueCode, so a request that comes too early issues no new
          // code. The code is issued for the stored address, not the spelling in the request.
          if (IsLocked(context.db, user->id, CodeKind::Reset, now)) throw Refusal(codes::CANNOT_REQUEST_RESET_YET);
          IssueCode(context.db, user->id, user->email, CodeKind::Reset, now);
          return Done();
        });
      });

  router.Add<AuthenticationResponse>(
      "POST", "api/auth/requestEmailVerification", [&context](const ApiRequest& request, ApiReply&) {
        std::string email = RequestedEmail(request);
        return context.db.Transact([&] {
          Session session;
          // Unlike a password reset, this needs a session, and its account must match the address
          // in the body.
          UserRow user = SessionUser(context, request, email, &session);
          if (user.provider != "email") throw Refusal(codes::CANNOT_REQUEST_VERIFICATION_IN_NON_EMAIL_ACCOUNTS);
          if (user.emailConfirmed) throw Refusal(codes::EMAIL_ALREADY_VERIFIED);
          std::int64_t now = context.NowMs();
          if (IsLocked(context.db, user.id, CodeKind::Verification, now))
            throw Refusal(codes::CANNOT_REQUEST_VERIFICATION_YET);
          IssueCode(context.db, user.id, user.email, CodeKind::Verification, now);
          return Succeeded(context, user, session);
        });
      });

  router.Add<AuthenticationResponse>(
      "POST", "api/auth/verifyAccount", [&context](const ApiRequest& request, ApiReply& reply) {
        auto body = ReadBody<wire::VerifyEmailAccountData>(request);
        // A code that cannot be normalised is refused before CheckCode runs, so it does not count
        // as a try.
        auto code = NormaliseVerificationCode(body.code.value_or(""));
        if (!code) throw Refusal(codes::INVALID_CODE);
        std::string email = body.email.value_or("");
        if (!IsAcceptableEmail(email)) throw Refusal(codes::INVALID_EMAIL);
        // A wrong code is answered after the commit, so that the try is counted.
        return context.db.Transact([&] {
          Session session;
          UserRow user = SessionUser(context, request, email, &session);
          if (user.provider != "email") throw Refusal(codes::CANNOT_REQUEST_VERIFICATION_IN_NON_EMAIL_ACCOUNTS);
          if (user.emailConfirmed) throw Refusal(codes::EMAIL_ALREADY_VERIFIED);
          // Any result but Accepted gives the same answer. It is returned, not thrown, so
          // reply.code has to be set by hand here.
          if (CheckCode(context.db, user.id, CodeKind::Verification, *code, context.NowMs()) != CodeCheck::Accepted) {
            reply.code = codes::INCORRECT_CODE;
            return AuthenticationResponse::ErrorResponse(codes::INCORRECT_CODE);
          }
          context.db.Prepare("UPDATE users SET email_confirmed = 1 WHERE id = ?1").Bind(1, user.id).Run();
          // The row in memory is brought into line with the update, so the reply shows the
          // confirmed state without another load.
          user.emailConfirmed = true;
          return Succeeded(context, user, session);
        });
      });
}

}  // namespace server
