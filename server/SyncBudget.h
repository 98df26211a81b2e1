// The energy a pending sync may spend: the server's own count per account and game, so a
// client's claim about its energy never decides how much it is credited. It starts at the
// account's energy, is refilled to the full energy at each recharge step of its own schedule
// (which neither a read's refill of the account's energy nor a client moves), loses one unit
// at each registration, and pays for pending syncs.
#pragma once
#include <cstdint>
#include <string_view>

#include "server/Database.h"
#include "server/Users.h"

namespace server {

struct SyncBudget {
  int units = kMaxEnergy;
  std::int64_t refillAt = 0;
};

// The budget of the account and game, made from data (the account's energy and refill time,
// already read at nowMs) when there is none, with the refills due by nowMs applied.
SyncBudget LoadSyncBudget(Database& db, std::int64_t userId, std::string_view gameId, const GameDataRow& data,
                          std::int64_t nowMs);
void SaveSyncBudget(Database& db, std::int64_t userId, std::string_view gameId, const SyncBudget& budget);

// What a pending batch may be credited out of a budget: each per-update cap of ad points costs
// one unit, and each twenty per-update caps of survey points, rounded up; a field at exactly
// its pending cap costs one unit less, as the registration that fills a bucket to its cap
// spends no energy. Ad points are paid first.
struct SyncCharge {
  std::int64_t points = 0;        // ad points covered
  std::int64_t surveyPoints = 0;  // survey points covered
  int units = 0;                  // spent
  bool cut = false;               // the budget did not cover the whole batch
};
SyncCharge ChargePendingSync(std::int64_t points, std::int64_t surveyPoints, std::int64_t perUpdateCap,
                             std::int64_t pendingCap, std::int64_t surveyPendingCap, int units);

}  // namespace server
