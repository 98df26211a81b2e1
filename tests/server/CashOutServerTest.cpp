// The cash-out page over real HTTPS against the stand-in server: a verified user with 20,000
// points cashes out to PayPal and sees 0 points and the pending card at once; the control API
// completes it; after a sign-out and a sign-in the history, asked once per sign-in, shows it
// completed.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/crypto/Base64.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/UserController.h"
#include "network/client/WithdrawPriceQuotesCache.h"
#include "network/screens/PendingWithdrawUIController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "network/screens/WithdrawHistoryItemUIController.h"
#include "network/screens/WithdrawPageView.h"
#include "network/screens/WithdrawUIController.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace network;

namespace {

// Follows one cash-out on both sides, the page with its saved account on the client and the
// withdrawal on the server. Requests made through the client finish only while the test steps the
// engine and polls HTTP, so each result is awaited before it is read. Changes made through the
// control API or a second client reach the server alone, and the client learns of them at its next
// sign-in. A counter wrapped around the page's history call shows when the page really asks.
constexpr const char* kEmail = "cashout@vorlakin.test";
constexpr const char* kPassword = "correct horse battery";

class CashOutServerTest : public ::testing::Test {
 protected:
  CashOutServerTest() {
    // The quotes cache is static and outlives a test, so it is cleared before the engine starts
    // and again after it has ended.
    WithdrawPriceQuotesCache::instance.reset();
    engine_.emplace();
    EXPECT_TRUE(engine::Stores::Open(dataDir_.Path()));
    auto* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    user_ = engine::GameObject::Create("UserController")->AddComponent<UserController>();
    user_->pointsDisplay = [this](int total) { shownPoints_ = total; };
    page_ = BuildWithdrawPage(canvas->transform(), nullptr).controller;
    page_->popupManager = BuildPopupView(canvas->transform()).manager;
    // Counts the history requests on their way to the real client.
    auto real = page_->calls.getHistory;
    // The wrapper calls the copy taken above; calling the page's member instead would call itself
    // without end.
    page_->calls.getHistory = [this, real](auto cb) {
      ++historyRequests_;
      real(std::move(cb));
    };
  }
  ~CashOutServerTest() override {
    // Left to member destruction, the engine would end only after this body, and so after the
    // cache had been cleared.
    engine_.reset();
    WithdrawPriceQuotesCache::instance.reset();
  }

  // Tests the condition before each step, so one that already holds costs no frame. After 30
  // seconds of real time it gives up and returns the condition's final value, which callers must
  // assert.
  bool Await(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return done();
  }

  // As the sign-in controller would: over the web API, saving the account.
  void SignIn(bool signUp) {
    AuthenticationHTTPService auth;
    std::optional<wire::AuthenticationResponse> reply;
    auth.SignInWithEmail(kEmail, engine::Base64Encode(engine::AsBytes(std::string(kPassword))), signUp,
                         [&](const wire::AuthenticationResponse& r) { reply = r; });
    ASSERT_TRUE(Await([&] { return reply.has_value(); }));
    ASSERT_TRUE(reply->Succeeded) << servertest::Code(reply->ErrorMessage);
    // The sign-up finds nothing saved and stores the account; the sign-in after the points are set
    // finds it and updates it.
    if (AccountManager::hasLocalAccountData()) AccountManager::UpdateAccount(reply->User, std::nullopt);
    else AccountManager::SetAccount(reply->User, "email", reply->GameUserData);
  }
  void SignOut() {
    AccountManager::RemoveAccount();
    // The page is told as well, because its history is asked once per sign-in and must be asked
    // afresh for the next one.
    page_->OnAccountSignedOut();
  }
  // Confirms the e-mail through the server's own verification flow, in a session of its own.
  void Verify() {
    servertest::TestClient client;
    ASSERT_TRUE(servertest::SignIn(client, kEmail, kPassword).Succeeded);
    wire::EmailData request;
    request.email = kEmail;
    ASSERT_TRUE(client.PostRecord<wire::AuthenticationResponse>("api/auth/requestEmailVerification", request).Succeeded);
    wire::VerifyEmailAccountData verify;
    verify.email = kEmail;
    // The last mail in this address's outbox is the one just requested, and its secret is the
    // code.
    verify.code = world_.ControlGet(std::string("outbox?email=") + kEmail)["mails"].back()["secret"].get<std::string>();
    ASSERT_TRUE(client.PostRecord<wire::AuthenticationResponse>("api/auth/verifyAccount", verify).Succeeded);
  }
  // Reads the object's own flag, not that of its parents; an empty reference counts as off.
  bool On(const engine::Ref<engine::GameObject>& go) const { return go.Get() && go->activeSelf(); }

  // Declared ahead of the engine, so the server and the data directory are destroyed after it.
  servertest::TestWorld world_;
  vktest::TempDir dataDir_;
  std::optional<engine::TestEngine> engine_;
  UserController* user_ = nullptr;
  WithdrawUIController* page_ = nullptr;
  // Starts at a value the test never expects, so a 0 proves that the display hook was called.
  int shownPoints_ = -1;
  int historyRequests_ = 0;
};

}  // namespace

TEST_F(CashOutServerTest, APayPalCashOutIsPendingAtOnceAndCompletedInTheNextSignInsHistory) {
  SignIn(true);
  Verify();
  ASSERT_EQ(world_.Control("setPoints", {{"email", kEmail}, {"gamePoints", 20'000}})["status"], 200);
  SignIn(false);  // the saved account learns its balance from the server
  ASSERT_EQ(AccountManager::GetAccount()->GamePoints, 20'000);

  page_->checkAndOpenWithdrawPanel();
  ASSERT_TRUE(Await([&] { return !page_->IsLoading(); }));
  ASSERT_TRUE(On(page_->paypalSection));
  // A reverse search from position 0 can match only at the start, so this checks the prefix. The
  // amount itself is left open.
  EXPECT_EQ(page_->paypalEstimate->text.rfind("\u2248 ", 0), 0u);
  EXPECT_NE(page_->paypalEstimate->text.find(" USD"), std::string::npos);
  // The history is a request of its own and may still be on its way when the page stops loading.
  ASSERT_TRUE(Await([&] { return historyRequests_ == 1 && On(page_->historyNoWithdraws); }));

  page_->paypalEmail->SetText("me@paypal.test");
  page_->RequestPayPalWithdraw();
  // Loading must be on as soon as the request is made, or the wait below would end before the
  // reply.
  EXPECT_TRUE(page_->IsLoading());
  ASSERT_TRUE(Await([&] { return !page_->IsLoading(); }));
  EXPECT_EQ(shownPoints_, 0);
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, 0);
  ASSERT_TRUE(On(page_->pendingSection));
  auto* card = page_->pendingWithdrawUIController.Get();
  EXPECT_EQ(card->typeText->text, "PayPal");
  EXPECT_EQ(card->amountText->text, "20000");
  EXPECT_FALSE(On(card->transactionButton));
  // The server must hold exactly one withdrawal for the single request.
  EXPECT_EQ(world_.ControlGet("state")["withdrawals"].size(), 1u);

  ASSERT_EQ(world_.Control("completeWithdrawal", {{"email", kEmail}})["status"], 200);
  page_->ClosePage();
  SignOut();
  SignIn(false);
  page_->checkAndOpenWithdrawPanel();
  ASSERT_TRUE(Await([&] { return !page_->IsLoading() && !page_->withdrawHistoryObjects.empty(); }));
  // One request for each sign-in during which the page was opened; the earlier sign-ins did not
  // open it.
  EXPECT_EQ(historyRequests_, 2);
  EXPECT_FALSE(On(page_->pendingSection)) << "the cash-out is no longer pending";
  EXPECT_TRUE(On(page_->withdrawNotAvailable)) << "0 points";
  ASSERT_EQ(page_->withdrawHistoryObjects.size(), 1u);
  auto* row = page_->withdrawHistoryObjects[0]->GetComponent<WithdrawHistoryItemUIController>();
  EXPECT_TRUE(row->statusCompleted->activeSelf());
  EXPECT_TRUE(row->typePaypal->activeSelf());
  // The finished row gives the amount in dollars, where the pending card showed the 20000 points.
  EXPECT_NE(row->amountText->text.find(" USD"), std::string::npos);
  EXPECT_TRUE(On(page_->historySectionHeader));
  // Opened again in the same sign-in: the history is not asked again.
  page_->ClosePage();
  page_->checkAndOpenWithdrawPanel();
  // These frames give a repeated request time to start. The counter rises when the page asks, so
  // no reply has to be awaited.
  engine_->StepFrames(5);
  EXPECT_EQ(historyRequests_, 2);
  EXPECT_EQ(page_->withdrawHistoryObjects.size(), 1u);
}
