// The pending cash-out card: the method's background and texts, the receiver and transaction
// copy buttons, the date and the points. A record without a type means there is no pending
// cash-out: the card hides; a record with one shows the card again.
#pragma once
#include <optional>

#include "engine/Component.h"
#include "wire/WithdrawRecords.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace network {

class PendingWithdrawUIController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::GameObject> gradientBlockchain;
  engine::Ref<engine::GameObject> gradientPayPal;
  engine::Ref<engine::GameObject> gradientCoinbase;
  engine::Ref<engine::GameObject> transactionButton;
  engine::Ref<engine::Text> typeText;
  engine::Ref<engine::Text> amountText;
  engine::Ref<engine::Text> dateText;
  engine::Ref<engine::Text> copyReceiverText;
  engine::Ref<engine::Text> copyTransactionText;

  std::optional<wire::WithdrawPendingDTO> currentWithdraw;

  // True when the record names a pending cash-out (a non-empty type).
  static bool IsPending(const std::optional<wire::WithdrawPendingDTO>& record);
  void FillPendingWithdraw(const std::optional<wire::WithdrawPendingDTO>& record);
  void CopyReceiver();
  void CopyTransaction();
};

}  // namespace network
