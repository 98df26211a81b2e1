// The web API client of the network's list of games. The callback runs exactly once, with
// nothing for any failure.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "network/client/BaseHTTPService.h"
#include "wire/MoreGamesRecords.h"

namespace network {

class GeneralHTTPService : public BaseHTTPService {
 public:
  using GamesHandler = std::function<void(const std::optional<std::vector<wire::GameItem>>&)>;

  static constexpr const char* allGamesEndpoint = "api/serverstatus/allgames";

  using BaseHTTPService::BaseHTTPService;

  void FetchAllGames(GamesHandler completionCallback);
};

}  // namespace network
