// A batch of earned points with its sync identifier: the body of both points calls, and the
// guest and pending buckets that the device keeps.
#pragma once
#include "wire/JsonRecord.h"

namespace wire {

struct PointsSyncDTO {
  Text GameId;
  int Points = 0;        // from ads
  int SurveyPoints = 0;  // from surveys
  int PointsHeight = 0;
  Decimal eCPM;
  Text SyncGUID;  // 36 characters, hyphenated, lower-case hex
  Text AdsProvider;
  bool IsSyncingGuestPoints = false;
  Text UserEmail;
  int EnergyToSync = 0;
  UtcDateTime energyRechargeTimestamp;

  // Both kinds of points, added in 64 bits: never below 0 and never past the 32-bit range.
  int GetTotalPoints() const;

  // The batch of one registration by the game gameId: survey points go to SurveyPoints, the
  // rest to Points.
  static PointsSyncDTO ForRegistration(std::string gameId, int points, bool isSurvey, std::string userEmail,
                                       int pointsHeight, std::string adsProvider, Decimal eCPM,
                                       std::string syncGuid);

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("GameId", self.GameId);
    visit("Points", self.Points);
    visit("SurveyPoints", self.SurveyPoints);
    visit("PointsHeight", self.PointsHeight);
    visit("eCPM", self.eCPM);
    visit("SyncGUID", self.SyncGUID);
    visit("AdsProvider", self.AdsProvider);
    visit("IsSyncingGuestPoints", self.IsSyncingGuestPoints);
    visit("UserEmail", self.UserEmail);
    visit("EnergyToSync", self.EnergyToSync);
    visit("energyRechargeTimestamp", self.energyRechargeTimestamp);
  }
  friend bool operator==(const PointsSyncDTO&, const PointsSyncDTO&) = default;
};

}  // namespace wire
