/*
 * Checks how purchases become analytics events and how the records inside them are built. The
 * purchase reporters put a parameter map on the bus, which the tests read back as text through
 * Params or, for the product records that text merely names, through ProductAt. Transaction and
 * Reward are also built directly, to pin which fields each constructor fills. Unlike the level
 * reporters, the purchase reporters let errors through to their caller.
 */
#include "tests/support/ReporterTestSupport.h"
#include "analytics/reporters/QelvAnalyticsInApp.h"

using InApp = analytics::QelvAnalyticsInApp;
using vktest::ReporterTest;

namespace {
// The key must hold a Product. The reference points into the event's own map, so use it while that
// event is still in `events`.
const InApp::Product& ProductAt(const analytics::EventParams& p, const char* key) {
  return *std::any_cast<InApp::Product>(&p.at(key));
}
}  // namespace

// The arguments are amount, type and name, so (3, "booster", "pack") becomes one item named pack,
// of type booster, three times.
TEST_F(ReporterTest, ItemPurchaseBuildsTheTransactionMap) {
  InApp::InAppPurchase(3, "booster", "pack");
  ASSERT_EQ(events.size(), 1u);
  const auto& e = events[0];
  EXPECT_EQ(e.QelvAnalyticsEventType, analytics::QelvAnalyticsEventType::IAP);
  EXPECT_EQ(e.QelvAnalyticsIAPEventType, analytics::QelvAnalyticsIAPEventType::Undefined);
  EXPECT_EQ(e.QelvAnalyticsIAPStore, analytics::QelvAnalyticsIAPEventStore::Undefined);
  // Fields the caller did not give still appear: id and name as "unknown", the location as
  // General, the rest as empty text. productsSpent keeps its key without a value because no price
  // was passed.
  EXPECT_EQ(Params(0),
            "transactionID:s=unknown transactionName:s=unknown transactionReceipt:s= transactionReceiptSignature:s= "
            "transactionServer:s= transactionType:s= transactorID:s= purchaseLocation:s=General "
            "productsReceived:product productsSpent:-");
  const InApp::Product& received = ProductAt(*e.EventParams, "productsReceived");
  ASSERT_TRUE(received.items);
  ASSERT_EQ(received.items->size(), 1u);
  EXPECT_EQ((*received.items)[0].itemName, "pack");
  EXPECT_EQ((*received.items)[0].itemType, "booster");
  EXPECT_EQ((*received.items)[0].itemAmount, 3);
  // A product has separate optional parts for items, real money and virtual currencies; an item
  // purchase sets just the items.
  EXPECT_FALSE(received.realCurrency);
  EXPECT_FALSE(received.virtualCurrencies);
}

// The three extra arguments are location, currency and amount. The money goes into productsSpent
// as a whole number, 299, with no item list beside it.
TEST_F(ReporterTest, ItemPurchaseForMoneyCarriesTheSpentCurrency) {
  InApp::InAppPurchase(1, "skin", "gold", "Shop", "EUR", 299);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].TryGetParam<std::string>("purchaseLocation"), "Shop");
  const InApp::Product& spent = ProductAt(*events[0].EventParams, "productsSpent");
  ASSERT_TRUE(spent.realCurrency);
  EXPECT_EQ(spent.realCurrency->realCurrencyType, "EUR");
  EXPECT_EQ(spent.realCurrency->realCurrencyAmount, 299);
  EXPECT_FALSE(spent.items);
}

// This overload takes a product id, a currency and a decimal price, and sends a flat map with no
// transaction fields. Without a transaction id and receipt both keys stay, with no value.
TEST_F(ReporterTest, StoreProductPurchase) {
  InApp::InAppPurchase("com.vorlakin.coins", "USD", 1.99);
  InApp::InAppPurchase("com.vorlakin.coins", "USD", 1.99, "T-1", "receipt");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(Params(0), "productId:s=com.vorlakin.coins currencyCode:s=USD unitPrice:d=1.99 transactionId:- receipt:-");
  EXPECT_EQ(Params(1),
            "productId:s=com.vorlakin.coins currencyCode:s=USD unitPrice:d=1.99 transactionId:s=T-1 receipt:s=receipt");
}

TEST_F(ReporterTest, TransactionIsDispatchedAsACopyAndCanBeSentAgain) {
  InApp::Transaction transaction("T-9", "starter", "Lobby", InApp::Product("coins", 100), std::nullopt);
  // Taken before the first dispatch, to compare with what both events carry.
  const std::string before = vktest::Describe(transaction.GetTransactionParams());
  InApp::InAppPurchase(transaction);
  // The caller's record never gains the bus's stamps, so a second dispatch is no duplicate key.
  EXPECT_EQ(transaction.GetTransactionParams().size(), 10u);
  EXPECT_FALSE(transaction.GetTransactionParams().contains("sequenceId"));
  EXPECT_NO_THROW(InApp::InAppPurchase(transaction));
  ASSERT_EQ(events.size(), 2u);
  for (const auto& e : events) {
    // The text leaves the stamps out, so it equals the earlier one although the map holds 10 + 3 =
    // 13 entries.
    EXPECT_EQ(vktest::Describe(*e.EventParams), before);
    EXPECT_EQ(e.EventParams->size(), 13u);  // its ten keys and the three stamps
  }
  // Sequence numbers start at 0 and go up by one per event, even when the same transaction is sent
  // twice.
  EXPECT_EQ(events[0].TryGetParam<std::int32_t>("sequenceId"), 0);
  EXPECT_EQ(events[1].TryGetParam<std::int32_t>("sequenceId"), 1);
}

// Whatever the constructor, the map has the same ten keys in the same order. Texts not given are
// empty here, so the "unknown" and General seen for item purchases come from the reporter and not
// from Transaction.
TEST_F(ReporterTest, TransactionConstructorsFillEveryKey) {
  struct Case {
    const char* name;
    InApp::Transaction transaction;
    const char* params;
  };
  const Case cases[] = {
      {"id and name", InApp::Transaction("a", "b"),
       "transactionID:s=a transactionName:s=b transactionReceipt:s= transactionReceiptSignature:s= transactionServer:s= "
       "transactionType:s= transactorID:s= purchaseLocation:s= productsReceived:- productsSpent:-"},
      {"received", InApp::Transaction("a", "b", InApp::Product("x", 1)),
       "transactionID:s=a transactionName:s=b transactionReceipt:s= transactionReceiptSignature:s= transactionServer:s= "
       "transactionType:s= transactorID:s= purchaseLocation:s= productsReceived:product productsSpent:-"},
      {"received and spent", InApp::Transaction("a", "b", InApp::Product("x", 1), InApp::Product("y", 2)),
       "transactionID:s=a transactionName:s=b transactionReceipt:s= transactionReceiptSignature:s= transactionServer:s= "
       "transactionType:s= transactorID:s= purchaseLocation:s= productsReceived:product productsSpent:product"},
      {"everything", InApp::Transaction("a", "b", "r", "sig", "srv", "type", "who", "loc"),
       "transactionID:s=a transactionName:s=b transactionReceipt:s=r transactionReceiptSignature:s=sig "
       "transactionServer:s=srv transactionType:s=type transactorID:s=who purchaseLocation:s=loc productsReceived:- "
       "productsSpent:-"},
  };
  for (const Case& c : cases) EXPECT_EQ(vktest::Describe(c.transaction.GetTransactionParams()), c.params) << c.name;
}

TEST_F(ReporterTest, ReceiptPurchaseIsNotImplemented) {
  // Caught by hand so that the message can be compared as well as the type.
  try {
    InApp::InAppPurchaseWithReciept(1, "booster", "pack");
    FAIL() << "no error";
  } catch (const analytics::NotImplementedError& e) {
    EXPECT_STREQ(e.what(), "IAP Receipt events not implemented!");
  }
  // The error comes before anything is dispatched, so no half-built event gets out.
  EXPECT_TRUE(events.empty());
}

// The listener's own exception type has to arrive, which shows that the reporter neither swallows
// nor wraps it.
TEST_F(ReporterTest, PurchaseReportersPassBusFailuresToTheCaller) {
  analytics::QelvAnalytics::AddOnLogEvent([](analytics::QelvGameEvent) { throw std::runtime_error("bus"); });
  EXPECT_THROW(InApp::InAppPurchase(1, "t", "i"), std::runtime_error);
}

TEST_F(ReporterTest, RewardRecords) {
  // The explicit optional picks the list constructor. An empty list, like a missing one below,
  // gives a reward with neither name nor products, so there is no first element to take a name
  // from.
  InApp::Reward empty(std::optional<std::vector<InApp::QelvAnalyticsItem>>(std::vector<InApp::QelvAnalyticsItem>{}));
  EXPECT_FALSE(empty.rewardName);
  EXPECT_FALSE(empty.rewardProducts);
  InApp::Reward emptyCurrencies(std::optional<std::vector<InApp::VirtualCurrency>>(std::nullopt));
  EXPECT_FALSE(emptyCurrencies.rewardName);
  EXPECT_FALSE(emptyCurrencies.rewardProducts);

  // The reward is named after its first item, and both items go into a single product, not one
  // product each.
  InApp::Reward items(std::optional<std::vector<InApp::QelvAnalyticsItem>>(
      std::vector{InApp::QelvAnalyticsItem("sword", 1), InApp::QelvAnalyticsItem("shield", "armour", 2)}));
  EXPECT_EQ(items.rewardName, "sword");
  ASSERT_EQ(items.rewardProducts->size(), 1u);
  EXPECT_EQ(items.rewardProducts->front().items->size(), 2u);

  // A name and an amount make one item whose type is empty text.
  InApp::Reward named("coins", 50);
  EXPECT_EQ(named.rewardName, "coins");
  EXPECT_EQ(named.rewardProducts->front().items->front().itemAmount, 50);
  EXPECT_EQ(named.rewardProducts->front().items->front().itemType, "");

  // Money has no name of its own, so the currency code serves as the reward's name.
  InApp::Reward money(InApp::RealCurrency("USD", 3));
  EXPECT_EQ(money.rewardName, "USD");
  EXPECT_EQ(money.rewardProducts->front().realCurrency->realCurrencyAmount, 3);

  // For virtual currencies the first entry's name is used, and its type stays in the record.
  InApp::Reward gems(std::optional<std::vector<InApp::VirtualCurrency>>(
      std::vector{InApp::VirtualCurrency("gems", "premium", 7)}));
  EXPECT_EQ(gems.rewardName, "gems");
  EXPECT_EQ(gems.rewardProducts->front().virtualCurrencies->front().virtualCurrencyType, "premium");
}
