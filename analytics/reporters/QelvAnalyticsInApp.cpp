/*
 * Assembles purchase data and logs it as IAP events. Reward wraps items or currencies into
 * products under one name, while Transaction flattens its arguments into a parameter map on
 * construction, with BuildParameters as the single place that sets its keys. The InAppPurchase
 * overloads end in Dispatch, which calls QelvAnalytics::LogEvent directly and not through
 * DispatchFireAndForget, so an exception thrown while logging reaches the caller.
 */
#include "analytics/reporters/QelvAnalyticsInApp.h"

#include <memory>

#include "analytics/EventParam.h"
#include "analytics/QelvAnalytics.h"

namespace analytics {

using InApp = QelvAnalyticsInApp;

// name is copied for rewardName and then moved into the product. Members are initialised in
// declaration order, so rewardName has to stay declared ahead of rewardProducts.
InApp::Reward::Reward(std::string name, std::int32_t amount)
    : rewardName(name), rewardProducts(std::vector{Product(std::move(name), amount)}) {}

InApp::Reward::Reward(const std::optional<std::vector<QelvAnalyticsItem>>& items) {
  // With no items both members keep their defaults, and front() below is not reached on an empty
  // vector.
  if (!items || items->empty()) return;
  // The first item names the whole reward, and all items share one product: "Sword" and "Shield"
  // give the name "Sword" and a single product with both.
  rewardName = items->front().itemName;
  rewardProducts = std::vector{Product(*items)};
}

// Depends on the same declaration order, since the currency is moved from after its type has been
// copied.
InApp::Reward::Reward(RealCurrency currency)
    : rewardName(currency.realCurrencyType), rewardProducts(std::vector{Product(std::move(currency))}) {}

InApp::Reward::Reward(std::string name, RealCurrency currency)
    : rewardName(std::move(name)), rewardProducts(std::vector{Product(std::move(currency))}) {}

InApp::Reward::Reward(std::string name, std::optional<std::vector<VirtualCurrency>> currency)
    : rewardName(std::move(name)) {
  // One product is created even when currency is nullopt, whereas the constructor without a name
  // adds no product in that case.
  Product product;
  product.virtualCurrencies = std::move(currency);
  rewardProducts = std::vector{std::move(product)};
}

InApp::Reward::Reward(const std::optional<std::vector<VirtualCurrency>>& currency) {
  if (!currency || currency->empty()) return;
  // The first currency gives the name; the others are found only inside the product.
  rewardName = currency->front().virtualCurrencyName;
  rewardProducts = std::vector{Product(*currency)};
}

// The texts that the caller cannot give here are passed as "", and the spent product as nullopt.
// Their keys still appear in the map.
InApp::Transaction::Transaction(const std::string& transcationId, const std::string& transactionName,
                                std::optional<Product> receivedProduct)
    : transactionParams(BuildParameters(transcationId, transactionName, "", "", "", "", "", "", receivedProduct,
                                        std::nullopt)) {}

InApp::Transaction::Transaction(const std::string& transcationId, const std::string& transactionName,
                                const std::string& purchaseLocation, std::optional<Product> receivedProduct,
                                std::optional<Product> spentProduct)
    : transactionParams(BuildParameters(transcationId, transactionName, "", "", "", "", "", purchaseLocation,
                                        receivedProduct, spentProduct)) {}

InApp::Transaction::Transaction(const std::string& transcationId, const std::string& transactionName,
                                std::optional<Product> receivedProduct, std::optional<Product> spentProduct)
    : transactionParams(BuildParameters(transcationId, transactionName, "", "", "", "", "", "", receivedProduct,
                                        spentProduct)) {}

// The texts are adjacent and of one type, so the compiler does not notice two that are swapped.
// Their order here has to match that of BuildParameters.
InApp::Transaction::Transaction(const std::string& transactionId, const std::string& transactionName,
                                const std::string& transactionReceipt,
                                const std::string& transactionReceiptSignature,
                                const std::string& transactionServer, const std::string& transactionType,
                                const std::string& transactorId, const std::string& purchaseLocation,
                                std::optional<Product> receivedProducts, std::optional<Product> spentProducts)
    : transactionParams(BuildParameters(transactionId, transactionName, transactionReceipt,
                                        transactionReceiptSignature, transactionServer, transactionType,
                                        transactorId, purchaseLocation, receivedProducts, spentProducts)) {}

namespace {
// Unwraps the optional, so that a reader finds either a Product or an empty value and not a
// std::optional.
std::any ProductValue(const std::optional<InApp::Product>& product) {
  return product ? std::any(*product) : std::any{};
}

// The map is taken by value and moved into a new shared one, so the event does not share its map
// with the Transaction it came from.
void Dispatch(EventParams params) {
  QelvGameEvent e;
  e.QelvAnalyticsEventType = QelvAnalyticsEventType::IAP;
  e.EventParams = std::make_shared<EventParams>(std::move(params));
  QelvAnalytics::LogEvent(e);
}
}  // namespace

EventParams InApp::Transaction::BuildParameters(const std::string& transactionId, const std::string& transactionName,
                                                const std::string& transactionReceipt,
                                                const std::string& transactionReceiptSignature,
                                                const std::string& transactionServer,
                                                const std::string& transactionType, const std::string& transactorId,
                                                const std::string& purchaseLocation,
                                                const std::optional<Product>& receivedProducts,
                                                const std::optional<Product>& spentProducts) {
  // Each key is added for every transaction, whatever was left out: a missing text is an empty
  // string and a missing product an empty std::any. Readers therefore have to test the value and
  // not the presence of the key.
  EventParams p;
  p.emplace(EventParam::TransactionID, transactionId);
  p.emplace(EventParam::TransactionName, transactionName);
  p.emplace(EventParam::TransactionReceipt, transactionReceipt);
  p.emplace(EventParam::TransactionReceiptSignature, transactionReceiptSignature);
  p.emplace(EventParam::TransactionServer, transactionServer);
  p.emplace(EventParam::TransactionType, transactionType);
  p.emplace(EventParam::TransactorID, transactorId);
  p.emplace(EventParam::PurchaseLocation, purchaseLocation);
  p.emplace(EventParam::ProductsReceived, ProductValue(receivedProducts));
  p.emplace(EventParam::ProductsSpent, ProductValue(spentProducts));
  return p;
}

void InApp::InAppPurchase(std::int32_t amount, const std::string& itemType, const std::string& itemId,
                          const std::string& purchaseLocation, const std::string& currencyType,
                          std::optional<std::int32_t> currencyAmount) {
  // itemId is passed before itemType, the reverse of this method's own parameters.
  Product received(itemId, itemType, amount);
  std::optional<Product> spent;
  // The amount is tested for presence, so 0 still gives a spent product. Without an amount,
  // currencyType is not used and the spent entry has no value.
  if (currencyAmount) spent = Product(RealCurrency(currencyType, *currencyAmount));
  Transaction transaction(Unknown, Unknown, purchaseLocation, received, spent);
  Dispatch(transaction.GetTransactionParams());
}

void InApp::InAppPurchase(const std::string& productId, const std::string& currencyCode, double unitPrice,
                          std::optional<std::string> transactionId, std::optional<std::string> receipt) {
  // Uses literal keys and no Transaction, so this event has none of the entries that
  // BuildParameters adds. The price stays a double.
  EventParams p;
  p.emplace("productId", productId);
  p.emplace("currencyCode", currencyCode);
  p.emplace("unitPrice", unitPrice);
  // A missing id keeps its key with an empty value, which differs from an id passed as an empty
  // string.
  p.emplace("transactionId", transactionId ? std::any(*transactionId) : std::any{});
  p.emplace("receipt", receipt ? std::any(*receipt) : std::any{});
  Dispatch(std::move(p));
}

// The transaction is const and Dispatch works on its own map, so the same transaction can be sent
// again.
void InApp::InAppPurchase(const Transaction& transaction) { Dispatch(transaction.GetTransactionParams()); }

void InApp::InAppPurchaseWithReciept(std::int32_t, const std::string&, const std::string&, const std::string&,
                                     const std::string&) {
  throw NotImplementedError("IAP Receipt events not implemented!");
}

}  // namespace analytics
