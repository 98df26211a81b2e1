// What the API handlers share: the database, the deployment's settings, the clock, the
// password hasher and the wrong-password throttle. It outlives every request.
#pragma once
#include <cstdint>
#include <memory>

#include "server/Database.h"
#include "server/DeploymentSettings.h"
#include "server/PasswordHasher.h"
#include "server/ServerClock.h"
#include "server/SignInThrottle.h"

namespace server {

struct ServerContext {
  Database& db;
  const DeploymentSettings& deployment;
  ServerClock& clock;
  PasswordHasher hasher;
  std::shared_ptr<SignInThrottle> signInThrottle = std::make_shared<SignInThrottle>();

  std::int64_t NowMs() const { return clock.NowMs(); }
};

class Router;

// Each area of the web API adds its routes.
void AddStatusRoutes(Router& router, ServerContext& context);    // configuration and the games list
void AddAuthRoutes(Router& router, ServerContext& context);      // sign-in, sign-up, links, e-mail calls
void AddUserRoutes(Router& router, ServerContext& context);      // profile, connected games, deletion
void AddPointsRoutes(Router& router, ServerContext& context);    // points registration and syncs
void AddWithdrawRoutes(Router& router, ServerContext& context);  // cash-out

}  // namespace server
