/*
 * Fills the page from a fresh reading of the account each time it is enabled, and redraws the
 * provider rows after a link succeeds. OnEnable writes the two texts and hands the account to
 * RefreshProviders; the link calls go through the sign-in controller and come back to
 * RefreshProviders with the user they got. Scene references are checked before use, so an unset
 * one is skipped.
 */
#include "network/screens/AccountPageUIController.h"

#include <optional>

#include "engine/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "network/client/AccountManager.h"
#include "network/screens/AuthController.h"

namespace network {

namespace {
bool Empty(const wire::Text& t) { return !t || t->empty(); }
void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}
void Rebuild(const engine::Ref<engine::RectTransform>& layout) {
  if (engine::RectTransform* r = layout.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*r);
}
}  // namespace

void AccountPageUIController::OnEnable() {
  const std::optional<wire::User> account = AccountManager::isGuest() ? std::nullopt : AccountManager::GetAccount();
  if (!account) {
    gameObject()->SetActive(false);
    return;
  }
  if (engine::Text* t = email.Get()) t->text = account->Email.value_or("");
  // Without a user name the label stays blank instead of showing a lone "@".
  if (engine::Text* t = username.Get()) t->text = Empty(account->Username) ? std::string() : "@" + *account->Username;
  RefreshProviders(*account);
}

void AccountPageUIController::RefreshProviders(const wire::User& user) {
  SetShown(g_btn_linked, !Empty(user.GoogleProviderId));
  SetShown(g_btn_link, Empty(user.GoogleProviderId));
  SetShown(f_btn_linked, !Empty(user.FacebookProviderId));
  SetShown(f_btn_link, Empty(user.FacebookProviderId));
  SetShown(apl_btn_linked, !Empty(user.AppleProviderId));
  SetShown(apl_btn_link, Empty(user.AppleProviderId));
  SetShown(appleVerificationProvider, kShowsAppleRow);
  const bool emailAccount = user.provider.value_or("") == "email";
  SetShown(emailVerificationProvider, emailAccount);
  // For other accounts the two mail marks keep their last state, which does not matter while their
  // block is hidden.
  if (emailAccount) {
    SetShown(mail_btn_link, !user.EmailConfirmed);
    SetShown(mail_btn_linked, user.EmailConfirmed);
  }
  // The inner layout goes first: the verification block sits inside the body, which is arranged
  // from its children.
  Rebuild(verificationLayout);
  Rebuild(bodyLayout);
}

void AccountPageUIController::linkGoogle() {
  AuthController* auth = authController.Get();
  if (!auth) return;
  engine::Ref<AccountPageUIController> self(this);
  // The answer may come after the page is gone, and it may carry no user; in both cases the rows
  // stay as they are.
  auth->linkGoogle([self](std::optional<wire::User> user) {
    if (AccountPageUIController* page = self.Get(); page && user) page->RefreshProviders(*user);
  });
}

void AccountPageUIController::linkFacebook() {
  AuthController* auth = authController.Get();
  if (!auth) return;
  engine::Ref<AccountPageUIController> self(this);
  auth->linkFacebook([self](std::optional<wire::User> user) {
    if (AccountPageUIController* page = self.Get(); page && user) page->RefreshProviders(*user);
  });
}

}  // namespace network
