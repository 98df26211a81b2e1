// The economy, advertising and version settings the network's server sends for this game.
// The newest copy is kept enciphered under "gameSettings"; the copy in force for this run is
// Instance(), unset until the first configuration or sign-in reply of the run. Readers of caps,
// rates and rewards use Current(), which falls back to the stored copy and then to the
// built-in defaults, so nothing depends on a reply having come.
//
// The run's state (Instance and both events) belongs to the engine in force, so a new engine
// starts with none. It is made on its first use, which must be on the main thread; after that
// the events take listeners from any thread.
#pragma once
#include <optional>
#include <vector>

#include "wire/Decimal.h"
#include "network/client/DropAfterRaiseEvent.h"
#include "wire/GameSettingsDTO.h"
#include "wire/JsonRecord.h"

namespace network {

class GameSettings {
 public:
  std::optional<std::vector<int>> Mediation;  // SupportedAdvertisers numbers; null or empty: the package's order
  bool IsDisabled = false;
  wire::Decimal PointsExchangeRateUSD = wire::Decimal::FromInt64(1000000);
  wire::Decimal DEFAULT_eCPM = HalfUnit();
  wire::Decimal PangleDefaultECPM = wire::Decimal::FromInt64(1);
  wire::Decimal MAX_ACCEPTED_eCPM = wire::Decimal::FromInt64(20);
  int MIN_REWARD = 25;
  double REWARDED_EARNINGS_TO_POINTS = 0.4;
  double INTERSTITIAL_EARNINGS_TO_POINTS = 0.4;
  int MAX_POINTS_PER_UPDATE = kDefaultMaxPointsPerUpdate;
  int MAX_OFFLINE_POINTS = kDefaultMaxOfflinePoints;
  int MAX_PENDING_POINTS = kDefaultMaxPendingPoints;
  int Version = -1;  // -1: the built-in defaults
  int RequiredAndroidVersion = -1;
  int RequirediOSVersion = -1;
  int iOSVersionInReview = -1;
  bool UseAads = true;

  static constexpr int kDefaultMaxPointsPerUpdate = 20000;
  static constexpr int kDefaultMaxOfflinePoints = 15000;
  static constexpr int kDefaultMaxPendingPoints = 100000;

  // The built-in defaults (version -1).
  static GameSettings Defaults() { return GameSettings{}; }
  // The server's values, member by member.
  static GameSettings FromServer(const wire::GameSettingsDTO& dto);

  // Applies one settings message: a higher version than the stored one (or any version of 0
  // or more when none is stored) replaces the stored copy; otherwise the stored copy stays in
  // force, or, with none, the built-in defaults. Then raises the early event and the ready
  // event, each once, dropping their listeners.
  static void Initialize(const GameSettings& values);
  // Stores the values and makes them Instance (even when they could not be stored). False
  // when nothing was written.
  static bool SaveSettings(const GameSettings& values);
  // The stored copy; nothing when absent or unreadable.
  static std::optional<GameSettings> GetSaved();
  // The stored copy's version, -1 when none can be read.
  static int getSavedVersion();

  // The settings in force; null until the first Initialize of the run.
  static const GameSettings* Instance();
  static bool HasInstance() { return Instance() != nullptr; }
  // Instance, else the stored copy, else the built-in defaults.
  static GameSettings Current();

  static DropAfterRaiseEvent& OnEarlyInitializationCompleted();
  static DropAfterRaiseEvent& OnInitializationCompleted();

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Mediation", self.Mediation);
    visit("IsDisabled", self.IsDisabled);
    visit("PointsExchangeRateUSD", self.PointsExchangeRateUSD);
    visit("DEFAULT_eCPM", self.DEFAULT_eCPM);
    visit("PangleDefaultECPM", self.PangleDefaultECPM);
    visit("MAX_ACCEPTED_eCPM", self.MAX_ACCEPTED_eCPM);
    visit("MIN_REWARD", self.MIN_REWARD);
    visit("REWARDED_EARNINGS_TO_POINTS", self.REWARDED_EARNINGS_TO_POINTS);
    visit("INTERSTITIAL_EARNINGS_TO_POINTS", self.INTERSTITIAL_EARNINGS_TO_POINTS);
    visit("MAX_POINTS_PER_UPDATE", self.MAX_POINTS_PER_UPDATE);
    visit("MAX_OFFLINE_POINTS", self.MAX_OFFLINE_POINTS);
    visit("MAX_PENDING_POINTS", self.MAX_PENDING_POINTS);
    visit("Version", self.Version);
    visit("RequiredAndroidVersion", self.RequiredAndroidVersion);
    visit("RequirediOSVersion", self.RequirediOSVersion);
    visit("iOSVersionInReview", self.iOSVersionInReview);
    visit("UseAads", self.UseAads);
  }
  friend bool operator==(const GameSettings&, const GameSettings&) = default;

 private:
  static wire::Decimal HalfUnit();
  // A cap below 1 would refuse every point: it reads as its built-in default.
  GameSettings WithUsableCaps() const;
};

}  // namespace network
