/*
 * Resolves a request's session tokens to a session and then to its user row, with the same refusal
 * when either is missing.
 */
#include "server/SessionAccount.h"

#include "server/ErrorCodes.h"
#include "server/Refusal.h"

namespace server {

SessionAccount RequireAccount(ServerContext& context, const ApiRequest& request) {
  Session session = RequireSession(context.db, request.sessionTokens, context.NowMs());
  auto user = LoadUser(context.db, session.userId);
  if (!user) throw Refusal(codes::USER_NOT_SIGNED_IN);
  return {session, *user};
}

}  // namespace server
