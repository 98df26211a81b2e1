// The configuration fetch and the network's games list: open to everyone, no session.
#include "server/Catalog.h"
#include "server/Router.h"
#include "server/ServerContext.h"
#include "server/Validation.h"
#include "wire/AuthRecords.h"
#include "wire/MoreGamesRecords.h"

namespace server {

// Registers two GET routes whose handlers hold context by reference, so it must outlive the
// router's use of them. Each does its database reads inside a Transact call.
void AddStatusRoutes(Router& router, ServerContext& context) {
  router.Add<wire::AuthenticationResponse>(
      "GET", "api/ServerStatus/status", [&context](const ApiRequest& request, ApiReply&) {
        auto gameId = request.Query("gameId");
        if (!gameId || gameId->empty()) throw Refusal(codes::INVALID_REQUEST);
        // Versions are optional, but a value that is not a number is a malformed request.
        auto notificationsText = request.Query("notificationsVersion");
        auto settingsText = request.Query("gameSettingsVersion");
        auto notificationsVersion = ParseIntQuery(notificationsText);
        // A missing version and an unreadable one both parse to nothing, so the text itself is
        // tested to tell them apart.
        if ((notificationsText && !notificationsVersion) || (settingsText && !ParseIntQuery(settingsText)))
          throw Refusal(codes::INVALID_REQUEST);
        // One transaction covers the game, its settings and its notifications, so that the reply
        // is put together from one state of the database.
        return context.db.Transact([&] {
          std::string game = RequireGame(context.db, *gameId);
          wire::AuthenticationResponse reply;
          reply.Succeeded = true;
          reply.gameSettings = LoadSettings(context.db, game);
          auto notifications = LoadNotifications(context.db, game);
          // Notifications go out only when newer than the client's: with version 3 stored, a
          // client at 2 gets them and one at 3 does not. A client that names no version counts as
          // 0.
          if (notifications.Version > notificationsVersion.value_or(0)) reply.NotificationsData = notifications;
          return reply;
        });
      });

  router.Add<wire::MoreGamesResponse>("GET", "api/serverstatus/allgames",
                                         [&context](const ApiRequest&, ApiReply&) {
                                           wire::MoreGamesResponse reply;
                                           reply.Succeeded = true;
                                           reply.GamesData = context.db.Transact([&] { return ListGames(context.db); });
                                           return reply;
                                         });
}

}  // namespace server
