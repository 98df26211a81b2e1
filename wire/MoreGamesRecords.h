// The network's list of games.
#pragma once
#include <vector>

#include "wire/JsonRecord.h"

namespace wire {

struct GameItem {
  Text StoreId;  // the game's store package identifier
  Text GameId;   // its identifier on the network
  Text GameName;
  bool isFeatured = false;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("StoreId", self.StoreId);
    visit("GameId", self.GameId);
    visit("GameName", self.GameName);
    visit("isFeatured", self.isFeatured);
  }
  friend bool operator==(const GameItem&, const GameItem&) = default;
};

// Reply of the all-games call.
struct MoreGamesResponse {
  bool Succeeded = false;
  std::optional<std::vector<GameItem>> GamesData;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("GamesData", self.GamesData);
  }
};

}  // namespace wire
