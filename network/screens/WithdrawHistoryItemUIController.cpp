/*
 * Shows one withdraw record in a row and copies its transaction id on request. Fill looks up the
 * sound helper if needed, writes the texts and toggles the markers, then stores the record.
 * CopyTransactionId reads that stored record, so it does nothing before the first Fill.
 */
#include "network/screens/WithdrawHistoryItemUIController.h"

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/MoneyFormat.h"

namespace network {

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}
}  // namespace

std::string WithdrawHistoryItemUIController::AmountText(const wire::WithdrawData& data) {
  const std::string type = data.WithdrawType.value_or(std::string());
  // The method is tested before the coin: Type matters only when WithdrawType is neither Coinbase
  // nor PayPal. Whatever remains, including a record with both fields absent, is written as USDT
  // with two decimals.
  if (type == "Coinbase") return FormatGrouped(data.Payout, 8) + " BTC";
  if (type == "PayPal") return FormatGrouped(data.Payout, 2) + " USD";
  if (data.Type.value_or(std::string()) == "ETH") return FormatGrouped(data.Payout, 6) + " ETH";
  return FormatGrouped(data.Payout, 2) + " USDT";
}

void WithdrawHistoryItemUIController::Fill(const wire::WithdrawData& data) {
  if (!effectsController.Get()) {
    if (engine::Transform* top = transform().root())
      effectsController = top->gameObject().GetComponentInChildren<HapticAndSoundController>(true);
  }
  if (engine::Text* t = date.Get()) t->text = data.Date.value_or(std::string());
  const std::string type = data.WithdrawType.value_or(std::string());
  Show(typeCoinbase, type == "Coinbase");
  Show(typePaypal, type == "PayPal");
  // An unknown or absent method counts as blockchain, so one marker is turned on for whatever
  // value arrives.
  Show(typeBlockchain, type != "Coinbase" && type != "PayPal");
  if (engine::Text* t = amountText.Get()) t->text = AmountText(data);
  Show(statusCompleted, data.isSucceded);
  Show(statusFailed, !data.isSucceded);
  withdrawData = data;
}

void WithdrawHistoryItemUIController::CopyTransactionId() {
  if (!withdrawData) return;
  if (HapticAndSoundController* effects = effectsController.Get()) effects->PerformSoundAndHaptic();
  engine::Platform::SetClipboardText(withdrawData->TransactionID.value_or(std::string()));
}

}  // namespace network
