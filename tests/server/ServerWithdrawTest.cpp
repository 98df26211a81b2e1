// Cash-out through the package's request layer: quotes, refusals, the pending cash-out,
// completion through the control API and the history.
#include <gtest/gtest.h>

#include "tests/support/ServerTestSupport.h"
#include "wire/WithdrawRecords.h"

namespace {

using wire::RequestWithdrawResponse;
using servertest::SignUp;
using servertest::Code;
using servertest::TestClient;
using servertest::TestWorld;

// Takes accounts through the whole cash-out: points are set through the control API, a request is
// refused or becomes pending, and completion moves it into the history. The fixture signs up one
// account for each test; further clients stand for other accounts or for nobody signed in. The
// order of steps matters, since each refusal is provoked with the other conditions met or known to
// be checked later. A request takes the points at once, and only a failed completion returns them.
constexpr const char* kWallet = "0x52908400098527886E0F7030069857D2E4169EE7";

class ServerWithdrawTest : public ::testing::Test {
 protected:
  // The account starts signed in but not verified, so a test that expects a cash-out to succeed
  // must call Verify first.
  void SetUp() override { ASSERT_TRUE(SignUp(client, kEmail).Succeeded); }
  RequestWithdrawResponse Request(TestClient& who, wire::Currency currency, const std::string& to,
                                  wire::WithdrawType type) {
    return who.PostRecord<RequestWithdrawResponse>("api/withdraw/requestWithdraw",
                                                   wire::RequestWithdrawData::Make(currency, to, type));
  }
  // Confirms the e-mail through the real verification flow.
  void Verify(TestClient& who, const std::string& email) {
    // Asks for the mail, reads its code from the server's outbox through the control API and sends
    // it back. A failed ASSERT here leaves only this helper, not the test that called it.
    wire::EmailData request;
    request.email = email;
    ASSERT_TRUE(who.PostRecord<wire::AuthenticationResponse>("api/auth/requestEmailVerification", request).Succeeded);
    wire::VerifyEmailAccountData verify;
    verify.email = email;
    // back() takes the last mail listed for the address, so earlier mails to it do not get in the
    // way.
    verify.code = world.ControlGet("outbox?email=" + email)["mails"].back()["secret"].get<std::string>();
    ASSERT_TRUE(who.PostRecord<wire::AuthenticationResponse>("api/auth/verifyAccount", verify).Succeeded);
  }
  void SetPoints(const std::string& email, int points) {
    ASSERT_EQ(world.Control("setPoints", {{"email", email}, {"gamePoints", points}})["status"], 200);
  }

  static constexpr const char* kEmail = "cash@example.com";
  // The world comes before the client so that the client is destroyed while the server still
  // exists.
  TestWorld world;
  TestClient client;
};

TEST_F(ServerWithdrawTest, QuotesFollowTheBalanceAndTheRates) {
  SetPoints(kEmail, 50'000);
  auto quotes = client.GetUncoded<wire::WithdrawPriceResponse>("api/withdraw/getWithdrawPriceQuotes");
  ASSERT_TRUE(quotes.Succeeded);
  // 50000 points at 10000 per dollar: 5 USD, less each road's fee, in each currency.
  EXPECT_EQ(quotes.CreditsToUSDPaypal, *wire::Decimal::Parse("4.75"));
  EXPECT_EQ(quotes.CreditsToETH, *wire::Decimal::Parse("0.0018"));
  EXPECT_EQ(quotes.CreditsToUSDT, *wire::Decimal::Parse("4.5"));
  EXPECT_EQ(quotes.CreditsToBTC, *wire::Decimal::Parse("0.000081666"));
  EXPECT_TRUE(quotes.isBlockchainAvailable && quotes.isPaypalAvailable && quotes.isCoinbaseAvailable);

  // Halving the points per dollar makes the same 50000 points worth 10 USD. PayPal then pays 9.75
  // where it paid 4.75 for 5 USD, so its fee is a flat 0.25 and not a share.
  world.Control("withdrawOptions", {{"available.PayPal", false}, {"pointsPerUsd", "5000"}});
  quotes = client.GetUncoded<wire::WithdrawPriceResponse>("api/withdraw/getWithdrawPriceQuotes");
  EXPECT_FALSE(quotes.isPaypalAvailable);
  // A road that is switched off still gets its quote; only the flag and the refusal below tell
  // that it cannot be used.
  EXPECT_EQ(quotes.CreditsToUSDPaypal, *wire::Decimal::Parse("9.75"));
  // This account is not verified either, yet the answer names the road: availability is checked
  // before verification.
  EXPECT_EQ(Code(Request(client, wire::Currency::USD, "me@paypal.com", wire::WithdrawType::PayPal).ErrorMessage),
            "WITHDRAW.ERROR.METHODUNAVAILABLE");

  TestClient nobody;
  auto refused = nobody.GetUncoded<wire::WithdrawPriceResponse>("api/withdraw/getWithdrawPriceQuotes");
  EXPECT_FALSE(refused.Succeeded);
}

TEST_F(ServerWithdrawTest, RefusalsThenSuccessThenHistory) {
  using wire::Currency;
  using wire::WithdrawType;
  // Enough points for a cash-out, so none of the refusals below can be due to the balance.
  SetPoints(kEmail, 25'000);
  struct Case {
    Currency currency;
    std::string to;
    WithdrawType type;
    const char* code;
  };
  const Case invalid[] = {
      {Currency::ETH, "me@paypal.com", WithdrawType::PayPal, "WITHDRAW.ERROR.INVALIDREQUEST"},
      {Currency::BTC, kWallet, WithdrawType::Blockchain, "WITHDRAW.ERROR.INVALIDREQUEST"},
      {Currency::ETH, "0x1234", WithdrawType::Blockchain, "WITHDRAW.ERROR.INVALIDADDRESS"},
      {Currency::USD, "not an address", WithdrawType::PayPal, "WITHDRAW.ERROR.INVALIDADDRESS"},
      // Not yet verified: no confirmed e-mail and a single sign-in road.
      {Currency::ETH, kWallet, WithdrawType::Blockchain, "WITHDRAW.ACCOUNT.NOTVERIFIED"},
  };
  // The account is unverified in every row, so the rows also fix the order of checks: currency
  // against road first, then the address, and verification after both.
  for (const auto& c : invalid) EXPECT_EQ(Code(Request(client, c.currency, c.to, c.type).ErrorMessage), c.code) << c.to;

  Verify(client, kEmail);
  // One point below the smallest balance that is accepted; 20000 goes through further down. The
  // account is verified by now, so the balance is the only thing left to refuse.
  SetPoints(kEmail, 19'999);
  EXPECT_EQ(Code(Request(client, Currency::ETH, kWallet, WithdrawType::Blockchain).ErrorMessage), "WITHDRAW.ERROR.NOFUNDS");
  // A refused request must leave nothing pending behind.
  EXPECT_FALSE(client.GetUncoded<wire::PendingWithdrawResponse>("api/withdraw/getUserPendingWithdraw").Succeeded);

  SetPoints(kEmail, 20'000);
  auto done = Request(client, Currency::ETH, kWallet, WithdrawType::Blockchain);
  ASSERT_TRUE(done.Succeeded) << Code(done.ErrorMessage);
  ASSERT_TRUE(done.withdrawData);
  EXPECT_EQ(done.withdrawData->TotalCredits, 20'000);
  EXPECT_EQ(done.withdrawData->WithdrawType, "Blockchain");
  EXPECT_EQ(done.withdrawData->Type, "ETH");
  EXPECT_EQ(done.withdrawData->WalletAddressOrEmail, kWallet);
  // The points leave the balance when the request is made, not when it completes.
  EXPECT_EQ(client.GetRecord<wire::UserResponse>("api/user/currentUser").User->GamePoints, 0);

  auto pending = client.GetUncoded<wire::PendingWithdrawResponse>("api/withdraw/getUserPendingWithdraw");
  ASSERT_TRUE(pending.Succeeded);
  EXPECT_EQ(pending.pendingWithdraw->TotalCredits, 20'000);
  // Fresh points, so the refusal is about the pending cash-out and not about funds. It uses
  // another currency and another road, which shows that one pending cash-out blocks them all.
  SetPoints(kEmail, 30'000);
  EXPECT_EQ(Code(Request(client, Currency::USD, "me@paypal.com", WithdrawType::PayPal).ErrorMessage),
            "WITHDRAW.ERROR.ALREADYPENDING");

  // Another verified account cannot cash out to an address with a cash-out pending; a
  // second sign-in road verifies it as well as a confirmed e-mail.
  TestClient other;
  ASSERT_TRUE(SignUp(other, "other@example.com").Succeeded);
  ASSERT_TRUE(other
                  .GetRecord<wire::AuthenticationResponse>("api/auth/linkProvider?provider=facebook&token=" +
                                                              world.Token("facebook", "fb-7", "o@fb.com"))
                  .Succeeded);
  SetPoints("other@example.com", 40'000);
  std::string sameWallet = kWallet;
  // Lower-casing the wallet shows that addresses are compared regardless of case. The cast to
  // unsigned char is needed because tolower is undefined for negative values.
  for (char& c : sameWallet) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(Code(Request(other, Currency::USDT, sameWallet, WithdrawType::Blockchain).ErrorMessage),
            "WITHDRAW.ERROR.ALREADYTOTHATWALLET");

  auto history = client.GetUncoded<wire::WithdrawHistoryResponse>("api/withdraw/getWithdrawHistory");
  ASSERT_TRUE(history.Succeeded);
  // A pending cash-out is not counted in the history until it is completed.
  EXPECT_EQ(history.TotalWithdraws, 0);
  // No "succeeded" value is passed, and the cash-out completes as a success; the failure test
  // passes false.
  ASSERT_EQ(world.Control("completeWithdrawal", {{"email", kEmail}, {"transactionId", "0xabc"}})["status"], 200);
  history = client.GetUncoded<wire::WithdrawHistoryResponse>("api/withdraw/getWithdrawHistory");
  ASSERT_TRUE(history.Succeeded);
  EXPECT_EQ(history.TotalWithdraws, 1);
  ASSERT_TRUE(history.Withdraws);
  ASSERT_EQ(history.Withdraws->size(), 1u);
  EXPECT_TRUE(history.Withdraws->at(0).isSucceded);
  EXPECT_EQ(history.Withdraws->at(0).TransactionID, "0xabc");
  EXPECT_EQ(history.Withdraws->at(0).AmountCredits, 20'000);
  // 20000 points are 2 USD. The quote of 0.0018 for 5 USD and this 0.0006 for 2 USD differ by
  // 0.0012 for 3 USD, so 2500 USD buy one ETH after a flat 0.50 is taken off: (2 - 0.50) / 2500 =
  // 0.0006.
  EXPECT_EQ(history.Withdraws->at(0).Payout, *wire::Decimal::Parse("0.0006"));
  auto count = client.GetUncoded<wire::WithdrawHistoryResponse>("api/withdraw/getWithdrawHistoryCount");
  EXPECT_EQ(count.TotalWithdraws, 1);
  // The count call fills in the total only and leaves the list absent.
  EXPECT_FALSE(count.Withdraws);

  // The same receiver on another road counts as the same receiver.
  TestClient third;
  ASSERT_TRUE(SignUp(third, "third@example.com").Succeeded);
  Verify(third, "third@example.com");
  SetPoints("third@example.com", 20'000);
  // This pending PayPal request is what the next one runs into, through Coinbase and with the
  // address in lower case.
  ASSERT_TRUE(Request(third, Currency::USD, "Shared@Mail.com", WithdrawType::PayPal).Succeeded);
  EXPECT_EQ(Code(Request(other, Currency::BTC, "shared@mail.com", WithdrawType::Coinbase).ErrorMessage),
            "WITHDRAW.ERROR.ALREADYTOTHATWALLET");

  // With the first one complete the address is free again.
  EXPECT_TRUE(Request(other, Currency::USDT, sameWallet, WithdrawType::Blockchain).Succeeded);
}

TEST_F(ServerWithdrawTest, AFailedCashOutGivesThePointsBack) {
  Verify(client, kEmail);
  SetPoints(kEmail, 22'000);
  ASSERT_TRUE(Request(client, wire::Currency::BTC, "me@coinbase.com", wire::WithdrawType::Coinbase).Succeeded);
  ASSERT_EQ(world.Control("completeWithdrawal", {{"email", kEmail}, {"succeeded", false}})["status"], 200);
  // All 22000 points are back, with no fee kept for the failed attempt.
  EXPECT_EQ(client.GetRecord<wire::UserResponse>("api/user/currentUser").User->GamePoints, 22'000);
  auto history = client.GetUncoded<wire::WithdrawHistoryResponse>("api/withdraw/getWithdrawHistory");
  // The failed cash-out stays in the history, marked as not succeeded. The size is asserted first
  // because at(0) would throw on an empty list.
  ASSERT_TRUE(history.Withdraws && history.Withdraws->size() == 1);
  EXPECT_FALSE(history.Withdraws->at(0).isSucceded);
}

TEST_F(ServerWithdrawTest, EveryCashOutCallNeedsASession) {
  TestClient nobody;
  EXPECT_EQ(Code(Request(nobody, wire::Currency::ETH, kWallet, wire::WithdrawType::Blockchain).ErrorMessage),
            "USER_NOT_SIGNED_IN");
  for (const char* path : {"api/withdraw/getUserPendingWithdraw", "api/withdraw/getWithdrawHistory",
                           "api/withdraw/getWithdrawHistoryCount", "api/withdraw/getWithdrawPriceQuotes"}) {
    // Read as raw text so that the refusal can be checked in the same way for all four calls,
    // whichever record each one normally returns.
    auto reply = nobody.Get(path);
    ASSERT_EQ(reply.kind, network::ServiceReply::Kind::Text) << path;
    auto json = nlohmann::json::parse(reply.text);
    EXPECT_EQ(json["Succeeded"], false) << path;
    EXPECT_EQ(json["ErrorMessage"], "USER_NOT_SIGNED_IN") << path;
  }
}

}  // namespace
