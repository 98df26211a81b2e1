// This game's settings as the server sends them.
#pragma once
#include <vector>

#include "wire/JsonRecord.h"

namespace wire {

// Holds one set of settings and maps it to JSON through a single member list that serves both
// reading and writing. A field takes part only if VisitMembers names it, and the visiting order is
// the order written. Members the text lacks keep the initial values given here, so a zero may mean
// either sent as zero or not sent.
struct GameSettingsDTO {
  Text GameId;
  // Without a value it is written as null, which stays distinct from an empty list, written as [].
  std::optional<std::vector<int>> Mediation;  // ad networks in order of preference
  bool isDisabled = false;
  int Version = 0;
  // Decimal keeps the digits as sent, so 1.50 is written back as 1.50.
  Decimal PointsExchangeRateUSD;
  Decimal DefaultECPM;
  Decimal PangleDefaultECPM;
  Decimal MaxAcceptedECPM;
  int MinReward = 0;
  double RewardedAdEarningsToPoints = 0;
  double InterstitialAdEarningsToPoints = 0;
  int MaxPointsPerUpdate = 0;
  int MaxOfflinePoints = 0;
  int MaxPendingPoints = 0;
  int RequiredAndroidVersion = 0;
  int RequirediOSVersion = 0;
  int iOSVersionInReview = 0;
  bool UseAads = false;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("GameId", self.GameId);
    visit("Mediation", self.Mediation);
    visit("isDisabled", self.isDisabled);
    visit("Version", self.Version);
    visit("PointsExchangeRateUSD", self.PointsExchangeRateUSD);
    visit("DefaultECPM", self.DefaultECPM);
    visit("PangleDefaultECPM", self.PangleDefaultECPM);
    visit("MaxAcceptedECPM", self.MaxAcceptedECPM);
    visit("MinReward", self.MinReward);
    visit("RewardedAdEarningsToPoints", self.RewardedAdEarningsToPoints);
    visit("InterstitialAdEarningsToPoints", self.InterstitialAdEarningsToPoints);
    visit("MaxPointsPerUpdate", self.MaxPointsPerUpdate);
    visit("MaxOfflinePoints", self.MaxOfflinePoints);
    visit("MaxPendingPoints", self.MaxPendingPoints);
    visit("RequiredAndroidVersion", self.RequiredAndroidVersion);
    visit("RequirediOSVersion", self.RequirediOSVersion);
    visit("iOSVersionInReview", self.iOSVersionInReview);
    visit("UseAads", self.UseAads);
  }
};

}  // namespace wire
