/*
 * Keeps two menu buttons in opposite states. Choose asks ShowsVerify, which reads the saved
 * account, and runs at each enable and, once OnStart has connected, at each raise of the
 * verified-or-linked event.
 */
#include "network/screens/AccountSettingsButtonController.h"

#include "engine/GameObject.h"
#include "network/client/AccountManager.h"
#include "network/screens/AuthController.h"

namespace network {

namespace {
bool Empty(const wire::Text& t) { return !t || t->empty(); }
}  // namespace

bool AccountSettingsButtonController::ShowsVerify() {
  const std::optional<wire::User> account = AccountManager::GetAccount();
  // A guest has no address to confirm, so Settings shows.
  if (!account) return false;
  if (!Empty(account->GoogleProviderId) || !Empty(account->FacebookProviderId) || !Empty(account->AppleProviderId))
    return false;
  return !account->EmailConfirmed;
}

void AccountSettingsButtonController::OnEnable() { Choose(); }

void AccountSettingsButtonController::OnStart() {
  // The event can outlive this button, so the handler holds a Ref and checks it.
  engine::Ref<AccountSettingsButtonController> self(this);
  verified_ = AuthController::OnAccountVerifiedOrLinked().Connect([self] {
    if (AccountSettingsButtonController* button = self.Get()) button->Choose();
  });
}

void AccountSettingsButtonController::Choose() {
  const bool verify = ShowsVerify();
  if (engine::GameObject* go = verifyButton.Get()) go->SetActive(verify);
  if (engine::GameObject* go = settingsButton.Get()) go->SetActive(!verify);
}

}  // namespace network
