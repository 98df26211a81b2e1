/*
 * Runs the cash-out page: it checks the sign-in, loads the account's pending cash-out, price
 * quotes and history, and sends requests. OpenPage first looks for a pending cash-out, and only
 * without one does ShowOptions go on to the balance check and the quotes; the history loads
 * alongside. Each request carries a ticket with the account's generation and e-mail, and a reply
 * whose ticket no longer fits is dropped. In-flight flags prevent duplicate loads, and
 * OnAccountSignedOut resets the state kept for one account. Replies reach the controller through a
 * weak pointer, so one that arrives after its destruction does nothing.
 */
#include "network/screens/WithdrawUIController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Transform.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "network/client/AccountManager.h"
#include "network/client/WithdrawHTTPService.h"
#include "network/client/WithdrawPriceQuotesCache.h"
#include "network/screens/AuthController.h"
#include "network/screens/MoneyFormat.h"
#include "network/screens/PendingWithdrawUIController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/WithdrawHistoryItemUIController.h"
#include "wire/JsonValue.h"
#include "wire/StringUtils.h"

namespace network {

namespace {
// Held in RunState and not in a controller, so subscribers reach the event through a static call
// without needing an instance.
struct WithdrawRun {
  engine::Event<> requested;
};

void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}

// A missing account and an account without an e-mail both give an empty string, so callers can't
// tell the two apart.
std::string SavedEmail() {
  auto account = AccountManager::fetchLocalAccountData();
  return account && account->Email ? *account->Email : std::string();
}

struct ErrorText {
  const char* code;
  const char* title;
  const char* body;
};
// OnRequestReply compares the server's code with this table by exact match and takes the first
// hit. A code without an entry gets the unknown-error text below.
constexpr ErrorText kRequestErrors[] = {
    {"WITHDRAW.ERROR.ALREADYTOTHATWALLET", "Oops..",
     "A pending cash out is already in progress on this email or wallet address."},
    {"WITHDRAW.ERROR.NOFUNDS", "Not enough funds", "You do not have enough funds to initiate a cash out."},
    {"WITHDRAW.ACCOUNT.NOTVERIFIED", "Oops..",
     "You must verify your account or link an additional login provider before requesting a Cash Out."},
    {"NETWORK_ERROR", "Connection error",
     "We could not connect to the cash out servers. You can continue earning points, Cash Outs will be available "
     "again shortly!"},
};
constexpr const char* kUnknownTitle = "An error occurred";
constexpr const char* kUnknownBody =
    "An unknown error occurred while processing your cash out. Please try again later";
}  // namespace

engine::Event<>& WithdrawUIController::OnWithdrawRequested() { return engine::RunState<WithdrawRun>().requested; }

// self_ owns only a small cell holding the raw pointer, not the controller. Callbacks keep a weak
// pointer to that cell; it expires with the controller, and their lock then fails.
WithdrawUIController::WithdrawUIController() : self_(std::make_shared<WithdrawUIController*>(this)) {
  UseHttpClient(engine::HttpClient::Instance());
}

// Defined here, where WithdrawHTTPService is a complete type, as the unique_ptr needs to delete
// it.
WithdrawUIController::~WithdrawUIController() = default;

void WithdrawUIController::UseHttpClient(engine::HttpClient& client) {
  // The functions below capture the service as a raw pointer. Replacing the service destroys the
  // old one, so all four have to be set again along with it.
  service_ = std::make_unique<WithdrawHTTPService>(client);
  WithdrawHTTPService* s = service_.get();
  calls.requestWithdraw = [s](wire::Currency c, const std::string& to, wire::WithdrawType t, auto cb) {
    s->RequestWithdraw(c, to, t, std::move(cb));
  };
  calls.getQuotes = [s](auto cb) { s->GetWithdrawPriceQuotes(std::move(cb)); };
  calls.getPending = [s](auto cb) { s->GetUserPendingWithdraw(std::move(cb)); };
  calls.getHistory = [s](auto cb) { s->getWithdrawHistory(std::move(cb)); };
}

void WithdrawUIController::OnCreate() {
  // A popup manager that was already assigned is kept; the search from the root runs only when
  // there is none.
  if (!popupManager.Get()) {
    if (engine::Transform* top = transform().root())
      popupManager = top->gameObject().GetComponentInChildren<PopupManager>(true);
  }
  signedOut_ = AuthController::OnAccountSignedOut().Connect([this] { OnAccountSignedOut(); });
}

// Taken just before a request goes out, to record which account it is made for.
WithdrawUIController::Ticket WithdrawUIController::Issue() const { return {generation_, SavedEmail()}; }

// Two tests, because either can miss a change. The generation catches a sign-out even if the same
// account returns: a ticket from generation 3 fails once the counter is 4. The e-mail catches a
// different account whose sign-out notice never came. ASCII letter case doesn't count as a
// difference.
bool WithdrawUIController::StillCurrent(const Ticket& ticket) const {
  if (ticket.generation != generation_) return false;
  return wire::EqualsIgnoreAsciiCase(SavedEmail(), ticket.email);
}

void WithdrawUIController::Info(const std::string& title, const std::string& body) {
  if (PopupManager* popup = popupManager.Get())
    popup->ShowPopup(PopupType::Info, title, body, {}, {}, {}, {}, {}, IconStyle::NONE);
}

// Content and loader are always set to opposite states, so every path that turns loading on must
// also end in a call that turns it off.
void WithdrawUIController::SetLoading(bool loading) {
  Show(withdrawRootContentPanel, !loading);
  Show(loader, loading);
}

bool WithdrawUIController::IsLoading() const { return loader.Get() && loader->activeSelf(); }

bool WithdrawUIController::IsOpen() const { return entireWithdrawPage.Get() && entireWithdrawPage->isShown(); }

// Leaves the history parts alone, since they load independently. Callers clear first and then show
// what applies, so parts of two different states never mix.
void WithdrawUIController::ClearSections() {
  for (auto* go : {&withdrawNotAvailable, &withdrawHeader, &feesToHighWarning, &coinbaseSection,
                   &coinbaseSectionExpanded, &paypalSection, &paypalSectionExpanded, &blockchainSection,
                   &blockchainSectionExpanded, &pendingSection})
    Show(*go, false);
}

// The entry check: a guest or an account without an active sign-in gets a popup, and the page
// stays closed.
void WithdrawUIController::checkAndOpenWithdrawPanel() {
  if (AccountManager::isGuest()) {
    Info("Not allowed", "You must be logged in to access the Cash Out section!");
    return;
  }
  if (!AccountManager::hasActiveSignIn()) {
    Info("Not available",
         "Our services are temporarily under maintenance. You can keep playing and earn more points. Cash Outs will "
         "be available again shortly!");
    return;
  }
  OpenPage();
}

void WithdrawUIController::OpenPage() {
  // What the page holds belongs to one account: another one opening it starts from nothing,
  // also when its sign-out notice never came.
  const std::string email = SavedEmail();
  if (!wire::EqualsIgnoreAsciiCase(email, stateEmail_)) {
    // An empty stateEmail_ means there is no earlier account to clear away. The reset empties
    // stateEmail_ too, so the new e-mail must be stored after it.
    if (!stateEmail_.empty()) OnAccountSignedOut();
    stateEmail_ = email;
  }
  if (engine::AnimatedPanel* page = entireWithdrawPage.Get()) page->Show();
  SetLoading(true);
  // A pending cash-out already known is shown at once, without asking the server again.
  if (PendingWithdrawUIController::IsPending(userPendingWithdraw)) {
    ShowPendingWithdraw();
    SetLoading(false);
  } else if (hasRequestedPendingWithdraw) {
    // The server has already been asked and nothing is pending. ShowOptions ends the loading state
    // itself, either directly or when the quotes arrive.
    ShowOptions();
  } else if (!pendingInFlight_) {
    // Set before the call, so that a reply delivered inside getPending would clear the flag and
    // not be overwritten by it.
    pendingInFlight_ = true;
    const Ticket ticket = Issue();
    std::weak_ptr<WithdrawUIController*> self = self_;
    calls.getPending([self, ticket](const wire::PendingWithdrawResponse& reply) {
      auto alive = self.lock();
      if (!alive) return;
      WithdrawUIController& c = **alive;
      if (!c.StillCurrent(ticket)) {
        engine::Log::Info("cash-out: a pending cash-out reply for an account no longer signed in is dropped");
        // After a sign-out the flag has already been reset and may stand for a newer account's
        // request. Only a reply of the current generation may clear it.
        if (ticket.generation == c.generation_) c.pendingInFlight_ = false;
        c.SetLoading(false);
        return;
      }
      c.pendingInFlight_ = false;
      c.hasRequestedPendingWithdraw = true;
      // A record without a type is no pending cash-out.
      if (reply.Succeeded && PendingWithdrawUIController::IsPending(reply.pendingWithdraw)) {
        c.userPendingWithdraw = reply.pendingWithdraw;
        c.ShowPendingWithdraw();
        c.SetLoading(false);
      } else {
        c.userPendingWithdraw.reset();
        c.ShowOptions();
      }
    });
  }
  // Doesn't wait for the pending reply; the two loads finish in either order.
  LoadHistory();
}

void WithdrawUIController::ClosePage() {
  if (engine::AnimatedPanel* page = entireWithdrawPage.Get()) page->Hide();
}

void WithdrawUIController::ShowOptions() {
  auto account = AccountManager::fetchLocalAccountData();
  // Without a stored account the balance counts as 0, which leads to the minimum-balance notice. A
  // balance of exactly kMinimumPoints passes.
  const int points = account ? account->GamePoints : 0;
  if (points < kMinimumPoints) {
    ClearSections();
    Show(withdrawNotAvailable, true);
    SetLoading(false);
    return;
  }
  auto& cache = WithdrawPriceQuotesCache::instance;
  // Quotes that haven't expired are reused. Otherwise the page stays in its loading state until
  // the reply below calls ShowQuotes.
  if (cache && !cache->IsExpired()) {
    ShowQuotes();
    return;
  }
  if (quotesInFlight_) return;  // the reply under way shows them
  quotesInFlight_ = true;
  const Ticket ticket = Issue();
  std::weak_ptr<WithdrawUIController*> self = self_;
  calls.getQuotes([self, ticket](const wire::WithdrawPriceResponse& reply) {
    auto alive = self.lock();
    if (!alive) return;
    WithdrawUIController& c = **alive;
    if (!c.StillCurrent(ticket)) {
      engine::Log::Info("cash-out: quotes for an account no longer signed in are dropped");
      if (ticket.generation == c.generation_) c.quotesInFlight_ = false;
      c.SetLoading(false);
      return;
    }
    c.quotesInFlight_ = false;
    // Stored before ShowQuotes runs, because that method takes its figures from the cache and not
    // from the reply.
    WithdrawPriceQuotesCache::instance = WithdrawPriceQuotesCache(reply);
    c.ShowQuotes();
  });
}

void WithdrawUIController::ShowQuotes() {
  const WithdrawPriceQuotesCache quotes = WithdrawPriceQuotesCache::instance.value_or(WithdrawPriceQuotesCache());
  ClearSections();
  // One closed method is enough for the warning. With only PayPal closed, the warning appears with
  // the PayPal marker, and the Coinbase and wallet sections are offered.
  const bool allOpen = quotes.isCoinbaseAvailable && quotes.isPaypalAvailable && quotes.isBlockchainAvailable;
  Show(feesToHighWarning, !allOpen);
  Show(feesToHigh_Coinbase, !quotes.isCoinbaseAvailable);
  Show(feesToHigh_PayPal, !quotes.isPaypalAvailable);
  Show(feesToHigh_Blockchain, !quotes.isBlockchainAvailable);
  Show(withdrawHeader, true);
  Show(coinbaseSection, quotes.isCoinbaseAvailable);
  Show(paypalSection, quotes.isPaypalAvailable);
  Show(blockchainSection, quotes.isBlockchainAvailable);
  // The decimals match those of the history rows: 8 for BTC, 2 for USD and USDT, 6 for ETH.
  if (engine::Text* t = coinbaseEstimate.Get()) t->text = FormatEstimate(quotes.CreditsToBTC, 8, "BTC");
  if (engine::Text* t = paypalEstimate.Get()) t->text = FormatEstimate(quotes.CreditsToUSDPaypal, 2, "USD");
  if (engine::Text* t = blockchainETHEstimate.Get()) t->text = FormatEstimate(quotes.CreditsToETH, 6, "ETH");
  if (engine::Text* t = blockchainUSDTEstimate.Get()) t->text = FormatEstimate(quotes.CreditsToUSDT, 2, "USDT");
  SetLoading(false);
}

// Takes the value from the slider itself; a missing slider counts as 0 and so as ETH.
void WithdrawUIController::toggleEthUsdt() { toggleEthUsdt(ethToUsdtSlider.Get() ? ethToUsdtSlider->value() : 0.0f); }

void WithdrawUIController::toggleEthUsdt(float value) {
  Show(blockchainETHEstimateBlock, value == 0);
  Show(blockchainUSDTEstimateBlock, value != 0);
}

void WithdrawUIController::RequestCoinbaseWithdraw() {
  Request(coinbaseEmail, false, wire::Currency::BTC, wire::WithdrawType::Coinbase);
}
void WithdrawUIController::RequestPayPalWithdraw() {
  Request(paypalEmail, false, wire::Currency::USD, wire::WithdrawType::PayPal);
}
void WithdrawUIController::RequestBlockchainWithdraw() {
  // The currency follows the quote that is switched on, not the slider's value, so the request
  // uses the currency the player sees. Without an ETH block it falls back to USDT.
  const bool eth = blockchainETHEstimateBlock.Get() && blockchainETHEstimateBlock->activeSelf();
  Request(blockchainWallet, true, eth ? wire::Currency::ETH : wire::Currency::USDT, wire::WithdrawType::Blockchain);
}

// Shared by the three methods. The wallet flag selects both the format check and its message. An
// invalid receiver returns before anything changes, so the typed text stays in the field for
// correction.
void WithdrawUIController::Request(engine::Ref<engine::InputField>& input, bool wallet, wire::Currency currency,
                                   wire::WithdrawType type) {
  const std::string text = input.Get() ? input->text() : std::string();
  if (wallet ? !wire::StringUtils::IsValidERC20Wallet(text) : !wire::StringUtils::IsValidEmail(text)) {
    Info("Invalid data", wallet ? "The wallet value must be non-empty and in a valid ERC20 wallet format."
                                : "The email value must be non-empty and in a valid email format.");
    return;
  }
  SetLoading(true);
  // The receiver was copied above, so emptying the field doesn't affect the request.
  if (engine::InputField* field = input.Get()) field->SetText("");
  // Lets OnAccountSignedOut know that the loader is on for a request whose reply will be dropped.
  requestInFlight_ = true;
  const Ticket ticket = Issue();
  std::weak_ptr<WithdrawUIController*> self = self_;
  calls.requestWithdraw(currency, text, type, [self, ticket](const wire::RequestWithdrawResponse& reply) {
    if (auto alive = self.lock()) (*alive)->OnRequestReply(ticket, reply);
  });
}

void WithdrawUIController::OnRequestReply(const Ticket& ticket, const wire::RequestWithdrawResponse& reply) {
  if (!StillCurrent(ticket)) {
    // Its points and its pending cash-out belong to an account that is no longer here.
    engine::Log::Info("cash-out: the reply to a request of an account no longer signed in is dropped");
    if (ticket.generation == generation_) requestInFlight_ = false;
    SetLoading(false);
    return;
  }
  requestInFlight_ = false;
  if (reply.Succeeded) {
    userPendingWithdraw = reply.withdrawData;
    // A cash-out takes the whole balance, so the local copy goes to 0 as well; the change is then
    // written back with saveLocalAccountData.
    if (auto account = AccountManager::fetchLocalAccountData()) {
      account->GamePoints = 0;
      AccountManager::saveLocalAccountData(*account);
    }
    // Raised after the balance has been saved, so listeners that read the local account find the
    // new value.
    OnWithdrawRequested().Raise();
    if (PendingWithdrawUIController::IsPending(userPendingWithdraw)) {
      ShowPendingWithdraw();
    } else {
      // The request succeeded but the reply has no pending record to show, so the sections are
      // left empty.
      userPendingWithdraw.reset();
      ClearSections();
    }
    SetLoading(false);
    return;
  }
  SetLoading(false);
  ShowOptions();
  const std::string code = reply.ErrorMessage.value_or(std::string());
  for (const ErrorText& e : kRequestErrors)
    if (code == e.code) {
      Info(e.title, e.body);
      return;
    }
  Info(kUnknownTitle, kUnknownBody);
}

// Fills the card before its section appears, so old values aren't shown. The loading state is left
// to the caller.
void WithdrawUIController::ShowPendingWithdraw() {
  if (!PendingWithdrawUIController::IsPending(userPendingWithdraw)) return;
  if (PendingWithdrawUIController* card = pendingWithdrawUIController.Get()) card->FillPendingWithdraw(userPendingWithdraw);
  ClearSections();
  Show(pendingSection, true);
}

// A row may already be gone, hence the test before destroying it. The list is emptied afterwards,
// so no row is handled twice.
void WithdrawUIController::ClearHistoryRows() {
  for (auto& row : withdrawHistoryObjects)
    if (engine::GameObject* go = row.Get()) engine::Destroy(go);
  withdrawHistoryObjects.clear();
}

// The history is loaded once per account: reopening the page keeps the rows until a sign-out
// resets the flag. Header and empty notice stay hidden until the reply decides between them.
void WithdrawUIController::LoadHistory() {
  if (hasRequestedWithdrawHistory || historyInFlight_) return;
  Show(historySectionHeader, false);
  Show(historyNoWithdraws, false);
  historyInFlight_ = true;
  FetchWithdrawHistoryFor(Issue());
}

// Hands the reply straight to the caller, without a ticket check and without touching the page.
void WithdrawUIController::FetchWithdrawHistory(std::function<void(const wire::WithdrawHistoryResponse&)> callback) {
  calls.getHistory(std::move(callback));
}

void WithdrawUIController::FetchWithdrawHistoryFor(const Ticket& ticket) {
  std::weak_ptr<WithdrawUIController*> self = self_;
  calls.getHistory([self, ticket](const wire::WithdrawHistoryResponse& reply) {
    auto alive = self.lock();
    if (!alive) return;
    WithdrawUIController& c = **alive;
    if (!c.StillCurrent(ticket)) {
      engine::Log::Info("cash-out: a history reply for an account no longer signed in is dropped");
      if (ticket.generation == c.generation_) c.historyInFlight_ = false;
      c.SetLoading(false);
      return;
    }
    c.historyInFlight_ = false;
    c.hasRequestedWithdrawHistory = true;
    if (!reply.Succeeded) return;
    c.ClearHistoryRows();
    // The total, not the length of the list, decides whether the history is empty. If the total is
    // positive but the list is absent, the header appears without rows.
    if (reply.TotalWithdraws <= 0) {
      Show(c.historyNoWithdraws, true);
      return;
    }
    Show(c.historySectionHeader, true);
    engine::GameObject* list = c.withdrawItemListRoot.Get();
    if (!list || !c.withdrawHistoryDataTemplate) return;
    for (const wire::WithdrawData& data : reply.Withdraws.value_or(std::vector<wire::WithdrawData>())) {
      WithdrawHistoryItemUIController* row = c.withdrawHistoryDataTemplate(list->transform());
      if (!row) continue;
      // Registered before it is filled, so ClearHistoryRows can remove it.
      c.withdrawHistoryObjects.emplace_back(row->gameObject());
      row->Fill(data);
    }
  });
}

void WithdrawUIController::OnAccountSignedOut() {
  stateEmail_.clear();
  ++generation_;  // whatever is under way now belongs to the account that left
  // Read before the flags are cleared on the next line; afterwards it would be false every time,
  // and a loader left on for a dropped reply would stay.
  const bool wasBusy = pendingInFlight_ || historyInFlight_ || quotesInFlight_ || requestInFlight_;
  pendingInFlight_ = historyInFlight_ = quotesInFlight_ = requestInFlight_ = false;
  ClearHistoryRows();
  hasRequestedWithdrawHistory = false;
  Show(historySectionHeader, true);
  Show(historyNoWithdraws, false);
  userPendingWithdraw.reset();
  hasRequestedPendingWithdraw = false;
  ClearSections();  // nothing of the account that left stays on the page
  // The quotes are shared static state that would outlast the account, so the next one fetches its
  // own.
  WithdrawPriceQuotesCache::instance.reset();
  if (wasBusy) SetLoading(false);
}

}  // namespace network
