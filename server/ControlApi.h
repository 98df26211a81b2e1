// The test-control API: plain JSON over HTTP on its own loopback port, no cipher and no
// session, for tests and the developer to script the world (settings, notifications,
// connected games, bonuses, energy, cash-outs, forced replies, the clock) and to read it
// (the outbox of mails, a dump of the state without secrets).
#pragma once

namespace httplib {
class Server;
}

namespace server {

struct ServerContext;
class ForcedReplies;

void AddControlRoutes(httplib::Server& http, ServerContext& context, ForcedReplies& forced);

}  // namespace server
