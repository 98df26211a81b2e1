// The purchase model (items, real and virtual currencies, products, rewards, transactions) and
// the purchase reporters. Unlike the other reporters these call the bus directly: the event is
// on the bus when the call returns, and a failure of the bus reaches the caller.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/QelvGameEvent.h"

namespace analytics {

// An operation that exists in the vocabulary but has no implementation.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class QelvAnalyticsInApp {
 public:
  static constexpr const char* Unknown = "unknown";

  struct RealCurrency {
    std::int32_t realCurrencyAmount = 0;
    std::string realCurrencyType;
    RealCurrency() = default;
    RealCurrency(std::string type, std::int32_t amount) : realCurrencyAmount(amount), realCurrencyType(std::move(type)) {}
  };

  struct VirtualCurrency {
    std::int32_t virtualCurrencyAmount = 0;
    std::string virtualCurrencyName;
    std::string virtualCurrencyType;
    VirtualCurrency() = default;
    VirtualCurrency(std::string name, std::string type, std::int32_t amount)
        : virtualCurrencyAmount(amount), virtualCurrencyName(std::move(name)), virtualCurrencyType(std::move(type)) {}
  };

  struct QelvAnalyticsItem {
    std::int32_t itemAmount = 0;
    std::string itemName;
    std::string itemType;
    QelvAnalyticsItem() = default;
    QelvAnalyticsItem(std::string name, std::int32_t amount) : itemAmount(amount), itemName(std::move(name)) {}
    QelvAnalyticsItem(std::string name, std::string type, std::int32_t amount)
        : itemAmount(amount), itemName(std::move(name)), itemType(std::move(type)) {}
  };

  // Any of the three may be missing.
  struct Product {
    std::optional<std::vector<QelvAnalyticsItem>> items;
    std::optional<RealCurrency> realCurrency;
    std::optional<std::vector<VirtualCurrency>> virtualCurrencies;
    Product() = default;
    Product(std::string name, std::int32_t amount) : items(std::vector{QelvAnalyticsItem(std::move(name), amount)}) {}
    Product(std::string name, std::string type, std::int32_t amount)
        : items(std::vector{QelvAnalyticsItem(std::move(name), std::move(type), amount)}) {}
    explicit Product(std::vector<QelvAnalyticsItem> i) : items(std::move(i)) {}
    explicit Product(RealCurrency currency) : realCurrency(std::move(currency)) {}
    explicit Product(std::vector<VirtualCurrency> currencies) : virtualCurrencies(std::move(currencies)) {}
  };

  struct Reward {
    std::optional<std::string> rewardName;
    std::optional<std::vector<Product>> rewardProducts;
    Reward() = default;
    Reward(std::string name, std::int32_t amount);
    // Missing or empty: no name and no products; otherwise named after the first item.
    explicit Reward(const std::optional<std::vector<QelvAnalyticsItem>>& items);
    explicit Reward(RealCurrency currency);
    Reward(std::string name, RealCurrency currency);
    Reward(std::string name, std::optional<std::vector<VirtualCurrency>> currency);
    // Missing or empty: no name and no products; otherwise named after the first currency.
    explicit Reward(const std::optional<std::vector<VirtualCurrency>>& currency);
  };

  class Transaction {
   public:
    Transaction(const std::string& transcationId, const std::string& transactionName,
                std::optional<Product> receivedProduct);
    Transaction(const std::string& transcationId, const std::string& transactionName,
                const std::string& purchaseLocation, std::optional<Product> receivedProduct,
                std::optional<Product> spentProduct);
    Transaction(const std::string& transcationId, const std::string& transactionName,
                std::optional<Product> receivedProduct, std::optional<Product> spentProduct);
    explicit Transaction(const std::string& transactionId, const std::string& transactionName = "",
                         const std::string& transactionReceipt = "", const std::string& transactionReceiptSignature = "",
                         const std::string& transactionServer = "", const std::string& transactionType = "",
                         const std::string& transactorId = "", const std::string& purchaseLocation = "",
                         std::optional<Product> receivedProducts = std::nullopt,
                         std::optional<Product> spentProducts = std::nullopt);

    const EventParams& GetTransactionParams() const { return transactionParams; }

    // Every key always present, in this order: "transactionID", "transactionName",
    // "transactionReceipt", "transactionReceiptSignature", "transactionServer", "transactionType",
    // "transactorID", "purchaseLocation", "productsReceived", "productsSpent" (a Product or a
    // missing value).
    static EventParams BuildParameters(const std::string& transactionId, const std::string& transactionName,
                                       const std::string& transactionReceipt,
                                       const std::string& transactionReceiptSignature,
                                       const std::string& transactionServer, const std::string& transactionType,
                                       const std::string& transactorId, const std::string& purchaseLocation,
                                       const std::optional<Product>& receivedProducts,
                                       const std::optional<Product>& spentProducts);

   private:
    EventParams transactionParams;
  };

  // An item bought, optionally for real money.
  static void InAppPurchase(std::int32_t amount, const std::string& itemType, const std::string& itemId,
                            const std::string& purchaseLocation = "General", const std::string& currencyType = "USD",
                            std::optional<std::int32_t> currencyAmount = std::nullopt);
  // A store product bought; missing texts are stored as missing values.
  static void InAppPurchase(const std::string& productId, const std::string& currencyCode, double unitPrice,
                            std::optional<std::string> transactionId = std::nullopt,
                            std::optional<std::string> receipt = std::nullopt);
  // A prepared transaction. The bus stamps a copy of its map, so the record itself never gains
  // the standard keys and may be dispatched again.
  static void InAppPurchase(const Transaction& transaction);
  // Not available: throws NotImplementedError, dispatches nothing.
  [[noreturn]] static void InAppPurchaseWithReciept(std::int32_t amount, const std::string& itemType,
                                                    const std::string& itemId,
                                                    const std::string& purchaseLocation = "General",
                                                    const std::string& currencyType = "USD");
};

}  // namespace analytics
