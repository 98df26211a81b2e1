// Who the player is on this device and what the device holds for them: the saved account of a
// signed-in player, the guest's game data, the energy, the guest and pending points buckets and
// the flags of the package's pop-ins, all in the encrypted store, read afresh by every call. A
// player is a guest exactly while no readable saved account exists. The one value kept in
// memory, whether the server confirmed a sign-in during this run, belongs to the engine in
// force, so every run starts without one. Makes no server calls. Main thread only.
#pragma once
#include <optional>
#include <string>

#include "wire/PointsSyncDTO.h"
#include "network/client/PointsUpdateStatus.h"
#include "wire/UserRecords.h"

namespace network {

class AccountManager {
 public:
  // Account.
  static bool hasLocalAccountData();
  static bool isGuest() { return !hasLocalAccountData(); }
  static std::optional<wire::User> fetchLocalAccountData();
  static std::optional<wire::User> GetAccount() { return fetchLocalAccountData(); }
  static bool saveLocalAccountData(const wire::User& user);
  // A sign-in that brought an account to this device; never replaces a saved one.
  static void SetAccount(std::optional<wire::User> newUser, const std::string& usedProvider,
                         std::optional<wire::GameUserData> gameData);
  // A later reply about the saved account (same e-mail, compared exactly); keeps the saved
  // sign-in provider, and the saved game data unless new data is given.
  static void UpdateAccount(std::optional<wire::User> returningUser, std::optional<wire::GameUserData> gameData);
  // Signs the device out: the account's energy carries over to the guest; the account and the
  // bonus pop-in state go, and so do both buckets unless they hold points the outbox does not.
  static void RemoveAccount();
  static void deleteLocalAccount();
  static bool HasActiveSessionSignIn() { return hasActiveSignIn(); }
  static bool hasActiveSignIn();
  // After the account's deletion wiped the store.
  static void ClearActiveSignIn();

  // Guest data and energy. The energy is the saved account's game data, else the guest's; an
  // account without game data, like a guest without stored data, has the guest default.
  static bool hasLocalGameUserData();
  static wire::GameUserData fetchLocalGameUserData();  // the stored guest data, or the guest default
  static bool saveLocalGameUserData(const wire::GameUserData& data);
  static wire::GameUserData GuestDefault();  // full energy, the refill six hours from now
  static int GetEnergy();
  static bool HasEnergy() { return GetEnergy() > 0; }
  static int GetEnergySecondsToRecharge();  // whole seconds, -1 when the refill time has passed
  static void UseEnergy();
  // Nothing: a full refill from now. The points height of a saved account never changes here.
  static void UpdateEnergy(std::optional<wire::GameUserData> updatedData);

  // Points buckets. Caps come from GameSettings::Current(); sums are worked out in 64 bits and
  // held to 0 and the 32-bit range. At or above the cap the bucket holds the cap, or what it
  // held already when that was more (a lowered cap takes nothing away), and the answer is
  // MAX_REACHED.
  static wire::PointsSyncDTO GetLocalPoints();
  static PointsUpdateStatus UpdateLocalPoints(int points, bool isSurvey);
  static void DeleteLocalPoints();
  // A stored pending bucket that names another e-mail than the saved account's is never read,
  // added to, overwritten or deleted here.
  static wire::PointsSyncDTO GetPendingPoints();
  static PointsUpdateStatus UpdatePendingPoints(int points, bool isSurvey);
  static void DeletePendingPoints();

  // Flags.
  static bool CanGetDoubleBonusScreenAsGuest();
  static void MarkDoubleBonusScreenAsGuestSeen();
  static void SetSeenIntroMenu();
  static bool HasSeenIntroMenu();
  static void SetDontShowBonusPopInAgain();
  static bool CanShowBonusPopIn();
  static void SetBonusPopInShownDate();
  static bool HasSeenBonusPopInToday();
  static void ClearBonusPopInState();

 private:
  static wire::GameUserData CurrentGameUserData(const std::optional<wire::User>& account);
};

}  // namespace network
