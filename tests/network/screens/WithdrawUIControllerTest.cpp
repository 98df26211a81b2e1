// The cash-out page over scripted web calls: the gates, the quotes and their five minutes,
// the amount formats, the receiver checks, the request's success and error popups, the
// pending card, the history listed once, and replies that come back after the account left.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/UserController.h"
#include "network/client/WithdrawPriceQuotesCache.h"
#include "network/screens/AuthController.h"
#include "network/screens/MoneyFormat.h"
#include "network/screens/PendingWithdrawUIController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "network/screens/WithdrawHistoryItemUIController.h"
#include "network/screens/WithdrawPageView.h"
#include "network/screens/WithdrawUIController.h"
#include "tests/network/PackageTestFixture.h"

using namespace network;
using wire::Currency;
using wire::WithdrawType;

namespace {
// Drives the cash-out page without a server. ScriptedCalls takes the place of the page's four web
// calls and keeps their callbacks; a test answers one by invoking it with a response from the
// helpers below. The usual order is SignIn, Open, the pending reply, then the quotes reply, since
// the page asks for quotes only after hearing that nothing is pending. The account and the quotes
// cache are static state outside the page, so they outlive it unless a test or the fixture resets
// them.
constexpr const char* kWallet = "0x52908400098527886E0F7030069857D2E4169EE7";

// The parse result is dereferenced unchecked, so the text must be a valid decimal. Starting from
// text keeps midpoints such as 0.000123455 exact, which a binary double could not.
wire::Decimal D(const char* text) { return *wire::Decimal::Parse(text); }

// Holds each call's callback until the test answers it.
struct ScriptedCalls {
  // Grows together with requests: entry i holds the arguments of the call whose callback is
  // requests[i].
  std::vector<std::tuple<Currency, std::string, WithdrawType>> requestArgs;
  std::vector<std::function<void(const wire::RequestWithdrawResponse&)>> requests;
  // The size of each list doubles as the number of calls the page has made, which is how the tests
  // prove that something was, or was not, asked again.
  std::vector<std::function<void(const wire::WithdrawPriceResponse&)>> quotes;
  std::vector<std::function<void(const wire::PendingWithdrawResponse&)>> pending;
  std::vector<std::function<void(const wire::WithdrawHistoryResponse&)>> history;

  // The lambdas capture this, so the object must stay at its address for as long as the page may
  // call. The fixture keeps it as a member and Make assigns over it in place.
  void Install(WithdrawUIController& c) {
    c.calls.requestWithdraw = [this](Currency cur, const std::string& to, WithdrawType t, auto cb) {
      requestArgs.emplace_back(cur, to, t);
      requests.push_back(std::move(cb));
    };
    c.calls.getQuotes = [this](auto cb) { quotes.push_back(std::move(cb)); };
    c.calls.getPending = [this](auto cb) { pending.push_back(std::move(cb)); };
    c.calls.getHistory = [this](auto cb) { history.push_back(std::move(cb)); };
  }
};

// The values exercise the formatting: 0.000123456 rounds up at eight places, 1234.5 needs a group
// separator and a padded zero, and 4.505 is a midpoint that becomes 4.51. The flags close single
// methods.
wire::WithdrawPriceResponse Quotes(bool coinbase = true, bool paypal = true, bool chain = true) {
  wire::WithdrawPriceResponse q;
  q.Succeeded = true;
  q.CreditsToBTC = D("0.000123456");
  q.CreditsToUSDPaypal = D("1234.5");
  q.CreditsToETH = D("0.0018");
  q.CreditsToUSDT = D("4.505");
  q.isCoinbaseAvailable = coinbase;
  q.isPaypalAvailable = paypal;
  q.isBlockchainAvailable = chain;
  return q;
}

// The receiver is the same address for every type, so only the labels on the card depend on the
// method. Leaving out the transaction gives a cash-out that has none yet.
wire::WithdrawPendingDTO PendingRecord(const char* type, const char* transaction = "") {
  wire::WithdrawPendingDTO p;
  p.WithdrawType = type;
  p.TotalCredits = 25000;
  p.Date = "2026-12-27 22:00";
  p.WalletAddressOrEmail = "me@paypal.test";
  p.TransactionID = transaction;
  return p;
}

// A record that is present but has an empty type, which the page must treat the same as no pending
// cash-out.
wire::WithdrawPendingDTO NoType() {
  wire::WithdrawPendingDTO p;
  p.WithdrawType = "";
  return p;
}

// The transaction ID is built from the date, so rows with different dates can be told apart after
// a copy: "d3" gives "tx-d3".
wire::WithdrawData Row(const char* type, const char* currency, const char* payout, bool ok, const char* date) {
  wire::WithdrawData d;
  d.WithdrawType = type;
  d.Type = currency;
  d.Payout = D(payout);
  d.isSucceded = ok;
  d.Date = date;
  d.TransactionID = std::string("tx-") + date;
  return d;
}

wire::WithdrawHistoryResponse History(std::vector<wire::WithdrawData> rows) {
  wire::WithdrawHistoryResponse h;
  h.Succeeded = true;
  // Read before the move on the next line, which leaves rows without its elements.
  h.TotalWithdraws = static_cast<int>(rows.size());
  h.Withdraws = std::move(rows);
  return h;
}

class WithdrawPageTest : public testsupport::PackageTest {
 protected:
  // Every test starts with a built page. A test that calls NewInstall must call Make again before
  // it uses page_ or calls_.
  WithdrawPageTest() { Make(); }
  // The cache is static, so quotes left in it would reach the next test in the same process.
  ~WithdrawPageTest() override { WithdrawPriceQuotesCache::instance.reset(); }

  // Builds a fresh page with its own popup and user controller. Clearing calls_ drops the
  // callbacks of the previous page, so index 0 is again the first call of the new one. Install
  // comes last because it needs the page to exist.
  void Make() {
    WithdrawPriceQuotesCache::instance.reset();
    calls_ = ScriptedCalls{};
    canvas_ = engine::Ui::CreateCanvas("PackageCanvas", 100);
    user_ = engine::GameObject::Create("UserController")->AddComponent<UserController>();
    user_->pointsDisplay = [this](int total) { shownPoints_ = total; };
    WithdrawPageView view = BuildWithdrawPage(canvas_->transform(), nullptr);
    popup_ = BuildPopupView(canvas_->transform()).manager;
    page_ = view.controller;
    // The popup view is built separately and after the page, so the page has to be given its
    // manager by hand.
    page_->popupManager = popup_;
    calls_.Install(*page_);
  }
  // SetAccount also makes the sign-in active for this run, which the page requires. An account
  // stored only with saveLocalAccountData is turned away, as TheGates shows.
  void SignIn(const char* email, int points) {
    wire::User u;
    u.Email = email;
    u.GamePoints = points;
    AccountManager::SetAccount(u, "email", std::nullopt);
  }
  void SignOut() {
    // Removed before the event is raised, so the page finds no account when it handles the notice.
    AccountManager::RemoveAccount();
    AuthController::OnAccountSignedOut().Raise();  // the page hears the sign-in controller's event
  }
  void Open() { page_->checkAndOpenWithdrawPanel(); }
  // The first opening of a signed-in account with no pending cash-out and the given quotes.
  void OpenWithQuotes(const wire::WithdrawPriceResponse& q = Quotes()) {
    // The default pending response means that nothing is pending, and only after it does the page
    // ask for quotes. The account needs at least 20,000 points; with fewer, no quotes call is made
    // and the second assertion ends this helper early.
    Open();
    ASSERT_FALSE(calls_.pending.empty());
    calls_.pending.back()(wire::PendingWithdrawResponse{});
    ASSERT_FALSE(calls_.quotes.empty());
    calls_.quotes.back()(q);
  }
  // Looks at the object's own flag, so an object that is on inside a hidden parent still counts as
  // on. An empty reference counts as off.
  bool On(const engine::Ref<engine::GameObject>& go) const { return go.Get() && go->activeSelf(); }
  // Empty when no popup is up, which lets the case tables write "" for no popup. Body makes no
  // such check and returns whatever text was set last.
  std::string Title() const { return popup_->isShown() ? popup_->POPUP_TITLE->text : std::string(); }
  std::string Body() const { return popup_->POPUP_BODY->text; }
  // Follows the page's own list in order and skips references whose object is gone.
  std::vector<std::string> RowAmounts() const {
    std::vector<std::string> out;
    for (auto& r : page_->withdrawHistoryObjects)
      if (r.Get()) out.push_back(r->GetComponent<WithdrawHistoryItemUIController>()->amountText->text);
    return out;
  }
  // Counts the rows in the object tree instead of the page's list, so a row dropped from the list
  // but left on screen is still found. Tests that remove rows step a frame before counting.
  size_t ListedRows() const { return page_->withdrawItemListRoot->GetComponentsInChildren<WithdrawHistoryItemUIController>(true).size(); }

  ScriptedCalls calls_;
  engine::Canvas* canvas_ = nullptr;
  UserController* user_ = nullptr;
  PopupManager* popup_ = nullptr;
  WithdrawUIController* page_ = nullptr;
  // Starts at -1, so that a displayed 0 can only come from a real call of the display hook.
  int shownPoints_ = -1;
};
}  // namespace

// 0.000123455 at eight places and -2.345 at two are exact midpoints, and both move away from zero.
// 999.995 carries into a new group and becomes 1,000.00, -0.004 rounds to zero and loses its sign,
// and the 29-digit value must come through grouping with every digit intact.
TEST(MoneyFormat, GroupsAndRoundsTheMidpointAwayFromZero) {
  struct Case {
    const char* value;
    int decimals;
    const char* shown;
  } cases[] = {{"1234.5", 2, "1,234.50"},          {"0.000123456", 8, "0.00012346"},  {"0.000123455", 8, "0.00012346"},
               {"0.000123454", 8, "0.00012345"},   {"999.995", 2, "1,000.00"},        {"1234567.891", 2, "1,234,567.89"},
               {"-2.345", 2, "-2.35"},             {"-0.004", 2, "0.00"},             {"0", 6, "0.000000"},
               {"5", 2, "5.00"},                   {"123456", 0, "123,456"},          {"0.0018", 6, "0.001800"},
               {"79228162514264337593543950335", 2, "79,228,162,514,264,337,593,543,950,335.00"},
               {"0.0000000000000000000000000005", 8, "0.00000000"}, {"100", 2, "100.00"}, {"1000", 2, "1,000.00"}};
  for (const Case& c : cases) EXPECT_EQ(FormatGrouped(D(c.value), c.decimals), c.shown) << c.value;
  EXPECT_EQ(FormatEstimate(D("0.000123456"), 8, "BTC"), "\u2248 0.00012346 BTC");
}

// The first two cases are refused with a popup before any web call. The last two lie on either
// side of the 20,000-point minimum: both open the page, but only the one that reaches it leads to
// quotes and methods.
TEST_F(WithdrawPageTest, TheGates) {
  struct Case {
    const char* what;
    bool account;
    bool active;
    int points;
    const char* title;  // the popup, or "" when the page opens
    bool notAvailable;  // the minimum notice
    bool methods;
  };
  const Case cases[] = {
      {"a guest", false, false, 0, "Not allowed", false, false},
      {"no active sign-in in this run", true, false, 50'000, "Not available", false, false},
      {"19,999 points", true, true, 19'999, "", true, false},
      {"20,000 points", true, true, 20'000, "", false, true},
  };
  for (const Case& c : cases) {
    NewInstall();
    Make();
    wire::User u;
    u.Email = "gate@vorlakin.test";
    u.GamePoints = c.points;
    if (c.active) AccountManager::SetAccount(u, "email", std::nullopt);
    else if (c.account) AccountManager::saveLocalAccountData(u);
    Open();
    EXPECT_EQ(Title(), c.title) << c.what;
    if (*c.title) {
      EXPECT_FALSE(page_->IsOpen()) << c.what;
      EXPECT_TRUE(calls_.pending.empty()) << c.what;
      if (c.account) {
        EXPECT_EQ(Body(), "Our services are temporarily under maintenance. You can keep playing and earn more points. "
                          "Cash Outs will be available again shortly!");
      } else {
        EXPECT_EQ(Body(), "You must be logged in to access the Cash Out section!");
      }
      continue;
    }
    EXPECT_TRUE(page_->IsOpen()) << c.what;
    EXPECT_TRUE(page_->IsLoading()) << c.what;
    ASSERT_EQ(calls_.pending.size(), 1u) << c.what;
    // The history is requested at the opening, next to the pending call, and does not wait for its
    // reply.
    EXPECT_EQ(calls_.history.size(), 1u) << c.what;
    calls_.pending[0](wire::PendingWithdrawResponse{});
    // Below the minimum the quotes would have no use, so the pending reply is the last one the
    // page waits for.
    EXPECT_EQ(calls_.quotes.size(), c.methods ? 1u : 0u) << c.what;
    if (c.methods) calls_.quotes[0](Quotes());
    // The history call is still unanswered here, so it must not keep the page in its loading
    // state.
    EXPECT_FALSE(page_->IsLoading()) << c.what;
    EXPECT_EQ(On(page_->withdrawNotAvailable), c.notAvailable) << c.what;
    EXPECT_EQ(On(page_->withdrawHeader), c.methods) << c.what;
    EXPECT_EQ(On(page_->coinbaseSection) && On(page_->paypalSection) && On(page_->blockchainSection), c.methods) << c.what;
    EXPECT_FALSE(On(page_->feesToHighWarning)) << c.what;
  }
}

TEST_F(WithdrawPageTest, QuotesAreShownFormattedAndAskedOnceWithinFiveMinutes) {
  SignIn("quotes@vorlakin.test", 30'000);
  OpenWithQuotes();
  EXPECT_EQ(page_->coinbaseEstimate->text, "\u2248 0.00012346 BTC");
  EXPECT_EQ(page_->paypalEstimate->text, "\u2248 1,234.50 USD");
  EXPECT_EQ(page_->blockchainETHEstimate->text, "\u2248 0.001800 ETH");
  EXPECT_EQ(page_->blockchainUSDTEstimate->text, "\u2248 4.51 USDT");
  page_->ClosePage();
  Engine().clock().Advance(std::chrono::minutes(4));
  Open();
  EXPECT_EQ(calls_.quotes.size(), 1u) << "the cache is fresh";
  EXPECT_EQ(calls_.pending.size(), 1u) << "asked once until sign-out";
  EXPECT_FALSE(page_->IsLoading());
  // Together with the four minutes above, the quotes are now 5:01 old, just past the limit.
  Engine().clock().Advance(std::chrono::minutes(1) + std::chrono::seconds(1));
  // The page was not closed in between: opening it again while it is open must still check the age
  // of the quotes.
  Open();
  ASSERT_EQ(calls_.quotes.size(), 2u) << "more than five minutes old";
  // A failed quote reply: every method closed, zero quotes.
  calls_.quotes[1](wire::WithdrawPriceResponse{});
  EXPECT_TRUE(On(page_->feesToHighWarning));
  EXPECT_TRUE(On(page_->feesToHigh_Coinbase) && On(page_->feesToHigh_PayPal) && On(page_->feesToHigh_Blockchain));
  EXPECT_FALSE(On(page_->coinbaseSection) || On(page_->paypalSection) || On(page_->blockchainSection));
  EXPECT_EQ(page_->paypalEstimate->text, "\u2248 0.00 USD");
  EXPECT_FALSE(page_->IsLoading());
}

// One closed method is enough to raise the general warning, but only its own section is replaced
// by a marker; the other two stay usable.
TEST_F(WithdrawPageTest, AClosedMethodShowsItsMarkerAndTheWarning) {
  SignIn("closed@vorlakin.test", 30'000);
  OpenWithQuotes(Quotes(true, false, true));
  EXPECT_TRUE(On(page_->feesToHighWarning));
  EXPECT_TRUE(On(page_->feesToHigh_PayPal));
  EXPECT_FALSE(On(page_->feesToHigh_Coinbase) || On(page_->feesToHigh_Blockchain));
  EXPECT_FALSE(On(page_->paypalSection));
  EXPECT_TRUE(On(page_->coinbaseSection) && On(page_->blockchainSection));
}

TEST_F(WithdrawPageTest, ReceiversAreCheckedLocallyAndTheWalletCurrencyFollowsTheSlider) {
  SignIn("receiver@vorlakin.test", 30'000);
  OpenWithQuotes();
  struct Case {
    const char* what;
    int method;  // 0 Coinbase, 1 PayPal, 2 wallet
    std::string text;
    float slider;
    bool sent;
    Currency currency;
  };
  // The prefix and 39 digits, one short of a full address.
  const std::string wallet39 = std::string(kWallet).substr(0, 41);
  const Case cases[] = {
      {"Coinbase without an e-mail", 0, "", 0, false, Currency::BTC},
      {"Coinbase with a bad e-mail", 0, "me@", 0, false, Currency::BTC},
      {"a wallet with 39 digits", 2, wallet39, 0, false, Currency::ETH},
      {"a wallet without 0x", 2, std::string(kWallet).substr(2) + "00", 0, false, Currency::ETH},
      {"a wallet with a non-hex digit", 2, std::string(kWallet).substr(0, 41) + "G", 0, false, Currency::ETH},
      {"Coinbase", 0, "me@coinbase.test", 0, true, Currency::BTC},
      {"PayPal", 1, "me@paypal.test", 0, true, Currency::USD},
      {"the wallet at 0: ETH", 2, kWallet, 0, true, Currency::ETH},
      {"the wallet moved: USDT", 2, kWallet, 1, true, Currency::USDT},
  };
  // Indexed by Case::method, so the order must match the numbers given there.
  const WithdrawType types[] = {WithdrawType::Coinbase, WithdrawType::PayPal, WithdrawType::Blockchain};
  for (const Case& c : cases) {
    // Dismisses the popup left by the case before, so the title read below belongs to this case.
    popup_->Action_OK();
    engine::InputField* input = c.method == 0 ? page_->coinbaseEmail.Get() : c.method == 1 ? page_->paypalEmail.Get()
                                                                                             : page_->blockchainWallet.Get();
    input->SetText(c.text);
    // Only the wallet request depends on the slider: at 0 it asks for ETH, at 1 for USDT.
    page_->ethToUsdtSlider->SetValue(c.slider);
    const size_t before = calls_.requestArgs.size();
    if (c.method == 0) page_->RequestCoinbaseWithdraw();
    if (c.method == 1) page_->RequestPayPalWithdraw();
    if (c.method == 2) page_->RequestBlockchainWithdraw();
    if (!c.sent) {
      // A receiver that fails the local check must not reach the server at all. The rejected
      // wallets that are 42 characters long, one without 0x and one ending in G, show that the
      // length alone is not enough.
      EXPECT_EQ(calls_.requestArgs.size(), before) << c.what;
      EXPECT_EQ(Title(), "Invalid data") << c.what;
      EXPECT_EQ(Body(), c.method == 2 ? "The wallet value must be non-empty and in a valid ERC20 wallet format."
                                      : "The email value must be non-empty and in a valid email format.")
          << c.what;
      EXPECT_EQ(input->text(), c.text) << "kept for correction: " << c.what;
      continue;
    }
    ASSERT_EQ(calls_.requestArgs.size(), before + 1) << c.what;
    EXPECT_EQ(calls_.requestArgs.back(), std::make_tuple(c.currency, c.text, types[c.method])) << c.what;
    // A request that is sent empties its field, while a rejected one keeps the text.
    EXPECT_EQ(input->text(), "") << c.what;
    EXPECT_TRUE(page_->IsLoading()) << c.what;
    // Refusing the request ends the loading and brings the options back for the next case. A
    // success would zero the points and switch the page to the pending card.
    wire::RequestWithdrawResponse refused;
    refused.ErrorMessage = "WITHDRAW.ERROR.NOFUNDS";
    calls_.requests.back()(refused);
  }
}

// Known codes have their own popup; an unknown code and no code at all share the general one. In
// each case the methods come back and the points stay as they were.
TEST_F(WithdrawPageTest, ARefusedRequestShowsTheOptionsAgainAndTheCodesPopup) {
  struct Case {
    const char* code;
    const char* title;
    const char* body;
  } cases[] = {
      {"WITHDRAW.ERROR.ALREADYTOTHATWALLET", "Oops..", "A pending cash out is already in progress on this email or wallet address."},
      {"WITHDRAW.ERROR.NOFUNDS", "Not enough funds", "You do not have enough funds to initiate a cash out."},
      {"WITHDRAW.ACCOUNT.NOTVERIFIED", "Oops..",
       "You must verify your account or link an additional login provider before requesting a Cash Out."},
      {"NETWORK_ERROR", "Connection error",
       "We could not connect to the cash out servers. You can continue earning points, Cash Outs will be available again "
       "shortly!"},
      {"WITHDRAW.ERROR.METHODUNAVAILABLE", "An error occurred",
       "An unknown error occurred while processing your cash out. Please try again later"},
      {"", "An error occurred", "An unknown error occurred while processing your cash out. Please try again later"},
  };
  SignIn("codes@vorlakin.test", 30'000);
  OpenWithQuotes();
  for (const auto& c : cases) {
    // Filled in again every round, because sending a request empties the field.
    page_->paypalEmail->SetText("me@paypal.test");
    page_->RequestPayPalWithdraw();
    wire::RequestWithdrawResponse refused;
    if (*c.code) refused.ErrorMessage = c.code;
    calls_.requests.back()(refused);
    EXPECT_FALSE(page_->IsLoading()) << c.code;
    EXPECT_EQ(Title(), c.title) << c.code;
    EXPECT_EQ(Body(), c.body) << c.code;
    EXPECT_TRUE(On(page_->paypalSection)) << c.code;
    EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 30'000) << c.code;
  }
  // The refusals bring the options back with the quotes already held, without asking again.
  EXPECT_EQ(calls_.quotes.size(), 1u);
}

// The reply alone must bring all of this about: the event, the zero points in both the display and
// the account, and the pending card in place of the methods.
TEST_F(WithdrawPageTest, ASuccessfulRequestShowsZeroPointsAndThePendingCard) {
  SignIn("paid@vorlakin.test", 25'000);
  OpenWithQuotes();
  int raised = 0;
  auto connection = WithdrawUIController::OnWithdrawRequested().Connect([&] { ++raised; });
  page_->paypalEmail->SetText("me@paypal.test");
  page_->RequestPayPalWithdraw();
  wire::RequestWithdrawResponse ok;
  ok.Succeeded = true;
  ok.withdrawData = PendingRecord("PayPal");
  calls_.requests.back()(ok);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(shownPoints_, 0) << "the points display follows the request";
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 0);
  // Setting the points to zero must not cost the account its active sign-in.
  EXPECT_TRUE(AccountManager::hasActiveSignIn());
  EXPECT_TRUE(On(page_->pendingSection));
  EXPECT_FALSE(On(page_->paypalSection) || On(page_->withdrawHeader) || On(page_->withdrawNotAvailable));
  auto* card = page_->pendingWithdrawUIController.Get();
  EXPECT_EQ(card->typeText->text, "PayPal");
  EXPECT_EQ(card->copyReceiverText->text, "Email");
  EXPECT_EQ(card->copyTransactionText->text, "Transaction ID");
  // The card shows the credits without group separators, unlike the estimates and the history
  // amounts.
  EXPECT_EQ(card->amountText->text, "25000");
  EXPECT_EQ(card->dateText->text, "2026-12-27 22:00");
  EXPECT_TRUE(card->gradientPayPal->activeSelf());
  EXPECT_FALSE(card->transactionButton->activeSelf()) << "no transaction yet";
  EXPECT_FALSE(page_->IsLoading());
  // Shown again at the next opening without asking.
  page_->ClosePage();
  Open();
  // The record from the request's reply was kept as the pending one, so the opening has nothing to
  // ask.
  EXPECT_EQ(calls_.pending.size(), 1u);
  EXPECT_TRUE(On(page_->pendingSection));
}

TEST_F(WithdrawPageTest, ThePendingCardPerMethodAndAnEmptyTypeMeansNone) {
  struct Case {
    const char* type;
    const char* shownType;
    const char* receiver;
    const char* transaction;
  } cases[] = {{"Coinbase", "Coinbase", "Email", "Transaction ID"},
               {"PayPal", "PayPal", "Email", "Transaction ID"},
               {"Blockchain", "Blockchain", "Wallet", "Transaction Hash"}};
  for (const auto& c : cases) {
    NewInstall();
    Make();
    // Zero points is below the minimum, yet an existing cash-out still has to show its card.
    SignIn("card@vorlakin.test", 0);
    Open();
    wire::PendingWithdrawResponse reply;
    reply.Succeeded = true;
    reply.pendingWithdraw = PendingRecord(c.type, "0xabc");
    calls_.pending[0](reply);
    auto* card = page_->pendingWithdrawUIController.Get();
    EXPECT_EQ(card->typeText->text, c.shownType);
    EXPECT_EQ(card->copyReceiverText->text, c.receiver);
    EXPECT_EQ(card->copyTransactionText->text, c.transaction);
    EXPECT_TRUE(card->transactionButton->activeSelf());
    engine::PlatformRecorder platform;
    // Both copies write to the same clipboard, so each is read back before the next one replaces
    // it.
    card->CopyReceiver();
    EXPECT_EQ(engine::Platform::ClipboardText(), "me@paypal.test");
    card->CopyTransaction();
    EXPECT_EQ(engine::Platform::ClipboardText(), "0xabc");
  }
  // A reply that succeeds with a record without a type: no pending cash-out, the options.
  NewInstall();
  Make();
  SignIn("none@vorlakin.test", 0);
  Open();
  wire::PendingWithdrawResponse empty;
  empty.Succeeded = true;
  empty.pendingWithdraw = NoType();
  calls_.pending[0](empty);
  EXPECT_FALSE(page_->userPendingWithdraw.has_value());
  // The server did answer, so the question counts as asked even though nothing was pending. With
  // zero points the page then falls to the minimum notice.
  EXPECT_TRUE(page_->hasRequestedPendingWithdraw);
  EXPECT_FALSE(On(page_->pendingSection));
  EXPECT_TRUE(On(page_->withdrawNotAvailable));
  // A card hidden once shows again when filled.
  auto* card = page_->pendingWithdrawUIController.Get();
  // Filling the card decides its visibility both ways: a record without a type hides it, and a
  // later one with a type must bring it back.
  card->FillPendingWithdraw(NoType());
  EXPECT_FALSE(card->gameObject()->activeSelf());
  card->FillPendingWithdraw(PendingRecord("Coinbase"));
  EXPECT_TRUE(card->gameObject()->activeSelf());
}

TEST_F(WithdrawPageTest, TheHistoryIsListedOnceWithItsFormats) {
  SignIn("history@vorlakin.test", 0);
  Open();
  page_->ClosePage();
  Open();  // while the first history request is under way
  ASSERT_EQ(calls_.history.size(), 1u) << "a history request already under way is not sent again";
  EXPECT_FALSE(On(page_->historySectionHeader));
  calls_.history[0](History({Row("Coinbase", "BTC", "0.000123456", true, "d1"), Row("PayPal", "USD", "1234.5", true, "d2"),
                             Row("Blockchain", "ETH", "0.5", false, "d3"), Row("Blockchain", "USDT", "12", true, "d4")}));
  EXPECT_TRUE(On(page_->historySectionHeader));
  EXPECT_FALSE(On(page_->historyNoWithdraws));
  // The decimals follow the currency: eight for BTC, six for ETH, two for USD and USDT.
  EXPECT_EQ(RowAmounts(), (std::vector<std::string>{"0.00012346 BTC", "1,234.50 USD", "0.500000 ETH", "12.00 USDT"}));
  EXPECT_EQ(ListedRows(), 4u);
  // The only failed row of the four, so a status or transaction ID taken from another row would
  // show.
  auto* third = page_->withdrawHistoryObjects[2]->GetComponent<WithdrawHistoryItemUIController>();
  EXPECT_TRUE(third->statusFailed->activeSelf());
  EXPECT_FALSE(third->statusCompleted->activeSelf());
  EXPECT_TRUE(third->typeBlockchain->activeSelf());
  EXPECT_EQ(third->date->text, "d3");
  engine::PlatformRecorder platform;
  third->CopyTransactionId();
  EXPECT_EQ(engine::Platform::ClipboardText(), "tx-d3");
  Open();
  EXPECT_EQ(calls_.history.size(), 1u) << "asked once until sign-out";
}

// An empty list and a failed reply look different: the first shows the no-withdraws notice, the
// second neither notice nor header. Both count as asked, so opening again sends nothing until a
// sign-out.
TEST_F(WithdrawPageTest, AnEmptyOrFailedHistory) {
  SignIn("empty@vorlakin.test", 0);
  Open();
  calls_.history[0](History({}));
  EXPECT_TRUE(On(page_->historyNoWithdraws));
  EXPECT_FALSE(On(page_->historySectionHeader));
  SignOut();
  SignIn("failed@vorlakin.test", 0);
  Open();
  ASSERT_EQ(calls_.history.size(), 2u);
  calls_.history[1](wire::WithdrawHistoryResponse::ErrorResponse());
  EXPECT_FALSE(On(page_->historyNoWithdraws) || On(page_->historySectionHeader));
  EXPECT_TRUE(page_->hasRequestedWithdrawHistory);
  Open();
  EXPECT_EQ(calls_.history.size(), 2u);
}

// A callback outlives the account it was made for, so the page has to tell on each reply whether
// that account is still the one signed in. The three kinds of reply answered late here are
// pending, history and the request itself.
TEST_F(WithdrawPageTest, RepliesThatComeBackAfterTheAccountChangedAreDropped) {
  SignIn("first@vorlakin.test", 30'000);
  Open();
  ASSERT_EQ(calls_.pending.size(), 1u);
  ASSERT_EQ(calls_.history.size(), 1u);
  // Another account in the same run, with both of the first account's replies under way.
  SignOut();
  SignIn("second@vorlakin.test", 40'000);
  wire::PendingWithdrawResponse theirs;
  theirs.Succeeded = true;
  theirs.pendingWithdraw = PendingRecord("PayPal");
  calls_.pending[0](theirs);
  calls_.history[0](History({Row("PayPal", "USD", "3", true, "old")}));
  EXPECT_FALSE(page_->userPendingWithdraw.has_value());
  // A dropped reply must not mark the question as asked either, or the second account would never
  // send its own.
  EXPECT_FALSE(page_->hasRequestedPendingWithdraw);
  EXPECT_FALSE(page_->hasRequestedWithdrawHistory);
  EXPECT_EQ(ListedRows(), 0u);
  EXPECT_FALSE(page_->IsLoading());
  // The second account asks for its own.
  Open();
  ASSERT_EQ(calls_.pending.size(), 2u);
  ASSERT_EQ(calls_.history.size(), 2u);
  calls_.pending[1](wire::PendingWithdrawResponse{});
  // The first quotes call of the test: the first account's dropped pending reply did not lead to
  // one.
  ASSERT_EQ(calls_.quotes.size(), 1u);
  calls_.quotes[0](Quotes());
  calls_.history[1](History({Row("Coinbase", "BTC", "0.0001", true, "mine")}));
  EXPECT_EQ(RowAmounts(), std::vector<std::string>{"0.00010000 BTC"});

  // A request under way when its account signs out: the reply touches nobody's points.
  page_->paypalEmail->SetText("me@paypal.test");
  page_->RequestPayPalWithdraw();
  SignOut();
  SignIn("third@vorlakin.test", 50'000);
  int raised = 0;
  auto connection = WithdrawUIController::OnWithdrawRequested().Connect([&] { ++raised; });
  wire::RequestWithdrawResponse ok;
  ok.Succeeded = true;
  ok.withdrawData = PendingRecord("PayPal");
  // A success would normally zero the points and raise the event; here the third account is signed
  // in and must keep its 50,000.
  calls_.requests.back()(ok);
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 50'000);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(page_->userPendingWithdraw.has_value());
  EXPECT_FALSE(page_->IsLoading());
}

TEST_F(WithdrawPageTest, SignOutForgetsTheRowsThePendingCashOutAndTheQuotes) {
  SignIn("leaving@vorlakin.test", 30'000);
  Open();
  wire::PendingWithdrawResponse reply;
  reply.Succeeded = true;
  reply.pendingWithdraw = PendingRecord("Coinbase");
  calls_.pending[0](reply);
  calls_.history[0](History({Row("PayPal", "USD", "3", true, "a"), Row("PayPal", "USD", "4", true, "b")}));
  // Put in by hand because a pending cash-out was found, and in that case the page asks for no
  // quotes.
  WithdrawPriceQuotesCache::instance = WithdrawPriceQuotesCache(Quotes());
  SignOut();
  // Lets the removed rows leave the object tree before they are counted.
  Engine().StepFrames(1);
  EXPECT_EQ(ListedRows(), 0u);
  EXPECT_TRUE(page_->withdrawHistoryObjects.empty());
  EXPECT_FALSE(page_->userPendingWithdraw.has_value());
  EXPECT_FALSE(page_->hasRequestedPendingWithdraw || page_->hasRequestedWithdrawHistory);
  EXPECT_FALSE(WithdrawPriceQuotesCache::instance.has_value()) << "quotes price the account that left";
  // The header is still on after the sign-out although its rows are gone, and the no-withdraws
  // notice does not take its place.
  EXPECT_TRUE(On(page_->historySectionHeader));
  EXPECT_FALSE(On(page_->historyNoWithdraws));
}

TEST_F(WithdrawPageTest, TheRowsOfEachReplyReplaceTheEarlierOnes) {
  SignIn("rows@vorlakin.test", 0);
  Open();
  calls_.history[0](History({Row("PayPal", "USD", "1", true, "a")}));
  // A second reply (a forwarded history call) lists its rows in place of the first ones.
  page_->hasRequestedWithdrawHistory = false;
  Open();
  ASSERT_EQ(calls_.history.size(), 2u);
  calls_.history[1](History({Row("PayPal", "USD", "2", true, "b"), Row("PayPal", "USD", "3", true, "c")}));
  Engine().StepFrames(1);
  EXPECT_EQ(RowAmounts(), (std::vector<std::string>{"2.00 USD", "3.00 USD"}));
  EXPECT_EQ(ListedRows(), 2u);
}

// The page cannot rely on the sign-out event alone: at the opening it must notice by itself that
// the account is another one, and drop the rows, the pending card and the quotes.
TEST_F(WithdrawPageTest, AnotherAccountOpeningThePageStartsFromNothingEvenWithoutTheSignOutNotice) {
  SignIn("one@vorlakin.test", 30'000);
  Open();
  wire::PendingWithdrawResponse reply;
  reply.Succeeded = true;
  reply.pendingWithdraw = PendingRecord("Coinbase");
  calls_.pending[0](reply);
  calls_.history[0](History({Row("PayPal", "USD", "3", true, "a")}));
  WithdrawPriceQuotesCache::instance = WithdrawPriceQuotesCache(Quotes());
  AccountManager::RemoveAccount();  // no notice reaches the page
  SignIn("two@vorlakin.test", 30'000);
  Open();
  Engine().StepFrames(1);
  EXPECT_EQ(ListedRows(), 0u);
  EXPECT_FALSE(On(page_->pendingSection));
  ASSERT_EQ(calls_.pending.size(), 2u);
  ASSERT_EQ(calls_.history.size(), 2u);
  calls_.pending[1](wire::PendingWithdrawResponse{});
  // The one call is the second account's. Had the cached quotes survived the change, none would
  // have been made.
  EXPECT_EQ(calls_.quotes.size(), 1u) << "the first account's quotes are not shown to the second";
}

// Every past cash-out has its row: a long history scrolls in the page's viewport, up to its
// last row and no further.
TEST_F(WithdrawPageTest, ALongHistoryScrollsToItsLastRow) {
  SignIn("history@vorlakin.test", 25'000);
  OpenWithQuotes();
  std::vector<wire::WithdrawData> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(Row("PayPal", "USD", "12.5", true, "11/30/2026 10:12:00"));
  ASSERT_FALSE(calls_.history.empty());
  // The rows arrive after the page is already open, so the scroll range has to grow with them.
  calls_.history.back()(History(rows));
  Engine().StepFrames(60);  // the page has grown in
  ASSERT_EQ(ListedRows(), 20u);
  auto* scroll = engine::UiTree::Find(*canvas_->gameObject(), "ContentViewport")->GetComponent<engine::ScrollView>();
  ASSERT_NE(scroll, nullptr);
  const engine::Rect viewport = engine::RectTransform::Require(*scroll->gameObject()).ScreenRect();
  // Computes the rectangle at each call, so the same expression gives the row's place before and
  // after scrolling.
  auto rowRect = [&](size_t i) { return engine::RectTransform::Require(*page_->withdrawHistoryObjects[i].Get()).ScreenRect(); };
  EXPECT_GT(scroll->maxOffset(), 0);
  // Screen y grows upwards: a top edge under the viewport's lower edge means that the row is
  // wholly out of view.
  EXPECT_LT(rowRect(19).yMax(), viewport.y);  // the last row is below the viewport
  // Far beyond the content on purpose; the offset must stop at maxOffset, so that no empty space
  // opens under the last row.
  scroll->ScrollTo(1e6f);
  Engine().StepFrames(2);
  EXPECT_FLOAT_EQ(scroll->offset(), scroll->maxOffset());
  // Half a unit of slack absorbs float rounding in the layout.
  EXPECT_GE(rowRect(19).y, viewport.y - 0.5f);  // now it shows, at the bottom
  EXPECT_LE(rowRect(19).yMax(), viewport.yMax() + 0.5f);
}
