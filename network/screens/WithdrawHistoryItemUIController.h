// One row of the cash-out history: the date, the payout in the method's currency, the method
// and whether it succeeded, and a button that copies the transaction.
#pragma once
#include <optional>

#include "engine/Component.h"
#include "wire/WithdrawRecords.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace network {

class HapticAndSoundController;

class WithdrawHistoryItemUIController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Text> amountText;
  engine::Ref<engine::Text> date;
  engine::Ref<engine::GameObject> statusCompleted;
  engine::Ref<engine::GameObject> statusFailed;
  engine::Ref<engine::GameObject> typeCoinbase;
  engine::Ref<engine::GameObject> typeBlockchain;
  engine::Ref<engine::GameObject> typePaypal;

  std::optional<wire::WithdrawData> withdrawData;
  engine::Ref<HapticAndSoundController> effectsController;  // looked up when the row is filled

  // "0.00012346 BTC", "1,234.50 USD", "0.500000 ETH", "12.00 USDT".
  static std::string AmountText(const wire::WithdrawData& data);
  void Fill(const wire::WithdrawData& data);
  void CopyTransactionId();
};

}  // namespace network
