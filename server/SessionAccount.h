// The account a call's session belongs to, inside the caller's transaction: refused with
// USER_NOT_SIGNED_IN without a live session or when its account is gone.
#pragma once
#include "server/ApiRequest.h"
#include "server/ServerContext.h"
#include "server/Sessions.h"
#include "server/Users.h"

namespace server {

struct SessionAccount {
  Session session;
  UserRow user;
};

SessionAccount RequireAccount(ServerContext& context, const ApiRequest& request);

}  // namespace server
