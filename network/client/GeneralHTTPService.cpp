/*
 * Asks the server for the games list, turns the reply into an optional record and hands its games
 * to the handler.
 */
#include "network/client/GeneralHTTPService.h"

#include "network/client/ReplyRecords.h"

namespace network {

void GeneralHTTPService::FetchAllGames(GamesHandler completionCallback) {
  Get(allGamesEndpoint, [handler = std::move(completionCallback)](const ServiceReply& reply) {
    auto record = ToOptionalRecord<wire::MoreGamesResponse>(reply);
    if (handler) handler(record ? record->GamesData : std::nullopt);
  });
}

}  // namespace network
