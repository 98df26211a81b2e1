/*
 * Decides where earned points go and brings stored ones to the server, and runs the username,
 * referral and deletion requests. A guest's points stay in the guest bucket; a signed-in player's
 * are sent through the outbox, or join the pending bucket while others wait. At the start and when
 * an account connects, buckets are moved into the outbox and sent as syncs. Replies can arrive
 * after the device has changed accounts, so their e-mail is compared with the saved one before the
 * display or the account follows them. PrepareBuckets must run before points are added to a
 * bucket.
 */
#include "network/client/UserController.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Stores.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/ErrorCodes.h"
#include "network/client/GameSettings.h"
#include "network/client/NotificationController.h"
#include "network/client/PointsJournal.h"
#include "network/client/PointsOutbox.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/SyncGuid.h"
#include "network/screens/AuthController.h"
#include "network/screens/MoreGamesBonusController.h"
#include "network/screens/WithdrawUIController.h"
#include "sdk/notifications/ILocalNotifications.h"
#include "wire/StringUtils.h"
#include "network/screens/WithdrawUIController.h"

namespace network {

namespace {

// Kept in the run's state and not in the controller, so the static accessors can hand the events
// out before a controller exists.
struct UserControllerRun {
  engine::Event<> onSurveyReachedMaxPoints;
  engine::Event<> onAllowSurvey;
};

UserControllerRun& Run() { return engine::RunState<UserControllerRun>(); }

constexpr const char* kMaxReachedTitle = "Maximum points reached";
constexpr const char* kGuestMaxBody =
    "Congratulations! To collect more points, sync your progress between games and cash out, you need to sign in or "
    "create an account!";
constexpr const char* kPendingMaxBody =
    "Our services are unavailable. A backup cloud is used to store the points you earned, but the maximum amount of "
    "cloud-stored points for this game has been reached. You can play one of our other games in the meantime.";
constexpr const char* kOopsTitle = "Oops..";
constexpr const char* kRegisterFailedBody = "An unknown error occurred while submitting your points. Please try again later.";
constexpr const char* kSignInBody = "You must be signed in to perform this request!";
constexpr const char* kUsernameRuleBody =
    "Usernames are between 6 and 12 characters. You are allowed to use numbers, letters, '-' and '_'.";
constexpr const char* kNoConnectionBody = "We could not connect to the servers. Check your connection or try again later.";
constexpr const char* kUnknownRequestBody = "An unknown error occurred while processing your request. Please try again later.";

// One row of a table from reply code to message. A code that has no row gets the unknown-error
// text in ShowCodePopup.
struct CodePopup {
  const char* code;
  const char* title;
  const char* body;
};

constexpr CodePopup kUsernamePopups[] = {
    {"INVALID_USERNAME", "Username is invalid", kUsernameRuleBody},
    {"USERNAME_ALREADY_SET", "Username already set", "You have already created your username. You cannot reset it."},
    {"USERNAME_TAKEN", "Username already taken",
     "The username you have typed already belongs to a different account. The username must be unique!"},
    {"USER_NOT_SIGNED_IN", kOopsTitle, kSignInBody},
    {"NETWORK_ERROR", kOopsTitle, kNoConnectionBody},
};

constexpr CodePopup kReferralPopups[] = {
    {"SELF_REFERRAL_ERROR", kOopsTitle, "You cannot use your own username as your referral."},
    {"REFERRAL_ALREADY_SET", "Referral already set", "You have already set your referral. It cannot be changed."},
    {"INVALID_REFERRAL_REQUESTED", "User not found",
     "The requested referral user does not exist. Please check the referral username and try again."},
    {"INVALID_REFERRAL", "Invalid referral username", kUsernameRuleBody},
    {"USER_NOT_SIGNED_IN", kOopsTitle, kSignInBody},
    {"NETWORK_ERROR", kOopsTitle, kNoConnectionBody},
};

constexpr const char* kDeleteUnavailableTitle = "Unavailable services";
constexpr const char* kDeleteUnavailableBody =
    "Our services are unavailable at the moment. Therefore, account deletion cannot currently be conducted. Please "
    "try again in a few minutes. You can also request an account deletion by contacting our support.";
constexpr const char* kDeleteFailedTitle = "Unexpected issue";
constexpr const char* kDeleteFailedBody =
    "An error occurred while performing the account deletion request, please try again in a few minutes. You can "
    "also request an account deletion by contacting our support.";

// An account without an e-mail, or with an empty one, counts as no saved account, so callers have
// one case to test and do not match against an empty address.
std::optional<std::string> SavedEmail() {
  auto account = AccountManager::fetchLocalAccountData();
  if (!account || !account->Email || account->Email->empty()) return std::nullopt;
  return *account->Email;
}

// Tells whether a reply or entry still concerns the account on the device. With no saved e-mail
// the answer is false for any input, and letter case is ignored, so "Ann@x" matches "ann@X".
bool IsSaved(const std::string& email) {
  auto saved = SavedEmail();
  return saved && wire::EqualsIgnoreAsciiCase(*saved, email);
}

std::string Kind(bool isSurvey) { return isSurvey ? "survey points" : "points"; }

// Sums and caps are worked out in 64 bits and narrowed here: 3,000,000,000 becomes 2,147,483,647
// instead of wrapping to a negative number.
int Clamp32(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An account whose game data has not arrived yet is given the guest defaults, so a sync can still
// carry an energy count. Only a missing account gives nothing.
std::optional<wire::GameUserData> AccountEnergy() {
  auto account = AccountManager::fetchLocalAccountData();
  if (!account) return std::nullopt;
  wire::GameUserData data = account->gameData ? *account->gameData : AccountManager::GuestDefault();
  return data;
}

// The guest bucket while it waits for its sync to this account: addressed to it when its sync
// began, and not yet taken into the outbox (the outbox could not be written).
std::optional<wire::PointsSyncDTO> GuestBucketWaitingFor(const std::string& email) {
  if (email.empty()) return std::nullopt;
  auto stored = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(EncryptedSaveKeys::LocalPoints);
  // A remnant is what an interrupted move left behind: its points are already in the outbox, so
  // counting the bucket as well would count them twice.
  if (!stored || stored->GetTotalPoints() <= 0 || PointsOutbox::Current().IsRemnant(*stored)) return std::nullopt;
  if (!stored->UserEmail || !wire::EqualsIgnoreAsciiCase(*stored->UserEmail, email)) return std::nullopt;
  return stored;
}

// The saved account after a profile reply; nothing when the device has changed accounts since
// the request (the reply must not show one account's data over another).
std::optional<wire::User> ReplyAccount(const wire::UserResponse& reply) {
  // The account is read back from the store, so the caller gets what UpdateAccount left there and
  // not the raw reply.
  if (reply.User && reply.User->Email && IsSaved(*reply.User->Email)) return AccountManager::fetchLocalAccountData();
  return std::nullopt;
}

// Whether a bucket waits for an account other than the saved one (none saved: any account).
bool IsOtherAccounts(const wire::PointsSyncDTO& bucket, const std::optional<std::string>& saved) {
  // A bucket without an address belongs to nobody yet, so it is not another account's.
  if (!bucket.UserEmail || bucket.UserEmail->empty()) return false;
  return !saved || !wire::EqualsIgnoreAsciiCase(*bucket.UserEmail, *saved);
}

// Marks the guest bucket as this account's before its sync is tried, so that a sync that
// could not even be sent still leaves it waiting for this account. False when the bucket
// waits for another account: it is never taken over.
bool AddressGuestBucket(const std::string& email) {
  auto stored = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(EncryptedSaveKeys::LocalPoints);
  // True here means "nothing stands in the way": an absent, empty or already moved bucket needs no
  // address.
  if (!stored || stored->GetTotalPoints() <= 0 || PointsOutbox::Current().IsRemnant(*stored)) return true;
  if (stored->UserEmail && wire::EqualsIgnoreAsciiCase(*stored->UserEmail, email)) return true;
  if (IsOtherAccounts(*stored, email)) {
    engine::Log::Error("The guest points wait for another account; they are not synced for this one");
    return false;
  }
  // A failed save is logged but does not stop the sync, since MoveGuestBucket writes the e-mail
  // into the bucket again during the move.
  stored->UserEmail = email;
  if (!EncryptedSave::secureSave(EncryptedSaveKeys::LocalPoints, *stored))
    engine::Log::Error("The guest points could not be marked as waiting for " + email);
  return true;
}

// A bucket's points of one field as its readers see them (a remnant of a move reads as empty).
std::int64_t BucketField(const wire::PointsSyncDTO& bucket, bool isSurvey) {
  if (PointsOutbox::Current().IsRemnant(bucket)) return 0;
  return isSurvey ? bucket.SurveyPoints : bucket.Points;
}

void JournalNotGranted(const std::string& email, int earned, bool isSurvey, const char* reason) {
  PointsJournal::Write("registration", {{"account", PointsJournal::Account(email)}, {"earned", earned}, {"survey", isSurvey},
                                        {"went", "notGranted"}, {"reason", reason}, {"granted", 0}});
}

// A registration stored in a bucket: what the bucket gained of what was offered.
void JournalStored(const std::string& email, int earned, int offered, bool isSurvey, const char* bucket,
                   std::int64_t before, const wire::PointsSyncDTO& after, PointsUpdateStatus status) {
  if (!PointsJournal::IsOpen()) return;
  if (status == PointsUpdateStatus::NOT_KEPT) return JournalNotGranted(email, earned, isSurvey, "notKept");
  // The three amounts add up to what was earned. With 150 earned, a cap of 100 per update and room
  // for 30 in the bucket: granted 30, cutPerUpdate 50, cutAtCap 70. The caller must have read
  // before ahead of the update, or the gain comes out as 0.
  const std::int64_t gained = BucketField(after, isSurvey) - before;
  PointsJournal::Write("registration", {{"account", PointsJournal::Account(email)}, {"earned", earned}, {"survey", isSurvey},
                                        {"went", bucket}, {"guid", after.SyncGUID.value_or("")}, {"granted", gained},
                                        {"cutPerUpdate", earned - offered}, {"cutAtCap", offered - gained}});
}

}  // namespace

engine::Event<>& UserController::OnSurveyReachedMaxPoints() { return Run().onSurveyReachedMaxPoints; }
engine::Event<>& UserController::OnAllowSurvey() { return Run().onAllowSurvey; }

UserController::UserController()
    : userService_(std::make_unique<UserHTTPService>()), sender_(std::make_unique<PointsOutboxSender>(*userService_)) {}

UserController::~UserController() = default;

void UserController::UseHttpClient(engine::HttpClient& client) {
  // The sender was built on the old service, so it goes first; the new one is built once the new
  // service exists.
  sender_.reset();
  userService_ = std::make_unique<UserHTTPService>(client);
  sender_ = std::make_unique<PointsOutboxSender>(*userService_);
}

void UserController::OnCreate() {
  if (fullScreenLoader) fullScreenLoader(true);
  // updatePointsDisplays takes the full-screen loader down only while this is set, so the loader
  // raised above goes away with the first display update.
  shouldDisableFullLoader = true;
  // Done before the event handlers are connected, so the first account event already finds the
  // buckets sorted by owner.
  PrepareBuckets();
  // A refresh of the connected games brings the server's points total.
  gamesRefreshed_ = MoreGamesBonusController::OnGamesRefreshedSuccessfully().Connect([this] { updatePointsDisplays(); });
  // A cash-out takes the whole balance: the labels show it at once.
  withdrawn_ = WithdrawUIController::OnWithdrawRequested().Connect([this] { updatePointsDisplays(); });
  // The account events of the run's start and of later sign-ins and sign-outs.
  engine::Ref<UserController> self(this);
  // These two handlers are not tied to a stored connection as the others here are, so they reach
  // the controller through a Ref and do nothing once it is gone.
  AuthController::OnSilentSignInCompleted().Add([self] {
    if (UserController* user = self.Get()) user->InitializePoints();
  });
  AuthController::OnInitializedGuestWithConfig().Add([self] {
    if (UserController* user = self.Get()) user->InitializeGuest();
  });
  newAccount_ = AuthController::OnNewAccountConnected().Connect([this] { handleNewlyConnectedAccountPoints(); });
  signedOut_ = AuthController::OnAccountSignedOut().Connect([this] { updatePointsDisplays(); });
}

// The screens are reached through optional callbacks, each tested before use, so the controller
// also runs with none of them set.
void UserController::Info(const std::string& title, const std::string& body, const char* icon) {
  if (showInfo) showInfo(InfoMessage{title, body, icon});
}

void UserController::Loader(bool shown) {
  if (requestLoader) requestLoader(shown);
}

// Remnants of an interrupted move are cleared, and a pending bucket of another account than
// the saved one (or with none saved) goes to the outbox under its own e-mail, so that no
// update can fall on it and nothing reads it twice.
void UserController::PrepareBuckets() {
  // Remnants go first, so the tests below look at points that have not been moved yet.
  auto& outbox = PointsOutbox::Current();
  outbox.ClearBucketRemnants();
  auto saved = SavedEmail();
  // A guest sync still waiting for another account (its move at that account's sign-out could
  // not be written) goes to the outbox under that account, never to the one signed in now.
  if (auto guest = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(EncryptedSaveKeys::LocalPoints);
      guest && guest->GetTotalPoints() > 0 && !outbox.IsRemnant(*guest) && IsOtherAccounts(*guest, saved)) {
    engine::Log::Warning("The guest points waiting for another account go to the outbox under it");
    // No edit function is passed, so the bucket moves with the e-mail it already carries and the
    // entry stays its owner's.
    PointsOutboxSender::MoveBucket(OutboxKind::GuestSync, {}, true);
  }
  auto stored = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(EncryptedSaveKeys::PendingPoints);
  if (!stored || stored->GetTotalPoints() <= 0) return;
  const std::string owner = stored->UserEmail.value_or(std::string());
  // The saved account's own bucket stays where it is: it is the one AddToPending fills and
  // syncPendingPoints sends.
  if (saved && wire::EqualsIgnoreAsciiCase(owner, *saved)) return;
  if (owner.empty()) {
    engine::Log::Error("A pending bucket without an e-mail keeps its " + std::to_string(stored->GetTotalPoints()) +
                       " points in the store: no account can be credited with them");
    return;
  }
  engine::Log::Warning("The pending points of another account (" + owner + ") go to the outbox");
  PointsOutboxSender::MoveBucket(OutboxKind::PendingSync, {}, true);
}

// Adds up the three places where points can wait: the outbox, the pending bucket and a guest
// bucket addressed to this account. With 40, 25 and 10 there the result is 75. The pending
// bucket's own e-mail is not looked at here, so PrepareBuckets has to have moved other owners'
// points away.
std::int64_t UserController::WaitingPointsOf(const std::string& email) const {
  std::int64_t sum = PointsOutbox::Current().PointsOf(email).Total();
  auto bucket = AccountManager::GetPendingPoints();
  if (!PointsOutbox::Current().IsRemnant(bucket)) sum += std::max(0, bucket.GetTotalPoints());
  if (auto guest = GuestBucketWaitingFor(email)) sum += guest->GetTotalPoints();
  return sum;
}

// The next height, one above the stored one: 7 gives 8, and a missing, zero or negative height
// gives 1. The addition is done in 64 bits, so the largest int is held at its value and does not
// wrap.
int UserController::GetPointsHeight() {
  auto account = AccountManager::fetchLocalAccountData();
  if (!account || !account->gameData || account->gameData->PointsHeight <= 0) return 1;
  return Clamp32(static_cast<std::int64_t>(account->gameData->PointsHeight) + 1);
}

// A guest sees the guest bucket alone. A signed-in player sees the credited points plus everything
// that waits, so new points show before the server has answered: 500 credited and 75 waiting show
// as 575. Negative counts are taken as 0.
int UserController::PointsTotal() const {
  if (AccountManager::isGuest()) {
    auto bucket = AccountManager::GetLocalPoints();
    if (PointsOutbox::Current().IsRemnant(bucket)) return 0;
    return std::max(0, bucket.GetTotalPoints());
  }
  auto account = AccountManager::fetchLocalAccountData();
  std::int64_t total = account ? std::max(0, account->GamePoints) : 0;
  if (auto email = SavedEmail()) total += WaitingPointsOf(*email);
  return Clamp32(total);
}

void UserController::updatePointsDisplays() {
  if (energyView) energyView();
  if (pointsDisplay) pointsDisplay(PointsTotal());
  if (shouldDisableFullLoader && fullScreenLoader) fullScreenLoader(false);
}

void UserController::setRechargeEnergyIfNecessary() {
  // Cancelling first leaves a single timer pending, however often this method is called.
  refill_.Cancel();
  int s = AccountManager::GetEnergySecondsToRecharge();
  if (s <= 0) {
    AccountManager::UpdateEnergy(std::nullopt);
    if (energyView) energyView();
  }
  // Asked again because the update above may have set a new recharge time; a time already past
  // counts as 0.
  s = std::max(0, AccountManager::GetEnergySecondsToRecharge());
  // Full energy needs no notice. The notice is due at s + 1 seconds, the same delay as the timer
  // below.
  if (AccountManager::GetEnergy() < QuosaGamesConstants::MAX_ENERGY)
    NotificationController::SendNotification(std::string(QuosaGamesConstants::EnergyNotificationTitle),
                                             std::string(QuosaGamesConstants::EnergyNotificationBody),
                                             std::chrono::seconds(static_cast<std::int64_t>(s) + 1), NotificationTopic::Energy);
  // The extra second lets the timer fire after the recharge time and not just before it. It also
  // puts a pause of at least one second between two runs when s is 0, so the method cannot re-arm
  // itself in a tight loop.
  refill_ = Invoke([this] { setRechargeEnergyIfNecessary(); }, static_cast<float>(s) + 1.0f);
}

// The pending bucket's cap less what the account already has waiting in the outbox, field by
// field; outbox entries themselves are never cut.
PointsUpdateStatus UserController::AddToPending(int points, bool isSurvey) {
  PrepareBuckets();
  auto email = SavedEmail();
  if (!email) return AccountManager::UpdatePendingPoints(points, isSurvey);
  auto waiting = PointsOutbox::Current().PointsOf(*email);
  std::int64_t inOutbox = isSurvey ? waiting.surveyPoints : waiting.points;
  // With nothing of this field in the outbox the bucket has the whole cap to itself, and
  // AccountManager's own update handles it.
  if (inOutbox <= 0) return AccountManager::UpdatePendingPoints(points, isSurvey);
  std::int64_t cap = GameSettings::Current().MAX_PENDING_POINTS;
  if (isSurvey) cap *= QuosaGamesConstants::MAX_SURVEY_PENDING_POINTS_MULTIPLIER;
  std::int64_t room = std::max<std::int64_t>(0, cap - inOutbox);
  auto bucket = AccountManager::GetPendingPoints();
  std::int64_t held = isSurvey ? bucket.SurveyPoints : bucket.Points;
  // With a cap of 100 and 60 in the outbox, the room is 40. If the bucket holds 30, adding 5 gives
  // 35 and goes in whole; adding 20 would give 50, so 10 go in and the answer is MAX_REACHED.
  // Landing exactly on 40 counts as reached too.
  if (held + points < room) return AccountManager::UpdatePendingPoints(points, isSurvey);
  if (room - held > 0) AccountManager::UpdatePendingPoints(Clamp32(room - held), isSurvey);
  return PointsUpdateStatus::MAX_REACHED;
}

// The pending-bucket step: stored (notifyOnly false) or, for a registration the outbox keeps,
// only its visible effects.
PointsUpdateStatus UserController::StoreInPending(int points, bool isSurvey, bool notifyOnly) {
  PointsUpdateStatus status;
  if (notifyOnly) {
    auto email = SavedEmail();
    std::int64_t cap = GameSettings::Current().MAX_PENDING_POINTS;
    if (isSurvey) cap *= QuosaGamesConstants::MAX_SURVEY_PENDING_POINTS_MULTIPLIER;
    std::int64_t held = 0;
    if (email) {
      auto waiting = PointsOutbox::Current().PointsOf(*email);
      auto bucket = AccountManager::GetPendingPoints();
      held = (isSurvey ? waiting.surveyPoints + bucket.SurveyPoints : waiting.points + bucket.Points);
    }
    // The points are already part of held, because their entry is still in the outbox, so they are
    // not added again. With a cap of 100, an outbox that comes to 100 including this entry reports
    // MAX_REACHED.
    status = held >= cap ? PointsUpdateStatus::MAX_REACHED : PointsUpdateStatus::COMPLETED;
  } else {
    status = AddToPending(points, isSurvey);
  }
  if (status == PointsUpdateStatus::NOT_KEPT) return status;  // the store said why; no energy spent
  if (status == PointsUpdateStatus::MAX_REACHED) {
    if (!notifyOnly)
      engine::Log::Warning("The pending " + Kind(isSurvey) + " reached their cap; of " + std::to_string(points) +
                           " earned, what passed the cap is not kept");
    if (isSurvey) OnSurveyReachedMaxPoints().Raise();
    else Info(kMaxReachedTitle, kPendingMaxBody, "NONE");
    return status;
  }
  // Energy is spent only on points stored below the cap; both returns above leave it untouched.
  AccountManager::UseEnergy();
  setRechargeEnergyIfNecessary();
  return status;
}

// Points pass three gates: at least 1 point with an eCPM that is not negative, energy left, and
// the cap of one update. A guest's then go to the guest bucket. A signed-in player's are sent as a
// registration if nothing of the account waits and the outbox has room; otherwise they join the
// pending bucket. onCompleted is told the outcome in each case, either before this method returns
// or with the server's reply.
void UserController::registerPoints(int points, const std::string& adsProvider, wire::Decimal eCPM, bool isSurvey,
                                    Completed onCompleted) {
  // Holds onCompleted by reference, so it may be called only before this method returns. The reply
  // handler further down captures its own copy instead.
  auto complete = [&onCompleted](bool registered, bool doubled) {
    if (onCompleted) onCompleted(registered, doubled);
  };
  // Kept for the journal, because points is cut to the cap below.
  const int earned = points;
  if (points < 1 || eCPM < wire::Decimal()) {
    engine::Log::Info("No points registered: " + std::to_string(points) + " " + Kind(isSurvey) + " at eCPM " +
                      eCPM.ToString() + " (below 1 point, or a negative eCPM)");
    JournalNotGranted(SavedEmail().value_or(""), earned, isSurvey, "belowOnePoint");
    complete(false, false);
    return;
  }
  // Energy that is due is refilled before it is checked, whatever the game-time timer did.
  if (AccountManager::GetEnergySecondsToRecharge() <= 0) setRechargeEnergyIfNecessary();
  if (!AccountManager::HasEnergy()) {
    engine::Log::Info("No points registered: " + std::to_string(points) + " " + Kind(isSurvey) + " earned without energy");
    JournalNotGranted(SavedEmail().value_or(""), earned, isSurvey, "noEnergy");
    complete(false, false);
    return;
  }
  std::int64_t cap = GameSettings::Current().MAX_POINTS_PER_UPDATE;
  if (isSurvey) cap *= QuosaGamesConstants::MAX_SURVEY_POINTS_PER_UPDATE_MULTIPLIER;
  if (points > cap) {
    engine::Log::Info("Of " + std::to_string(points) + " " + Kind(isSurvey) + " earned at once, " + std::to_string(cap) +
                      " are granted (the cap of one update)");
    // With a cap of 50, 80 ordinary points become 50, while 80 survey points pass whole under
    // their cap of 50 * 20 = 1000.
    points = Clamp32(cap);
  }
  Loader(true);
  PrepareBuckets();

  if (AccountManager::isGuest()) {
    // Read after PrepareBuckets and before the update, so the journal's difference holds this
    // registration alone.
    const std::int64_t before = BucketField(AccountManager::GetLocalPoints(), isSurvey);
    PointsUpdateStatus status = AccountManager::UpdateLocalPoints(points, isSurvey);
    JournalStored("", earned, points, isSurvey, "guestBucket", before, AccountManager::GetLocalPoints(), status);
    if (status == PointsUpdateStatus::MAX_REACHED) {
      engine::Log::Warning("The guest " + Kind(isSurvey) + " reached their cap; of " + std::to_string(points) +
                           " earned, what passed the cap is not kept");
      Info(kMaxReachedTitle, kGuestMaxBody, "HAPPY");
      if (isSurvey) OnSurveyReachedMaxPoints().Raise();
    } else if (status == PointsUpdateStatus::COMPLETED) {
      AccountManager::UseEnergy();
      setRechargeEnergyIfNecessary();
    }  // NOT_KEPT: the store said why; no energy is spent on points that were not kept
    // Reaching the cap is answered as false, even where part of the points still fitted into the
    // bucket.
    complete(status == PointsUpdateStatus::COMPLETED, false);
    updatePointsDisplays();
    Loader(false);
    return;
  }

  const std::string email = SavedEmail().value_or(std::string());
  auto& outbox = PointsOutbox::Current();
  // A direct registration must not overtake points that already wait for this account. While any
  // do, new points join the pending bucket and travel with its sync.
  bool sendNow = WaitingPointsOf(email) < 1 && !outbox.Full();
  if (outbox.Full()) engine::Log::Warning("The points outbox is full; the points join the pending bucket");
  if (sendNow) {
    // The identifier belongs to this one request. Without it no entry is made, and the points take
    // the pending road below.
    auto guid = NewSyncGuid();
    std::optional<OutboxEntry> entry;
    if (guid)
      entry = OutboxEntry::Make(OutboxKind::Registration,
                                wire::PointsSyncDTO::ForRegistration(std::string(QuosaGamesConstants::GAME_ID), points,
                                                                     isSurvey, email, GetPointsHeight(), adsProvider, eCPM,
                                                                     *guid),
                                true);
    bool sent = entry && sender_->SendNew(*entry, [this, points, isSurvey, onCompleted](
                                                       const OutboxEntry& e, OutboxSettlement settlement,
                                                       const wire::UserResponse& reply) {
      // Asked when the reply comes and not when the request goes, since the player may have
      // changed accounts in between.
      const bool forThisAccount = IsSaved(e.Email());
      if (settlement == OutboxSettlement::Credited) {
        bool doubled = reply.GameUserData && reply.GameUserData->Bonus2XCollected;
        if (forThisAccount) ApplyCredit(e, reply);
        else engine::Log::Info("A registration for " + e.Email() + " was credited after the account changed");
        updatePointsDisplays();
        if (onCompleted) onCompleted(true, doubled);
      } else {
        if (onCompleted) onCompleted(false, false);
        if (!forThisAccount) {
          engine::Log::Info("A registration for " + e.Email() + " was answered after the account changed");
        } else if (settlement == OutboxSettlement::Refused) {
          Info(kOopsTitle, kRegisterFailedBody, "NONE");
        } else {
          // The request is unsettled and its entry stays in the outbox, so only the visible
          // effects follow: the cap message, or the use of energy. Storing the points here as well
          // would count them twice.
          StoreInPending(points, isSurvey, true);
          updatePointsDisplays();
        }
      }
      Loader(false);
    });
    if (sent) {
      PointsJournal::Write("registration", {{"account", PointsJournal::Account(email)}, {"earned", earned}, {"survey", isSurvey},
                                            {"went", "outbox"}, {"guid", *guid}, {"granted", points},
                                            {"cutPerUpdate", earned - points}, {"cutAtCap", 0}});
      return;
    }
    // Nothing was sent: the points take the network-error road into the pending bucket.
    engine::Log::Warning("The registration of " + std::to_string(points) + " " + Kind(isSurvey) +
                         " could not be written to the outbox; they join the pending bucket");
    // The caller hears false, as it does for a request that found no connection, although the
    // points are then offered to the pending bucket.
    complete(false, false);
    const std::int64_t before = BucketField(AccountManager::GetPendingPoints(), isSurvey);
    const PointsUpdateStatus stored = StoreInPending(points, isSurvey, false);
    JournalStored(email, earned, points, isSurvey, "pendingBucket", before, AccountManager::GetPendingPoints(), stored);
    updatePointsDisplays();
    Loader(false);
    return;
  }
  const std::int64_t before = BucketField(AccountManager::GetPendingPoints(), isSurvey);
  const PointsUpdateStatus status = StoreInPending(points, isSurvey, false);
  JournalStored(email, earned, points, isSurvey, "pendingBucket", before, AccountManager::GetPendingPoints(), status);
  // Here the answer follows the bucket: true only if the points went in without reaching the cap.
  complete(status == PointsUpdateStatus::COMPLETED, false);
  updatePointsDisplays();
  Loader(false);
}

// A credited request of the saved account: the reply's account replaces the saved one, and its
// game data too unless other points of that account still wait (the device's energy stays
// then, as at a sign-in while points wait).
void UserController::ApplyCredit(const OutboxEntry& entry, const wire::UserResponse& reply) {
  if (!reply.Succeeded || !reply.User) return;
  // The second test catches entries that add no points to the sum but are still unsettled.
  bool othersWait = WaitingPointsOf(entry.Email()) > 0 || PointsOutbox::Current().HasEntriesOf(entry.Email());
  AccountManager::UpdateAccount(reply.User, othersWait ? std::nullopt : reply.GameUserData);
  setRechargeEnergyIfNecessary();
}

// Handles the end of a guest or pending sync. A credit changes the account only if it is still the
// saved one. The display update and the survey event follow whatever the outcome was, so a refused
// or kept sync does not leave surveys shut.
void UserController::OnSyncSettled(const OutboxEntry& entry, OutboxSettlement settlement, const wire::UserResponse& reply) {
  if (settlement == OutboxSettlement::Credited) {
    if (IsSaved(entry.Email())) ApplyCredit(entry, reply);
    else engine::Log::Info("A points sync for " + entry.Email() + " was credited after the account changed");
  }
  if (entry.KindValue() != OutboxKind::Registration) {
    updatePointsDisplays();
    OnAllowSurvey().Raise();
  }
}

// Sends what the outbox holds for one account and passes the result to then. With no entries,
// then(true) runs before this method returns, so callers must be ready for an immediate call.
// Credited registrations are applied here, while syncs go through OnSyncSettled, which also raises
// the survey event.
void UserController::RunRound(const std::string& email, std::function<void(bool)> then) {
  if (PointsOutbox::Current().EntriesOf(email).empty()) {
    then(true);
    return;
  }
  // Energy is handed over as a function, so the sender can read the value at the moment it needs
  // it and not the one from the start of the round.
  sender_->Round(
      email, [] { return AccountEnergy(); },
      [this](const OutboxEntry& e, OutboxSettlement s, const wire::UserResponse& r) {
        if (e.KindValue() == OutboxKind::Registration) {
          if (s == OutboxSettlement::Credited && IsSaved(e.Email())) ApplyCredit(e, r);
          updatePointsDisplays();
        } else {
          OnSyncSettled(e, s, r);
        }
      },
      std::move(then));
}

void UserController::InitializeGuest() {
  PrepareBuckets();
  setRechargeEnergyIfNecessary();
  updatePointsDisplays();
}

// Works through the account's waiting points in a fixed order: first a guest bucket addressed to
// it, then the entries already in the outbox, last the pending bucket. Each stage starts only when
// the one before has left nothing unsettled. Without an active sign-in only the display is
// refreshed.
void UserController::InitializePoints() {
  PrepareBuckets();
  setRechargeEnergyIfNecessary();
  auto email = SavedEmail();
  if (!email || !AccountManager::hasActiveSignIn()) {
    updatePointsDisplays();
    return;
  }
  // A guest sync that could not be sent before goes first; while it cannot, nothing else is
  // sent for this account, since a credit ahead of it would make the server refuse it.
  if (GuestBucketWaitingFor(*email)) {
    MoveGuestBucket(*email);
    // Asked a second time because a move that could not be written leaves the bucket in place.
    if (GuestBucketWaitingFor(*email)) {
      engine::Log::Warning("The guest points waiting for " + *email + " could not be taken into the outbox; " +
                           "the account's points wait for the next start");
      updatePointsDisplays();
      return;
    }
  }
  RunRound(*email, [this, email = *email](bool settled) {
    if (!settled) {
      if (AccountManager::GetPendingPoints().GetTotalPoints() > 0)
        engine::Log::Warning("The pending points of " + email + " wait for the next start: an earlier request is unsettled");
      updatePointsDisplays();
      return;
    }
    // The round ends later, so the account is compared again: the bucket is synced only if the
    // account that started the round is still the saved one.
    if (IsSaved(email) && AccountManager::GetPendingPoints().GetTotalPoints() > 0) syncPendingPoints();
    else updatePointsDisplays();
  });
}

// Turns the pending bucket into an outbox entry and sends it. The entry is written before the
// request goes, so an unanswered sync can be sent again in a later round.
void UserController::syncPendingPoints() {
  auto email = SavedEmail();
  if (!email || !AccountManager::hasActiveSignIn()) return;
  PrepareBuckets();
  if (AccountManager::GetPendingPoints().GetTotalPoints() <= 0) return;
  // Tested before the move, so that with a full outbox the points stay in their bucket.
  if (PointsOutbox::Current().Full()) {
    engine::Log::Warning("The points outbox is full; the pending sync waits");
    updatePointsDisplays();
    return;
  }
  // Height and energy are read up front, so the edit function only copies finished values into the
  // bucket.
  const int height = GetPointsHeight();
  auto energy = AccountEnergy();
  auto guid = PointsOutboxSender::MoveBucket(OutboxKind::PendingSync, [&](wire::PointsSyncDTO& b) {
    b.UserEmail = *email;
    b.PointsHeight = height;
    // A pending sync carries the device's energy along; the guest sync in MoveGuestBucket sets
    // only the e-mail and the height.
    if (energy) {
      b.EnergyToSync = energy->EnergyCount;
      b.energyRechargeTimestamp = energy->RechargeTimestamp;
    }
  });
  // Looked up in the outbox again, so that what is sent is the entry as it was stored. No
  // identifier or no entry means there is nothing to send.
  const OutboxEntry* entry = guid ? PointsOutbox::Current().Find(*guid) : nullptr;
  if (!entry) {
    updatePointsDisplays();
    OnAllowSurvey().Raise();
    return;
  }
  sender_->Resend(*entry, std::nullopt,
                  [this](const OutboxEntry& e, OutboxSettlement s, const wire::UserResponse& r) { OnSyncSettled(e, s, r); });
}

// Chooses between three roads for an account that has just connected. Guest points and an account
// with game points: the guest's stay on the device. No guest points: only the account's kept
// entries are sent. Guest points and an account without any: the guest bucket is synced to it
// first.
void UserController::handleNewlyConnectedAccountPoints() {
  auto account = AccountManager::fetchLocalAccountData();
  auto email = SavedEmail();
  if (!account || !email) return;
  PrepareBuckets();
  setRechargeEnergyIfNecessary();
  auto guest = AccountManager::GetLocalPoints();
  bool guestPoints = !PointsOutbox::Current().IsRemnant(guest) && guest.GetTotalPoints() > 0;
  // Guest points are offered only to an account with no game points yet. With 30 guest points and
  // 200 on the account, the 30 stay in the guest bucket.
  if (guestPoints && account->GamePoints > 0) {
    engine::Log::Info("The new account already has game points; the guest's " + std::to_string(guest.GetTotalPoints()) +
                      " points stay on the device");
    updatePointsDisplays();
    OnAllowSurvey().Raise();
    // No guest sync goes first, so the account's kept requests go now rather than at the next
    // start (until then every new registration would only join the pending bucket).
    RunRound(*email, [this](bool) { updatePointsDisplays(); });
    return;
  }
  if (!guestPoints) {
    RunRound(*email, [this](bool) { updatePointsDisplays(); });
    return;
  }
  syncOfflinePointsCall();
}

// Sends the guest bucket to the account just connected. The account's other entries follow in a
// round of their own once this sync is credited or refused; if it is kept, they wait behind it.
void UserController::syncOfflinePointsCall() {
  auto email = SavedEmail();
  if (!email || !AccountManager::hasActiveSignIn()) return;
  if (PointsOutbox::Current().Full()) {
    engine::Log::Warning("The points outbox is full; the guest points wait on the device");
    updatePointsDisplays();
    return;
  }
  auto guid = MoveGuestBucket(*email);
  const OutboxEntry* entry = guid ? PointsOutbox::Current().Find(*guid) : nullptr;
  if (!entry) {
    updatePointsDisplays();
    OnAllowSurvey().Raise();
    return;
  }
  sender_->Resend(*entry, std::nullopt, [this, email = *email](const OutboxEntry& e, OutboxSettlement s, const wire::UserResponse& r) {
    OnSyncSettled(e, s, r);
    // A credit sent after an unsettled guest sync would make the server refuse it for good.
    if (s != OutboxSettlement::Kept) RunRound(email, [this](bool) { updatePointsDisplays(); });
  });
}

std::optional<std::string> UserController::MoveGuestBucket(const std::string& email) {
  // Marking comes before moving: if the move cannot be written, the bucket still carries this
  // e-mail, and InitializePoints finds it through GuestBucketWaitingFor at the next start. A
  // bucket that waits for another account is left alone.
  if (!AddressGuestBucket(email)) return std::nullopt;
  const int height = GetPointsHeight();
  return PointsOutboxSender::MoveBucket(OutboxKind::GuestSync, [&](wire::PointsSyncDTO& b) {
    b.UserEmail = email;
    b.PointsHeight = height;
  });
}

// Has to run while the account is still the saved one, because both the e-mail and the height are
// read from it.
void UserController::MoveAccountPointsToOutbox() {
  PointsOutboxSender::MovePendingOfSavedAccount();
  // A guest sync still waiting for this account follows it into the outbox.
  if (auto email = SavedEmail(); email && GuestBucketWaitingFor(*email)) {
    const int height = GetPointsHeight();
    // The e-mail needs no setting here: GuestBucketWaitingFor has just matched it to this account.
    PointsOutboxSender::MoveBucket(
        OutboxKind::GuestSync, [&](wire::PointsSyncDTO& b) { b.PointsHeight = height; }, true);
  }
}

// ---------------------------------------------------------------- profile actions

bool UserController::hasAccountErrors() {
  // Shows the sign-in message itself, so a caller that gets true has no message of its own to
  // show.
  if (AccountManager::isGuest() || !AccountManager::fetchLocalAccountData()) {
    Info(kOopsTitle, kSignInBody, "NONE");
    return true;
  }
  return false;
}

void UserController::ShowCodePopup(const std::string& code, bool referral) {
  // Generic because the two tables differ in length and so in type. The returned pointer leads
  // into a constant table and stays valid after the search.
  auto find = [&](const auto& table) -> const CodePopup* {
    for (const auto& row : table)
      if (code == row.code) return &row;
    return nullptr;
  };
  const CodePopup* row = referral ? find(kReferralPopups) : find(kUsernamePopups);
  if (row) Info(row->title, row->body, "NONE");
  else Info(kOopsTitle, kUnknownRequestBody, "NONE");
}

void UserController::setUsername(const std::string& username, UserCompleted callback) {
  if (hasAccountErrors()) return;
  // Checked on the device first, so a malformed name costs no request; the player reads the same
  // rule text as for the server's INVALID_USERNAME.
  if (!wire::StringUtils::IsValidUsername(username)) {
    Info("Username is invalid", kUsernameRuleBody, "NONE");
    if (callback) callback(false, std::nullopt);
    return;
  }
  Loader(true);
  userService_->SetUsername(username, [this, callback](const wire::UserResponse& reply) {
    if (reply.Succeeded) {
      // A reply for an account that is no longer the saved one changes nothing here.
      AccountManager::UpdateAccount(reply.User, std::nullopt);
      // The request counts as successful even if the device has changed accounts meanwhile; the
      // callback then gets true with no account beside it.
      if (callback) callback(true, ReplyAccount(reply));
      Loader(false);
      return;
    }
    // The loader goes before the message, so it does not lie over the popup.
    Loader(false);
    ShowCodePopup(OutboxReplyCode(reply), false);
    if (callback) callback(false, std::nullopt);
  });
}

void UserController::setReferral(const std::string& referralUsername, UserCompleted callback) {
  if (hasAccountErrors()) return;
  if (!wire::StringUtils::IsValidUsername(referralUsername)) {
    Info("Invalid referral username", kUsernameRuleBody, "NONE");
    if (callback) callback(false, std::nullopt);
    return;
  }
  auto account = AccountManager::fetchLocalAccountData();
  // One's own name is caught here in any letter case, with the text used for SELF_REFERRAL_ERROR.
  // An account with no username yet skips this test and leaves the decision to the server.
  if (account && account->Username && !account->Username->empty() &&
      wire::EqualsIgnoreAsciiCase(*account->Username, referralUsername)) {
    Info(kOopsTitle, "You cannot use your own username as your referral.", "NONE");
    if (callback) callback(false, std::nullopt);
    return;
  }
  Loader(true);
  userService_->SetReferral(referralUsername, [this, callback](const wire::UserResponse& reply) {
    if (reply.Succeeded) {
      AccountManager::UpdateAccount(reply.User, std::nullopt);
      updatePointsDisplays();
      if (callback) callback(true, ReplyAccount(reply));
      Loader(false);
      return;
    }
    Loader(false);
    ShowCodePopup(OutboxReplyCode(reply), true);
    if (callback) callback(false, std::nullopt);
  });
}

// The device forgets the deleted account: its scheduled notifications first (their
// identifiers live in the store about to be wiped), then its outbox entries (the outbox is a
// file apart, so other accounts' points survive), then every preference.
void UserController::WipeDeletedAccount(const std::string& email) {
  auto service = sdk::LocalNotifications::Current();
  for (const char* key : {EncryptedSaveKeys::EnergyNotification, EncryptedSaveKeys::ReturnPlzNotification})
    if (auto id = NotificationController::GetNotificationId(key)) service->CancelNotification(*id);
  if (!PointsOutbox::Current().DropAccount(email))
    engine::Log::Error("The deleted account's outbox entries could not be dropped; they stay unsendable under " + email);
  // Guest points that stayed on the device (the account had points of its own when it signed
  // in) were never the deleted account's: the guest the device is again keeps them.
  auto guest = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(EncryptedSaveKeys::LocalPoints);
  // What is left after this is a bucket with points that were neither moved to the outbox nor
  // addressed to the deleted account.
  if (guest && (guest->GetTotalPoints() <= 0 || PointsOutbox::Current().IsRemnant(*guest) ||
                (guest->UserEmail && wire::EqualsIgnoreAsciiCase(*guest->UserEmail, email))))
    guest.reset();
  // Wipes the stored guest bucket too, which is why it was read into memory above and is written
  // back below.
  if (!engine::Stores::Prefs().DeleteAll()) engine::Log::Error("The preference store could not be emptied after the account deletion");
  if (guest) {
    // Without an address the bucket is an ordinary guest bucket again, open to the next account
    // that connects.
    guest->UserEmail.reset();
    if (EncryptedSave::secureSave(EncryptedSaveKeys::LocalPoints, *guest))
      engine::Log::Info("The guest's " + std::to_string(guest->GetTotalPoints()) + " points stay on the device after the deletion");
    else
      engine::Log::Error("The guest's " + std::to_string(guest->GetTotalPoints()) + " points could not be kept after the deletion");
  }
  AccountManager::ClearActiveSignIn();
}

void UserController::deleteAccount(std::function<void(bool)> callback) {
  if (hasAccountErrors()) {
    if (callback) callback(false);
    return;
  }
  // Taken before the request and carried into the reply handler, so the reply is matched with the
  // account it was sent for and not with whichever is saved by then.
  const std::string email = SavedEmail().value_or(std::string());
  Loader(true);
  userService_->DeleteAccount(email, [this, email, callback](const wire::UserResponse& reply) {
    if (reply.Succeeded) {
      if (IsSaved(email)) {
        WipeDeletedAccount(email);
        updatePointsDisplays();
        // Told after the wipe, so whoever listens already finds the device without the account.
        if (accountSignedOut) accountSignedOut();
      } else {
        // Another account is saved by now: only the deleted one's outbox entries go.
        engine::Log::Info("The account " + email + " was deleted after the device changed accounts");
        PointsOutbox::Current().DropAccount(email);
      }
      Loader(false);
      if (callback) callback(true);
      return;
    }
    Loader(false);
    if (callback) callback(false);
    // Only a network error gets the "unavailable" text; a refusal or an unreadable reply gets the
    // "unexpected issue" one.
    if (OutboxReplyCode(reply) == ErrorCodes::NETWORK_ERROR) Info(kDeleteUnavailableTitle, kDeleteUnavailableBody, "NONE");
    else Info(kDeleteFailedTitle, kDeleteFailedBody, "NONE");
  });
}

}  // namespace network
