// Points: a registration credits one batch and spends one energy; the pending sync credits
// the device's backup bucket as far as the server's own energy budget pays for it (a claim
// about the device's energy can only lower the account's); the guest sync moves a
// guest's points to a new account once. Every batch is kept in the ledger under its
// SyncGUID, so a batch sent twice is credited once ("ALREADY_SYNCED").
#include <algorithm>
#include <climits>

#include "engine/Log.h"
#include "server/Catalog.h"
#include "server/Router.h"
#include "server/ServerContext.h"
#include "server/SessionAccount.h"
#include "server/SyncBudget.h"
#include "server/Times.h"
#include "server/Users.h"
#include "server/Validation.h"
#include "wire/PointsSyncDTO.h"
#include "wire/UserRecords.h"

namespace server {

namespace {

// The package's multipliers of the caps for survey points.
constexpr std::int64_t kSurveyPerUpdateMultiplier = 20;
constexpr std::int64_t kSurveyOfflineMultiplier = 20;
constexpr std::int64_t kSurveyPendingMultiplier = 10;

enum class BatchKind { Register, Pending, Guest };

const char* KindName(BatchKind kind) {
  switch (kind) {
    case BatchKind::Register: return "register";
    case BatchKind::Pending: return "pending";
    case BatchKind::Guest: return "guest";
  }
  return "register";
}

wire::UserResponse Credit(ServerContext& context, const ApiRequest& request, const wire::PointsSyncDTO& batch,
                             BatchKind kind) {
  auto& db = context.db;
  std::int64_t now = context.NowMs();
  auto [session, user] = RequireAccount(context, request);
  if (!SameEmail(user, batch.UserEmail.value_or(""))) throw Refusal(codes::INCORRECT_ACCOUNT);
  std::string game = RequireGame(db, batch.GameId.value_or(session.gameId));
  auto settings = LoadSettings(db, game);
  if (settings.isDisabled) throw Refusal(codes::GAME_DISABLED);

  auto guid = NormaliseGuid(batch.SyncGUID.value_or(""));
  if (!guid) throw Refusal(codes::INVALID_SYNC_GUID);
  auto seen = db.Prepare("SELECT 1 FROM ledger WHERE sync_guid = ?1");
  seen.Bind(1, *guid);
  if (seen.Step()) throw Refusal(codes::ALREADY_SYNCED);

  std::int64_t points = batch.Points, surveyPoints = batch.SurveyPoints;
  if (points < 0 || surveyPoints < 0 || points + surveyPoints <= 0 || batch.eCPM < wire::Decimal())
    throw Refusal(codes::INVALID_POINTS);

  GameDataRow data = LoadGameData(db, user.id, game, now);
  SyncBudget budget = LoadSyncBudget(db, user.id, game, data, now);
  std::int64_t cap = 0, surveyCap = 0;
  std::int64_t covered = points, surveyCovered = surveyPoints;
  switch (kind) {
    case BatchKind::Register:
      if (data.energy <= 0) throw Refusal(codes::NO_ENERGY);
      data.energy -= 1;
      budget.units = std::max(budget.units - 1, 0);
      cap = settings.MaxPointsPerUpdate;
      surveyCap = cap * kSurveyPerUpdateMultiplier;
      break;
    case BatchKind::Pending: {
      // The device spent energy while the points waited: its count may lower the account's and
      // its refill time may put the account's back, but a claim never gives energy or time.
      data.energy = std::min(data.energy, std::clamp(batch.EnergyToSync, 0, kMaxEnergy));
      std::int64_t recharge = UtcToMs(batch.energyRechargeTimestamp);
      data.rechargeAt = std::max(data.rechargeAt, std::min(recharge, now + kEnergyRechargeMs));
      cap = settings.MaxPendingPoints;
      surveyCap = cap * kSurveyPendingMultiplier;
      // What the batch may be credited is what the server's own budget pays for.
      auto charge = ChargePendingSync(points, surveyPoints, settings.MaxPointsPerUpdate, cap, surveyCap, budget.units);
      if (charge.cut)
        engine::Log::Warning("server: pending sync " + *guid + " cut to " + std::to_string(charge.points) + " of " +
                             std::to_string(points) + " points and " + std::to_string(charge.surveyPoints) + " of " +
                             std::to_string(surveyPoints) + " survey points: the energy budget holds " +
                             std::to_string(budget.units) + " units");
      budget.units -= charge.units;
      covered = charge.points;
      surveyCovered = charge.surveyPoints;
      break;
    }
    case BatchKind::Guest:
      if (user.gamePoints != 0 || user.guestPointsSynced) throw Refusal(codes::NOT_NEW_ACCOUNT);
      cap = settings.MaxOfflinePoints;
      surveyCap = cap * kSurveyOfflineMultiplier;
      break;
  }
  SaveSyncBudget(db, user.id, game, budget);
  // Points beyond a cap are not credited; what is within it is never refused.
  std::int64_t credited = std::min(covered, std::max<std::int64_t>(cap, 0)) +
                          std::min(surveyCovered, std::max<std::int64_t>(surveyCap, 0));
  bool doubled = kind == BatchKind::Register && user.doubleBonusGranted;
  if (doubled) credited *= 2;
  if (kind == BatchKind::Register) data.bonus2x = doubled;
  data.pointsHeight = data.pointsHeight < INT_MAX ? data.pointsHeight + 1 : INT_MAX;
  SaveGameData(db, user.id, game, data);

  SetGamePoints(db, user.id, user.gamePoints + credited);
  bool adView = kind == BatchKind::Register && points > 0;
  db.Prepare(
        "UPDATE users SET double_bonus_granted = CASE WHEN ?2 THEN 0 ELSE double_bonus_granted END, "
        "guest_points_synced = CASE WHEN ?3 THEN 1 ELSE guest_points_synced END, "
        "ads_watched = ads_watched + ?4, last_ad_watched_at = CASE WHEN ?4 THEN ?5 ELSE last_ad_watched_at END, "
        "ping_at = ?5 WHERE id = ?1")
      .Bind(1, user.id)
      .Bind(2, doubled)
      .Bind(3, kind == BatchKind::Guest)
      .Bind(4, adView ? 1 : 0)
      .Bind(5, now)
      .Run();
  db.Prepare(
        "INSERT INTO ledger (sync_guid, user_id, game_id, kind, points, survey_points, credited, ecpm, ads_provider, "
        "points_height, doubled, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)")
      .Bind(1, *guid)
      .Bind(2, user.id)
      .Bind(3, game)
      .Bind(4, KindName(kind))
      .Bind(5, points)
      .Bind(6, surveyPoints)
      .Bind(7, credited)
      .Bind(8, batch.eCPM.ToString())
      .Bind(9, batch.AdsProvider)
      .Bind(10, batch.PointsHeight)
      .Bind(11, doubled)
      .Bind(12, now)
      .Run();

  auto updated = LoadUser(db, user.id);
  wire::UserResponse response;
  response.Succeeded = true;
  response.User = UserRecord(db, *updated, game, session.loginProvider, now);
  response.GameUserData = response.User->gameData;
  return response;
}

}  // namespace

void AddPointsRoutes(Router& router, ServerContext& context) {
  auto route = [&context](bool isSync) {
    return [&context, isSync](const ApiRequest& request, ApiReply&) {
      auto batch = wire::FromJson<wire::PointsSyncDTO>(request.body);
      return context.db.Transact([&] {
        if (!batch) {
          RequireSession(context.db, request.sessionTokens, context.NowMs());
          throw Refusal(codes::INVALID_REQUEST);
        }
        BatchKind kind = !isSync ? BatchKind::Register : batch->IsSyncingGuestPoints ? BatchKind::Guest : BatchKind::Pending;
        return Credit(context, request, *batch, kind);
      });
    };
  };
  router.Add<wire::UserResponse>("POST", "api/user/RegisterPoints", route(false));
  router.Add<wire::UserResponse>("POST", "api/user/SyncOfflinePoints", route(true));
}

}  // namespace server
