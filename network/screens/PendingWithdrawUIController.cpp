/*
 * Fills the card from an optional record and keeps a copy of it for the two copy buttons.
 * FillPendingWithdraw either clears that copy and hides the object, or picks one of three looks by
 * type, writes the texts and stores the record, so CopyReceiver and CopyTransaction act on what
 * was last filled in.
 */
#include "network/screens/PendingWithdrawUIController.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"

namespace network {

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}
void Put(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->text = text;
}
}  // namespace

bool PendingWithdrawUIController::IsPending(const std::optional<wire::WithdrawPendingDTO>& record) {
  return record && record->WithdrawType && !record->WithdrawType->empty();
}

void PendingWithdrawUIController::FillPendingWithdraw(const std::optional<wire::WithdrawPendingDTO>& record) {
  if (!IsPending(record)) {
    currentWithdraw.reset();
    gameObject()->SetActive(false);
    return;
  }
  // Hidden once (no pending cash-out then), the card shows again for the next one.
  gameObject()->SetActive(true);
  // All three backgrounds go off first, as the card may still show the one of an earlier record.
  Show(gradientBlockchain, false);
  Show(gradientPayPal, false);
  Show(gradientCoinbase, false);
  const std::string& type = *record->WithdrawType;
  if (type == "Coinbase") {
    Show(gradientCoinbase, true);
    Put(typeText, "Coinbase");
    Put(copyReceiverText, "Email");
    Put(copyTransactionText, "Transaction ID");
  } else if (type == "PayPal") {
    Show(gradientPayPal, true);
    Put(typeText, "PayPal");
    Put(copyReceiverText, "Email");
    Put(copyTransactionText, "Transaction ID");
  } else {
    // Matching is exact and this branch takes the rest, so "paypal" in lower case also gets the
    // blockchain look.
    Show(gradientBlockchain, true);
    Put(typeText, "Blockchain");
    Put(copyReceiverText, "Wallet");
    Put(copyTransactionText, "Transaction Hash");
  }
  Put(dateText, record->Date.value_or(std::string()));
  Put(amountText, std::to_string(record->TotalCredits));
  currentWithdraw = record;
  // Without a transaction ID there is nothing to copy, so the button is hidden.
  Show(transactionButton, record->TransactionID && !record->TransactionID->empty());
}

void PendingWithdrawUIController::CopyReceiver() {
  // With no pending record the clipboard is left as it is.
  if (currentWithdraw) engine::Platform::SetClipboardText(currentWithdraw->WalletAddressOrEmail.value_or(std::string()));
}

void PendingWithdrawUIController::CopyTransaction() {
  if (currentWithdraw) engine::Platform::SetClipboardText(currentWithdraw->TransactionID.value_or(std::string()));
}

}  // namespace network
