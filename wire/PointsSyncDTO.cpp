/*
 * Totals a batch's points and builds a new batch from one registration, putting the whole amount
 * in exactly one of the two point fields.
 */
#include "wire/PointsSyncDTO.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace wire {

int PointsSyncDTO::GetTotalPoints() const {
  std::int64_t total = static_cast<std::int64_t>(Points) + SurveyPoints;
  // For example, 2147483647 and 1 add up to 2147483648, which is brought back to 2147483647; a
  // negative sum gives 0.
  return static_cast<int>(std::clamp<std::int64_t>(total, 0, std::numeric_limits<int>::max()));
}

PointsSyncDTO PointsSyncDTO::ForRegistration(std::string gameId, int points, bool isSurvey, std::string userEmail,
                                             int pointsHeight, std::string adsProvider, Decimal eCPM,
                                             std::string syncGuid) {
  // Fields not assigned below, such as the energy ones, keep their defaults.
  PointsSyncDTO batch;
  batch.GameId = std::move(gameId);
  batch.eCPM = eCPM;
  batch.Points = isSurvey ? 0 : points;
  batch.SurveyPoints = isSurvey ? points : 0;
  batch.PointsHeight = pointsHeight;
  batch.AdsProvider = std::move(adsProvider);
  batch.SyncGUID = std::move(syncGuid);
  batch.UserEmail = std::move(userEmail);
  return batch;
}

}  // namespace wire
