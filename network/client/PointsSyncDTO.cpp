/*
 * Sums a batch's two kinds of points within the range of an int and builds the batch for a
 * registration.
 */
#include "network/client/PointsSyncDTO.h"

#include <algorithm>

#include "network/client/QuosaGamesConstants.h"

namespace network {

int PointsSyncDTO::GetTotalPoints() const {
  // Added in 64 bits so the sum cannot wrap: 2,000,000,000 + 500,000,000 comes back as
  // 2,147,483,647, and -5 + 3 as 0.
  std::int64_t total = static_cast<std::int64_t>(Points) + SurveyPoints;
  return static_cast<int>(std::clamp<std::int64_t>(total, 0, std::numeric_limits<int>::max()));
}

PointsSyncDTO PointsSyncDTO::ForRegistration(int points, bool isSurvey, std::string userEmail, int pointsHeight,
                                             std::string adsProvider, Decimal eCPM, std::string syncGuid) {
  PointsSyncDTO batch;
  batch.GameId = std::string(QuosaGamesConstants::GAME_ID);
  batch.eCPM = eCPM;
  // The whole amount goes to one kind: 50 with isSurvey gives Points 0 and SurveyPoints 50.
  batch.Points = isSurvey ? 0 : points;
  batch.SurveyPoints = isSurvey ? points : 0;
  batch.PointsHeight = pointsHeight;
  batch.AdsProvider = std::move(adsProvider);
  batch.SyncGUID = std::move(syncGuid);
  batch.UserEmail = std::move(userEmail);
  return batch;
}

}  // namespace network
