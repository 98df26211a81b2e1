#include "server/SyncBudget.h"

#include <algorithm>

namespace server {

namespace {

constexpr std::int64_t kSurveyUnitMultiplier = 20;  // survey points per unit, in per-update caps

// Units a field costs: one per unit of points, rounded up, one less at exactly its cap.
std::int64_t FieldCost(std::int64_t points, std::int64_t unit, std::int64_t cap) {
  if (points <= 0) return 0;
  std::int64_t cost = (points + unit - 1) / unit;
  if (points == cap && cost > 0) --cost;
  return cost;
}

// Covers one field out of the units left: the whole field when they reach, else what they buy.
std::int64_t Cover(std::int64_t points, std::int64_t unit, std::int64_t cap, std::int64_t& left, bool& cut) {
  if (points <= 0) return 0;
  if (unit <= 0) {
    cut = true;
    return 0;
  }
  std::int64_t cost = FieldCost(points, unit, cap);
  if (cost <= left) {
    left -= cost;
    return points;
  }
  cut = true;
  std::int64_t covered = std::min(points, left * unit);
  left = 0;
  return covered;
}

}  // namespace

SyncBudget LoadSyncBudget(Database& db, std::int64_t userId, std::string_view gameId, const GameDataRow& data,
                          std::int64_t nowMs) {
  auto st = db.Prepare("SELECT units, refill_at FROM sync_budget WHERE user_id = ?1 AND game_id = ?2");
  st.Bind(1, userId).Bind(2, gameId);
  SyncBudget budget;
  bool changed = false;
  if (st.Step()) {
    budget = {st.Int(0), st.Int64(1)};
  } else {
    budget = {std::clamp(data.energy, 0, kMaxEnergy), data.rechargeAt};
    changed = true;
  }
  if (nowMs >= budget.refillAt) {
    // Whole steps of its own schedule, however long since the last.
    std::int64_t steps = (nowMs - budget.refillAt) / kEnergyRechargeMs + 1;
    budget.units = kMaxEnergy;
    budget.refillAt += steps * kEnergyRechargeMs;
    changed = true;
  }
  if (changed) SaveSyncBudget(db, userId, gameId, budget);
  return budget;
}

void SaveSyncBudget(Database& db, std::int64_t userId, std::string_view gameId, const SyncBudget& budget) {
  db.Prepare(
        "INSERT INTO sync_budget (user_id, game_id, units, refill_at) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (user_id, game_id) DO UPDATE SET units = ?3, refill_at = ?4")
      .Bind(1, userId)
      .Bind(2, gameId)
      .Bind(3, std::clamp(budget.units, 0, kMaxEnergy))
      .Bind(4, budget.refillAt)
      .Run();
}

SyncCharge ChargePendingSync(std::int64_t points, std::int64_t surveyPoints, std::int64_t perUpdateCap,
                             std::int64_t pendingCap, std::int64_t surveyPendingCap, int units) {
  SyncCharge charge;
  std::int64_t left = std::max(units, 0);
  charge.points = Cover(points, perUpdateCap, pendingCap, left, charge.cut);
  std::int64_t surveyUnit = perUpdateCap > 0 ? perUpdateCap * kSurveyUnitMultiplier : 0;
  charge.surveyPoints = Cover(surveyPoints, surveyUnit, surveyPendingCap, left, charge.cut);
  charge.units = static_cast<int>(std::max(units, 0) - left);
  return charge;
}

}  // namespace server
