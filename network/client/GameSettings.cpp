/*
 * Chooses the settings in force for a run by comparing the version of the incoming values with
 * that of the enciphered stored copy, then notifies those waiting. Values pass through the cap
 * repair both when saved and when loaded, so an unusable cap from either source is replaced. The
 * run's instance is set before the events are raised, and readers who come earlier are served from
 * the store or the defaults.
 */
#include "network/client/GameSettings.h"

#include "engine/RunState.h"
#include "engine/Engine.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"

namespace network {

namespace {

// What one run holds: made with the engine, gone with it.
struct GameSettingsRun {
  std::optional<GameSettings> instance;
  DropAfterRaiseEvent early;
  DropAfterRaiseEvent ready;
};

GameSettingsRun& Run() { return engine::RunState<GameSettingsRun>(); }

}  // namespace

// Five with one decimal place, that is 0.5.
wire::Decimal GameSettings::HalfUnit() { return *wire::Decimal::FromParts(5, 1); }

GameSettings GameSettings::WithUsableCaps() const {
  // Repairs a copy, each cap by itself: an offline cap of 0 becomes 15000 while the other two keep
  // their values.
  GameSettings s = *this;
  if (s.MAX_POINTS_PER_UPDATE < 1) s.MAX_POINTS_PER_UPDATE = kDefaultMaxPointsPerUpdate;
  if (s.MAX_OFFLINE_POINTS < 1) s.MAX_OFFLINE_POINTS = kDefaultMaxOfflinePoints;
  if (s.MAX_PENDING_POINTS < 1) s.MAX_PENDING_POINTS = kDefaultMaxPendingPoints;
  return s;
}

// Copies the caps as they come; they are repaired later, in SaveSettings.
GameSettings GameSettings::FromServer(const wire::GameSettingsDTO& dto) {
  GameSettings s;
  s.Mediation = dto.Mediation;
  s.IsDisabled = dto.isDisabled;
  s.PointsExchangeRateUSD = dto.PointsExchangeRateUSD;
  s.DEFAULT_eCPM = dto.DefaultECPM;
  s.PangleDefaultECPM = dto.PangleDefaultECPM;
  s.MAX_ACCEPTED_eCPM = dto.MaxAcceptedECPM;
  s.MIN_REWARD = dto.MinReward;
  s.REWARDED_EARNINGS_TO_POINTS = dto.RewardedAdEarningsToPoints;
  s.INTERSTITIAL_EARNINGS_TO_POINTS = dto.InterstitialAdEarningsToPoints;
  s.MAX_POINTS_PER_UPDATE = dto.MaxPointsPerUpdate;
  s.MAX_OFFLINE_POINTS = dto.MaxOfflinePoints;
  s.MAX_PENDING_POINTS = dto.MaxPendingPoints;
  s.Version = dto.Version;
  s.RequiredAndroidVersion = dto.RequiredAndroidVersion;
  s.RequirediOSVersion = dto.RequirediOSVersion;
  s.iOSVersionInReview = dto.iOSVersionInReview;
  s.UseAads = dto.UseAads;
  return s;
}

// With version 7 stored, an incoming 8 replaces it, while 7 or 6 leaves it in force. With none
// stored, 0 is saved and -1 gives the defaults.
void GameSettings::Initialize(const GameSettings& values) {
  std::optional<GameSettings> stored = GetSaved();
  GameSettings inForce;
  if (!stored) {
    if (values.Version < 0) {
      // The defaults are not stored, so the next message with version 0 or more is still saved as
      // the first.
      inForce = Defaults();
    } else {
      SaveSettings(values);
      // SaveSettings has just set the instance, so it is not null here; its caps may differ from
      // those in values.
      inForce = *Instance();
    }
  } else if (stored->Version < values.Version) {
    SaveSettings(values);
    inForce = *Instance();
  } else {
    inForce = *stored;
  }
  GameSettingsRun& run = Run();
  // Must come before the events, so that a listener calling Instance gets these settings.
  run.instance = inForce;
  // Each event hands over its own listeners as it is raised, so one added to the ready event
  // by an early listener still runs in this Initialize.
  run.early.Raise();
  run.ready.Raise();
}

bool GameSettings::SaveSettings(const GameSettings& values) {
  GameSettings usable = values.WithUsableCaps();
  // In force for this run even when the store refuses it; the next reply tries again.
  Run().instance = usable;
  return EncryptedSave::secureSave(EncryptedSaveKeys::GameSettings, usable);
}

std::optional<GameSettings> GameSettings::GetSaved() {
  auto stored = EncryptedSave::secureFetch<std::optional<GameSettings>>(EncryptedSaveKeys::GameSettings);
  if (!stored) return std::nullopt;
  return stored->WithUsableCaps();
}

int GameSettings::getSavedVersion() {
  auto stored = GetSaved();
  // The -1 matches the version of the built-in defaults and lies below any version that Initialize
  // would store first.
  return stored ? stored->Version : -1;
}

const GameSettings* GameSettings::Instance() {
  auto& instance = Run().instance;
  // Points into the run's state: a later SaveSettings or Initialize changes the values behind it,
  // so take a copy to keep them.
  return instance ? &*instance : nullptr;
}

GameSettings GameSettings::Current() {
  // Until there is an instance, each call reads and deciphers the stored copy again.
  if (const GameSettings* instance = Instance()) return *instance;
  if (auto stored = GetSaved()) return *stored;
  return Defaults();
}

DropAfterRaiseEvent& GameSettings::OnEarlyInitializationCompleted() { return Run().early; }
DropAfterRaiseEvent& GameSettings::OnInitializationCompleted() { return Run().ready; }

}  // namespace network
