/*
 * Keeps the account, energy and unsent points of this device in the encrypted store, for a
 * signed-in user and for a guest. The saved account decides the side: with one, energy lives in
 * its game data and points go to the pending bucket; without one, both have guest records of their
 * own. Most methods read the stored record, change a copy and write it back, so nothing is cached
 * between calls except the active sign-in flag. The pending bucket carries its owner's e-mail,
 * which is checked before points are added to it.
 */
#include "network/client/AccountManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/RunState.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/GameSettings.h"
#include "network/client/PointsJournal.h"
#include "network/client/PointsOutbox.h"
#include "wire/JsonValue.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/SyncGuid.h"
#include "network/client/TimeUtils.h"

namespace network {

namespace Keys = EncryptedSaveKeys;

namespace {

// Not stored: a saved account survives a restart, while this flag starts as false in each run.
struct AccountRun {
  bool hasActiveSignIn = false;
};

AccountRun& Run() { return engine::RunState<AccountRun>(); }

// Held in 64 bits so that it compares directly with caps and sums that may exceed an int.
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// The bucket rule on one field. old is what the field holds, cap the cap of its kind.
PointsUpdateStatus AddCapped(int& field, int points, std::int64_t cap) {
  std::int64_t old = field;
  // With a cap of 100, 90 + 20 gives 110 and the field becomes 100. A field at 150, above a cap
  // since lowered, stays 150 when 20 are added, so points already held are not cut. Landing
  // exactly on the cap also reports MAX_REACHED, and a sum below 0 becomes 0.
  std::int64_t sum = std::max<std::int64_t>(0, old + points);
  cap = std::min(cap, kIntMax);
  if (sum >= cap) {
    field = static_cast<int>(std::max(cap, std::min(old, sum)));
    return PointsUpdateStatus::MAX_REACHED;
  }
  field = static_cast<int>(sum);
  return PointsUpdateStatus::COMPLETED;
}

// Returns the bucket whoever owns it; callers have to test it with BelongsTo.
std::optional<wire::PointsSyncDTO> StoredPending() {
  return EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(Keys::PendingPoints);
}

// Whether a stored pending bucket is the saved account's.
bool BelongsTo(const wire::PointsSyncDTO& bucket, const std::string& email) {
  // A bucket without an e-mail belongs to nobody. Letter case is ignored, so the same address
  // typed differently still finds its points.
  return bucket.UserEmail && !bucket.UserEmail->empty() && wire::EqualsIgnoreAsciiCase(*bucket.UserEmail, email);
}

// Folds no account, no e-mail and an empty e-mail into one answer, so callers have a single case
// to test.
std::optional<std::string> AccountEmail(const std::optional<wire::User>& account) {
  if (!account || !account->Email || account->Email->empty()) return std::nullopt;
  return *account->Email;
}

// A failed write is logged and otherwise ignored; the caller carries on with the old time in the
// store.
void SaveTime(const char* key, wire::UtcDateTime time) {
  if (!EncryptedSave::secureSave(key, time)) engine::Log::Error(std::string("\"") + key + "\" could not be stored");
}

}  // namespace

// ---------------------------------------------------------------- account

bool AccountManager::hasLocalAccountData() { return fetchLocalAccountData().has_value(); }

std::optional<wire::User> AccountManager::fetchLocalAccountData() {
  return EncryptedSave::secureFetch<std::optional<wire::User>>(Keys::SavedAccount);
}

bool AccountManager::saveLocalAccountData(const wire::User& user) {
  return EncryptedSave::secureSave(Keys::SavedAccount, user);
}

// Never replaces a saved account: the call does nothing until the old one is removed. The sign-in
// counts as active only once the account is really stored.
void AccountManager::SetAccount(std::optional<wire::User> newUser, const std::string& usedProvider,
                                std::optional<wire::GameUserData> gameData) {
  if (!newUser || hasLocalAccountData()) return;
  newUser->currentLoginProvider = usedProvider;
  if (gameData) newUser->gameData = *gameData;
  if (saveLocalAccountData(*newUser)) Run().hasActiveSignIn = true;
}

// Refreshes the saved account from a newer copy, and only when the e-mails are equal, so a late
// answer for another user changes nothing.
void AccountManager::UpdateAccount(std::optional<wire::User> returningUser, std::optional<wire::GameUserData> gameData) {
  if (!returningUser) return;
  auto saved = fetchLocalAccountData();
  if (!saved || returningUser->Email != saved->Email) return;
  // The login provider is taken from the saved record, and so is the game data when none was
  // passed, because the whole record is overwritten below.
  returningUser->currentLoginProvider = saved->currentLoginProvider;
  returningUser->gameData = gameData ? gameData : saved->gameData;
  if (saveLocalAccountData(*returningUser)) Run().hasActiveSignIn = true;
}

void AccountManager::RemoveAccount() {
  // The account's energy state becomes the guest's, so signing out does not refill it. This and
  // the e-mail have to be read before the account is deleted below.
  if (auto saved = fetchLocalAccountData(); saved && saved->gameData) saveLocalGameUserData(*saved->gameData);
  const std::string email = [] {
    auto saved = fetchLocalAccountData();
    return saved && saved->Email ? *saved->Email : std::string();
  }();
  for (const char* key : {Keys::SavedAccount, Keys::CanShowBonusPopin, Keys::LastPopinBonusShown})
    EncryptedSave::deleteKey(key);
  // The account's buckets (its pending bucket, and a guest sync waiting for it) go only once the
  // outbox holds their points: when the move before the sign-out could not write the outbox (a
  // disk failure), they stay, under the e-mail they wait for, for a later move. A guest's own
  // bucket, kept on the device at a sign-in that did not take it, goes with the account.
  for (const char* key : {Keys::PendingPoints, Keys::LocalPoints}) {
    auto bucket = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(key);
    // A remnant of the outbox does not count as holding points, so it is deleted like an empty
    // bucket.
    const bool holdsPoints = bucket && bucket->GetTotalPoints() > 0 && !PointsOutbox::Current().IsRemnant(*bucket);
    // The pending bucket always counts as the account's; the guest bucket does so only when it
    // carries this e-mail.
    const bool accounts = key == std::string(Keys::PendingPoints) || (bucket && BelongsTo(*bucket, email));
    if (holdsPoints && accounts) {
      engine::Log::Error(std::string("Sign-out: the bucket \"") + key + "\" keeps its " +
                         std::to_string(bucket->GetTotalPoints()) + " points for " + bucket->UserEmail.value_or("no e-mail") +
                         ": they are not in the outbox");
      continue;
    }
    // Reached with points only for a guest's own bucket; the journal entry is written before the
    // deletion, while the amounts are still at hand.
    if (holdsPoints && PointsJournal::IsOpen())
      PointsJournal::Write("deleted", {{"bucket", key == std::string(Keys::LocalPoints) ? "guestBucket" : "pendingBucket"},
                                       {"guid", bucket->SyncGUID.value_or("")}, {"account", PointsJournal::Account(email)},
                                       {"points", bucket->Points}, {"surveyPoints", bucket->SurveyPoints}});
    EncryptedSave::deleteKey(key);
  }
  Run().hasActiveSignIn = false;
}

// Removes just the account record. Unlike RemoveAccount it leaves the buckets, the bonus popup
// state and the active sign-in flag, and hands no game data to the guest.
void AccountManager::deleteLocalAccount() { EncryptedSave::deleteKey(Keys::SavedAccount); }

bool AccountManager::hasActiveSignIn() { return Run().hasActiveSignIn; }

void AccountManager::ClearActiveSignIn() { Run().hasActiveSignIn = false; }

// ---------------------------------------------------------------- guest data and energy

bool AccountManager::hasLocalGameUserData() {
  return EncryptedSave::secureFetch<std::optional<wire::GameUserData>>(Keys::LocalGameData).has_value();
}

// Full energy with a recharge time counted from now. It is not stored here, so until something
// saves it each call yields a later recharge time.
wire::GameUserData AccountManager::GuestDefault() {
  wire::GameUserData data;
  data.EnergyCount = QuosaGamesConstants::MAX_ENERGY;
  data.PointsHeight = 0;
  data.RechargeTimestamp = TimeUtils::GetCurrentTime().PlusSeconds(QuosaGamesConstants::ENERGY_RECHARGE_HOURS * 3600.0);
  data.Bonus2XCollected = false;
  return data;
}

wire::GameUserData AccountManager::fetchLocalGameUserData() {
  auto stored = EncryptedSave::secureFetch<std::optional<wire::GameUserData>>(Keys::LocalGameData);
  return stored ? *stored : GuestDefault();
}

bool AccountManager::saveLocalGameUserData(const wire::GameUserData& data) {
  return EncryptedSave::secureSave(Keys::LocalGameData, data);
}

// An account without game data gets the defaults and not the guest's stored record, so the two
// never mix.
wire::GameUserData AccountManager::CurrentGameUserData(const std::optional<wire::User>& account) {
  if (account) return account->gameData ? *account->gameData : GuestDefault();
  return fetchLocalGameUserData();
}

int AccountManager::GetEnergy() { return CurrentGameUserData(fetchLocalAccountData()).EnergyCount; }

int AccountManager::GetEnergySecondsToRecharge() {
  return TimeUtils::secondsUntil(CurrentGameUserData(fetchLocalAccountData()).RechargeTimestamp);
}

// At 0 the count stays 0, but the record is still written. The recharge time is carried over
// unchanged.
void AccountManager::UseEnergy() {
  wire::GameUserData data = CurrentGameUserData(fetchLocalAccountData());
  if (data.EnergyCount > 0) --data.EnergyCount;
  UpdateEnergy(data);
}

// Without data this is a refill: full energy and a new recharge time. The result goes to the
// account if one is saved, else to the guest record.
void AccountManager::UpdateEnergy(std::optional<wire::GameUserData> updatedData) {
  wire::GameUserData data;
  if (updatedData) {
    data = *updatedData;
  } else {
    data.EnergyCount = QuosaGamesConstants::MAX_ENERGY;
    data.RechargeTimestamp = TimeUtils::GetCurrentTime().PlusSeconds(QuosaGamesConstants::ENERGY_RECHARGE_HOURS * 3600.0);
  }
  if (auto account = fetchLocalAccountData()) {
    // The account's own height is kept and the one in the passed data ignored, so an energy update
    // cannot change it.
    data.PointsHeight = account->gameData ? account->gameData->PointsHeight : 0;
    account->gameData = data;
    saveLocalAccountData(*account);
  } else {
    saveLocalGameUserData(data);
  }
}

// ---------------------------------------------------------------- points buckets

wire::PointsSyncDTO AccountManager::GetLocalPoints() {
  // A new bucket is returned without being stored, so its GUID becomes lasting only when
  // UpdateLocalPoints saves it.
  if (auto stored = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(Keys::LocalPoints)) return *stored;
  wire::PointsSyncDTO bucket;
  bucket.SyncGUID = NewSyncGuid();
  bucket.GameId = std::string(QuosaGamesConstants::GAME_ID);
  bucket.IsSyncingGuestPoints = true;
  return bucket;
}

PointsUpdateStatus AccountManager::UpdateLocalPoints(int points, bool isSurvey) {
  wire::PointsSyncDTO bucket = GetLocalPoints();
  std::int64_t cap = GameSettings::Current().MAX_OFFLINE_POINTS;
  // Survey points have a higher or lower cap of their own through the multiplier; the product is
  // formed in 64 bits.
  if (isSurvey) cap *= QuosaGamesConstants::MAX_SURVEY_OFFLINE_POINTS_MULTIPLIER;
  PointsUpdateStatus status = AddCapped(isSurvey ? bucket.SurveyPoints : bucket.Points, points, cap);
  // A failed write overrides the cap's answer: the change was made to a copy, so the store still
  // holds the old amount and the caller must not count the points.
  if (!EncryptedSave::secureSave(Keys::LocalPoints, bucket)) {
    engine::Log::Error("the guest points could not be stored; " + std::to_string(points) + " points are not kept");
    return PointsUpdateStatus::NOT_KEPT;
  }
  return status;
}

void AccountManager::DeleteLocalPoints() { EncryptedSave::deleteKey(Keys::LocalPoints); }

wire::PointsSyncDTO AccountManager::GetPendingPoints() {
  auto email = AccountEmail(fetchLocalAccountData());
  // Without an e-mail nothing can own a pending bucket, so the result is a blank one with neither
  // GUID nor owner set here.
  if (!email) return wire::PointsSyncDTO{};
  if (auto stored = StoredPending()) {
    // Another account's bucket is not handed out; the caller gets a fresh one under its own e-mail
    // instead, which is not stored yet.
    if (BelongsTo(*stored, *email)) return *stored;
    engine::Log::Warning("the stored pending points belong to another account; they are left alone");
  }
  wire::PointsSyncDTO bucket;
  bucket.SyncGUID = NewSyncGuid();
  bucket.UserEmail = *email;
  return bucket;
}

PointsUpdateStatus AccountManager::UpdatePendingPoints(int points, bool isSurvey) {
  // Zero and negative amounts report COMPLETED without touching the store, so points can only be
  // added here, not taken away.
  if (points <= 0) return PointsUpdateStatus::COMPLETED;
  auto account = fetchLocalAccountData();
  if (!account) {
    engine::Log::Error("no saved account for pending points; " + std::to_string(points) + " points are not kept");
    return PointsUpdateStatus::NOT_KEPT;
  }
  if (auto email = AccountEmail(account)) {
    // This check has to come before GetPendingPoints, which answers a foreign bucket with a fresh
    // one; saving that would overwrite the other account's points.
    if (auto stored = StoredPending(); stored && !BelongsTo(*stored, *email)) {
      engine::Log::Error("the stored pending points belong to another account; " + std::to_string(points) +
                         (isSurvey ? " survey" : "") + " points are not added to them");
      return PointsUpdateStatus::NOT_KEPT;
    }
  }
  wire::PointsSyncDTO bucket = GetPendingPoints();
  std::int64_t cap = GameSettings::Current().MAX_PENDING_POINTS;
  if (isSurvey) cap *= QuosaGamesConstants::MAX_SURVEY_PENDING_POINTS_MULTIPLIER;
  PointsUpdateStatus status = AddCapped(isSurvey ? bucket.SurveyPoints : bucket.Points, points, cap);
  if (!EncryptedSave::secureSave(Keys::PendingPoints, bucket)) {
    engine::Log::Error("the pending points could not be stored; " + std::to_string(points) + " points are not kept");
    return PointsUpdateStatus::NOT_KEPT;
  }
  return status;
}

void AccountManager::DeletePendingPoints() {
  auto email = AccountEmail(fetchLocalAccountData());
  // A bucket kept for another account at its sign-out must survive this call, as it still waits
  // under that e-mail.
  if (auto stored = StoredPending(); stored && email && !BelongsTo(*stored, *email)) {
    engine::Log::Warning("the stored pending points belong to another account; they are not deleted");
    return;
  }
  EncryptedSave::deleteKey(Keys::PendingPoints);
}

// ---------------------------------------------------------------- flags

bool AccountManager::CanGetDoubleBonusScreenAsGuest() {
  if (hasLocalAccountData()) return false;
  auto seen = EncryptedSave::secureFetch<std::optional<wire::UtcDateTime>>(Keys::DoubleBonusGuest);
  // A date before the year 1000 is treated as if none had been stored. Otherwise the wait is 1440
  // minutes, one day, since the last time seen.
  if (seen && *seen >= *wire::UtcDateTime::FromCivil(1000, 1, 1)) return TimeUtils::isMinutesAgo(*seen, 1440);
  // Never stored: a time long past, so this first check says no and the next ones yes.
  SaveTime(Keys::DoubleBonusGuest, TimeUtils::GetCurrentTime().PlusTicks(-3652 * wire::UtcDateTime::kTicksPerDay));
  return false;
}

// Starts the day's wait again; with a saved account it does nothing, matching the check above.
void AccountManager::MarkDoubleBonusScreenAsGuestSeen() {
  if (hasLocalAccountData()) return;
  SaveTime(Keys::DoubleBonusGuest, TimeUtils::GetCurrentTime());
}

void AccountManager::SetSeenIntroMenu() { EncryptedSave::Save(Keys::HasSeenIntroMenu, true); }
bool AccountManager::HasSeenIntroMenu() { return EncryptedSave::Fetch<bool>(Keys::HasSeenIntroMenu, false); }
void AccountManager::SetDontShowBonusPopInAgain() { EncryptedSave::Save(Keys::CanShowBonusPopin, false); }
// Defaults to true, so the popup may show until the user declines it.
bool AccountManager::CanShowBonusPopIn() { return EncryptedSave::Fetch<bool>(Keys::CanShowBonusPopin, true); }
void AccountManager::SetBonusPopInShownDate() { SaveTime(Keys::LastPopinBonusShown, TimeUtils::GetCurrentTime()); }

// "Today" is the last 1440 minutes and not the calendar day: a popup shown at 23:00 still counts
// as seen at 01:00.
bool AccountManager::HasSeenBonusPopInToday() {
  auto shown = EncryptedSave::secureFetch<std::optional<wire::UtcDateTime>>(Keys::LastPopinBonusShown);
  return shown && !TimeUtils::isMinutesAgo(*shown, 1440);
}

// Deleting the keys brings back the defaults: the popup is allowed and counts as not seen.
void AccountManager::ClearBonusPopInState() {
  EncryptedSave::deleteKey(Keys::CanShowBonusPopin);
  EncryptedSave::deleteKey(Keys::LastPopinBonusShown);
}

}  // namespace network
