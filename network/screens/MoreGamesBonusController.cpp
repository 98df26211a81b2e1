/*
 * Turns account and menu events into the state of the bonus panels. OnCreate subscribes; a sign-in
 * or the arrival of the games list leads to Initialize, which fills both panels and decides
 * shouldShowPopIn, and the menu's appearing then reads that flag through CheckShowPopInMenu.
 * Separately, a store visit marked in hasUserOpenedAnotherGame lets the next return of focus
 * request the connected games, whose reply updates the saved account, the panels and the
 * listeners. UnInit undoes the set-up at sign-out and moves signInGeneration_ on, by which late
 * replies are recognised.
 */
#include "network/screens/MoreGamesBonusController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/ui/AnimatedPanel.h"
#include "network/ads/ECPMManager.h"
#include "network/client/AccountManager.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/TimeUtils.h"
#include "network/screens/AuthController.h"
#include "network/screens/GameuUIController.h"
#include "network/screens/MoreGamesBonusUIController.h"
#include "network/screens/MoreGamesUIController.h"
#include "network/screens/PopupManager.h"
#include "wire/JsonValue.h"

namespace network {

namespace {
struct BonusRun {
  bool hasUserOpenedAnotherGame = false;
  engine::Event<> refreshed;
};
BonusRun& Run() { return engine::RunState<BonusRun>(); }

std::string SavedEmail() {
  auto account = AccountManager::GetAccount();
  return account ? account->Email.value_or("") : std::string();
}
}  // namespace

bool& MoreGamesBonusController::hasUserOpenedAnotherGame() { return Run().hasUserOpenedAnotherGame; }
engine::Event<>& MoreGamesBonusController::OnGamesRefreshedSuccessfully() { return Run().refreshed; }

MoreGamesBonusController::MoreGamesBonusController() : userService_(std::make_unique<UserHTTPService>()) {
  // userService_ is read when a request is made, not captured now, so a client given later through
  // UseHttpClient is the one used.
  refreshConnectedGames = [this](UserHTTPService::RefreshHandler done) {
    userService_->RefreshConnectedGames(std::move(done));
  };
}

MoreGamesBonusController::~MoreGamesBonusController() = default;

void MoreGamesBonusController::UseHttpClient(engine::HttpClient& client) {
  userService_ = std::make_unique<UserHTTPService>(client);
}

void MoreGamesBonusController::OnCreate() {
  connections_.Add(GameuUIController::OnMenuEnabled().Connect([this](bool shown) { CheckShowPopInMenu(shown); }));
  // The sign-in may come before the games list; a set-up that met an empty list is repeated here,
  // and one that had its games is not.
  connections_.Add(MoreGamesUIController::OnAvailableGamesArrived().Connect([this] {
    if (setUpWithoutGames_) Initialize();
  }));
  // The bonus is set up for the account the start signed in and for every new sign-in, and
  // taken down at a sign-out.
  engine::Ref<MoreGamesBonusController> self(this);
  // This listener is not held in connections_, so clearing those in OnDestroy does not remove it;
  // the Ref keeps a late call from reaching a destroyed component.
  AuthController::OnSilentSignInCompleted().Add([self] {
    if (MoreGamesBonusController* bonus = self.Get()) bonus->Initialize();
  });
  connections_.Add(AuthController::OnNewAccountConnected().Connect([this] { Initialize(); }));
  connections_.Add(AuthController::OnAccountSignedOut().Connect([this] { UnInit(); }));
}

void MoreGamesBonusController::OnDestroy() {
  connections_.Clear();
  userService_->StopRequests();
}

// May run several times for one account: the panels keep their tiles, and the new-game mark is
// cleared the first time it is seen. Without an active sign-in, or for a guest, nothing is
// changed.
void MoreGamesBonusController::Initialize() {
  if (AccountManager::isGuest() || !AccountManager::hasActiveSignIn()) return;
  auto account = AccountManager::GetAccount();
  if (!account) return;
  setUpWithoutGames_ = false;
  // An empty list of connected games passes and offers the bonus; an absent list does not. Three
  // connected games is the last count that passes.
  if (account->ConnectedGameIDs &&
      static_cast<int>(account->ConnectedGameIDs->size()) <= kMaxConnectedForBonus) {
    // SetupMenu answers false while the games list is empty, so the pop-in stays off and the
    // ordinary menu item stands in place of the bonus panel.
    bool menuFilled = false;
    if (auto* menu = moreGamesBonusDisplayMenu.Get()) menuFilled = menu->SetupMenu(false, account->ConnectedGameIDs);
    if (auto* popIn = moreGamesBonusDisplayPopIn.Get()) shouldShowPopIn = popIn->SetupMenu(true, account->ConnectedGameIDs);
    else shouldShowPopIn = false;
    if (engine::GameObject* go = moreGamesBonusDisplayMenuPanel.Get()) go->SetActive(menuFilled);
    if (engine::GameObject* go = MoreGamesMenuItem.Get()) go->SetActive(!menuFilled);
    setUpWithoutGames_ = MoreGamesUIController::AvailableGames().empty();
  }
  if (account->HasConnectedNewGame) {
    // Cleared and saved before the pop-up, so a repeated Initialize does not announce the same
    // bonus again.
    account->HasConnectedNewGame = false;
    AccountManager::UpdateAccount(account, std::nullopt);
    if (auto* popup = popupManager.Get())
      popup->ShowPopup(PopupType::Info, kBonusTitle,
                       "You have just received 1K Game Points for connecting your account on " +
                           std::string(QuosaGamesConstants::GAME_NAME) + "!",
                       {}, {}, {}, {}, {}, IconStyle::HAPPY);
  }
}

void MoreGamesBonusController::UnInit() {
  if (auto* panel = popinAnimationManager.Get()) panel->HideImmediate();
  if (engine::GameObject* go = moreGamesBonusDisplayMenuPanel.Get()) go->SetActive(false);
  if (engine::GameObject* go = MoreGamesMenuItem.Get()) go->SetActive(true);
  // The signed-out player has no bonus to claim: the next menu showing must not bring the
  // pop-in back.
  shouldShowPopIn = false;
  setUpWithoutGames_ = false;
  // A refresh in flight was the signed-out account's: its answer is dropped, and the next
  // account's return from a store page is not held back by it.
  ++signInGeneration_;
  refreshing_ = false;
}

void MoreGamesBonusController::CheckShowPopInMenu(bool enabledMenu) {
  if (enabledMenu) ShowPopInMenu();
  else CloseBonusPopIn();
}

void MoreGamesBonusController::ShowPopInMenu() {
  if (!shouldShowPopIn || !AccountManager::CanShowBonusPopIn()) return;
  // The first showing of a day needs no eCPM check and records the date. Later ones that day need
  // a stored value below kLowECPM: 1.49 shows the pop-in, 1.5 does not.
  if (AccountManager::HasSeenBonusPopInToday()) {
    static const wire::Decimal kLow = *wire::Decimal::Parse(kLowECPM);
    if (ECPMManager::GetECPM("AppLovin", false) >= kLow) return;
  } else {
    AccountManager::SetBonusPopInShownDate();
  }
  if (auto* panel = popinAnimationManager.Get()) panel->Show();
}

void MoreGamesBonusController::CloseBonusPopIn() {
  auto* panel = popinAnimationManager.Get();
  if (panel && panel->isShown()) panel->Hide();
}

void MoreGamesBonusController::CloseBonusPopInAndDontShowAgain() {
  CloseBonusPopIn();
  AccountManager::SetDontShowBonusPopInAgain();
}

void MoreGamesBonusController::OnFocus(bool focused) {
  // A return counts only after a loss of focus and a store visit. The visit mark is used up even
  // when the refresh is then held back by one in flight or by one finished within the last minute.
  if (focused && wasGamePaused && hasUserOpenedAnotherGame()) {
    hasUserOpenedAnotherGame() = false;
    if (!refreshing_ && (!GameStatusRefreshTimestamp || TimeUtils::isMinutesAgo(*GameStatusRefreshTimestamp, 1))) {
      engine::Log::Info("Refresh Connected Games TRIGGERED!");
      RequestConnectedGames();
    }
  }
  wasGamePaused = !focused;
}

void MoreGamesBonusController::RequestConnectedGames() {
  if (!refreshConnectedGames) return;
  // Set before the call, so a handler that answers at once still leaves it cleared.
  refreshing_ = true;
  const std::string askedFor = SavedEmail();
  const std::uint64_t generation = signInGeneration_;
  engine::Ref<MoreGamesBonusController> self(this);
  refreshConnectedGames([self, askedFor, generation](const std::optional<wire::UserRefreshGamesResponse>& reply) {
    MoreGamesBonusController* controller = self.Get();
    if (!controller) return;
    // Leaves refreshing_ alone: UnInit has already lowered it, and by now it may belong to the
    // next account's request.
    if (generation != controller->signInGeneration_) return;  // forgotten at sign-out
    controller->refreshing_ = false;
    // Another account's connected games and points must never land in the saved account.
    if (askedFor.empty() || !wire::EqualsIgnoreAsciiCase(SavedEmail(), askedFor)) {
      engine::Log::Warning("A connected-games refresh for an account no longer saved is dropped");
      return;
    }
    if (reply) {
      if (auto account = AccountManager::GetAccount()) {
        account->ConnectedGameIDs = reply->ConnectedGames;
        account->GamePoints = reply->GamePoints;
        AccountManager::UpdateAccount(account, std::nullopt);
      }
      // The account has taken over the reply even when its list is absent or empty; the panels
      // then keep their present marks.
      if (reply->ConnectedGames && !reply->ConnectedGames->empty()) {
        if (auto* menu = controller->moreGamesBonusDisplayMenu.Get()) menu->RefreshConnectedGames(reply->ConnectedGames);
        if (auto* popIn = controller->moreGamesBonusDisplayPopIn.Get()) popIn->RefreshConnectedGames(reply->ConnectedGames);
      }
      OnGamesRefreshedSuccessfully().Raise();
    }
    // Set after a failed reply too, so a failure also holds the next request back for a minute.
    controller->GameStatusRefreshTimestamp = TimeUtils::GetCurrentTime();
  });
}

}  // namespace network
