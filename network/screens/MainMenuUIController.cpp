/*
 * Fills the profile page from the saved account and sends the two input rows to the user
 * controller. Refresh redraws the whole page, while a successful setUsername or setReferral
 * redraws only its own part from the user that the reply brings, without reading the account
 * again. Each of these paths ends in Rebuild, because showing or hiding rows changes the layout.
 */
#include "network/screens/MainMenuUIController.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "network/client/AccountManager.h"
#include "network/client/UserController.h"

namespace network {

namespace {
bool HasText(const wire::Text& t) { return t && !t->empty(); }
// "ann" becomes "@ann"; an absent or empty name gives an empty text, not a lone "@".
std::string AtName(const wire::Text& t) { return HasText(t) ? "@" + *t : std::string(); }
void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}
void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->text = text;
}
}  // namespace

void MainMenuUIController::OnEnable() { Refresh(); }

// One read of the account decides the whole page, so a store that changes or cannot be read
// midway never shows half of one view and half of the other.
void MainMenuUIController::Refresh() {
  const std::optional<wire::User> account = AccountManager::GetAccount();
  // Both input sections are hidden first, so a guest ends up with neither.
  SetShown(referralSection, false);
  if (account && !HasText(account->InvitedBy)) SetShown(referralSection, true);
  SetShown(usernameSection, false);
  if (account && !HasText(account->Username)) SetShown(usernameSection, true);
  // The labels keep their earlier text here; they are out of sight because the profile that holds
  // them is hidden.
  if (!account) {
    SetShown(sendToSignUp, true);
    SetShown(signedUpProfile, false);
    Rebuild();
    return;
  }
  SetShown(sendToSignUp, false);
  SetShown(signedUpProfile, true);
  // The friends count depends on the user's own name, not on whether anyone has joined.
  SetShown(showInviteStats, HasText(account->Username));
  SetLabel(email, account->Email.value_or(""));
  SetLabel(username, AtName(account->Username));
  SetShown(invitedBy, HasText(account->InvitedBy));
  SetLabel(invitedByUsername, AtName(account->InvitedBy));
  // A negative count is shown as 0.
  SetLabel(joinedFriends, std::to_string(account->NumberOfRefferals < 0 ? 0 : account->NumberOfRefferals));
  Rebuild();
}

void MainMenuUIController::Rebuild() {
  if (engine::RectTransform* layout = rootScrollVerticalLayout.Get())
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*layout);
}

// Uses the stored controller while it exists, else climbs to the topmost parent and searches below
// it. The result is stored even when null, so a failed search is simply repeated at the next call.
UserController* MainMenuUIController::Users() {
  if (UserController* users = userController.Get()) return users;
  engine::Transform* top = &gameObject()->transform();
  while (top->parent()) top = top->parent();
  UserController* users = top->gameObject().GetComponentInChildren<UserController>(true);
  userController = users;
  return users;
}

void MainMenuUIController::ShowUsername(const wire::User& account) {
  // The input row and the invite stats are opposites: setting a name swaps one for the other.
  SetShown(usernameSection, !HasText(account.Username));
  SetShown(showInviteStats, HasText(account.Username));
  SetLabel(username, AtName(account.Username));
  Rebuild();
}

void MainMenuUIController::ShowReferrer(const wire::User& account) {
  SetShown(referralSection, !HasText(account.InvitedBy));
  SetShown(invitedBy, HasText(account.InvitedBy));
  SetLabel(invitedByUsername, AtName(account.InvitedBy));
  Rebuild();
}

// A success that brings no account (it was signed out or became unreadable meanwhile) leaves
// the page as it is, like a failure.
void MainMenuUIController::setUsername() {
  UserController* users = Users();
  engine::InputField* field = setUsernameRow.Get();
  if (!users || !field) {
    engine::Log::Error("Profile page: no user controller or user-name field to send the user name with");
    return;
  }
  // The reply may come after the page is gone, so the callback holds a Ref and checks it, not a
  // raw this.
  engine::Ref<MainMenuUIController> self(this);
  users->setUsername(field->text(), [self](bool ok, const std::optional<wire::User>& user) {
    if (MainMenuUIController* page = self.Get(); page && ok && user) page->ShowUsername(*user);
  });
}

void MainMenuUIController::setReferral() {
  UserController* users = Users();
  engine::InputField* field = referral_username.Get();
  if (!users || !field) {
    engine::Log::Error("Profile page: no user controller or referral field to send the referral with");
    return;
  }
  // As with the user name, the Ref lets a late reply find the page missing and do nothing.
  engine::Ref<MainMenuUIController> self(this);
  users->setReferral(field->text(), [self](bool ok, const std::optional<wire::User>& user) {
    if (MainMenuUIController* page = self.Get(); page && ok && user) page->ShowReferrer(*user);
  });
}

void MainMenuUIController::OpenSignIn() {
  if (openSignInPage) openSignInPage();
  else engine::Log::Info("Profile page: no sign-in pages in this build");
}

}  // namespace network
