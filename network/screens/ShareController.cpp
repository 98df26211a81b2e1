/*
 * Turns the saved account's user name into an invitation or a copied code. The three button
 * handlers each begin with UsernameOrPopup, which reads the account anew, and go on only when it
 * returns a name.
 */
#include "network/screens/ShareController.h"

#include "engine/Platform.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Text.h"
#include "network/client/AccountManager.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/screens/PopupManager.h"

namespace network {

std::string ShareController::ReferralSite() {
  std::string site = QuosaGamesConstants::WEB_URL_APP_LINK();
  // ShareText puts "?ref=" straight after the site, so one closing slash is dropped: "site/" and
  // the name "ann" end in "site?ref=ann".
  if (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

std::string ShareController::ShareText(const std::string& username) {
  return "Try Quosa Games today to earn Cash & Crypto. Use my code: " + username +
         " and get 1000 extra points! Cash out INSTANTLY on PAYPAL, COINBASE or Ethereum! Get started on " +
         ReferralSite() + "?ref=" + username;
}

std::optional<std::string> ShareController::UsernameOrPopup() {
  const auto account = AccountManager::GetAccount();
  // Stays null only when the account exists and its name is present and not empty, which is what
  // makes the dereference of Username below valid.
  const char* missing = nullptr;
  if (!account) missing = "You must be logged in to invite your friends!";
  else if (!account->Username || account->Username->empty()) missing = "You must set a username before inviting your friends!";
  if (!missing) return *account->Username;
  if (PopupManager* popup = popupManager.Get())
    popup->ShowPopup(PopupType::Info, "Invalid state", missing, {}, {}, {}, {}, {}, IconStyle::NONE);
  return std::nullopt;
}

void ShareController::HidePanel() {
  if (engine::AnimatedPanel* panel = animationManager.Get()) panel->Hide();
}

void ShareController::ShowSharePopup() {
  auto username = UsernameOrPopup();
  if (!username) {
    // The panel may still be open from an earlier call, showing a name that no longer applies.
    HidePanel();
    return;
  }
  if (engine::Text* label = codeLabel.Get()) label->text = *username;
  if (engine::AnimatedPanel* panel = animationManager.Get()) panel->Show();
}

// The account may have changed since the panel opened (signed out, or its stored copy became
// unreadable): then the panel closes with the popup that says why, and nothing is shared.
void ShareController::Share() {
  auto username = UsernameOrPopup();
  if (username) {
    // The same share object serves each share, so it is cleared before the new title and text go
    // in.
    shareManager.Clear();
    shareManager.SetTitle(kTitle).SetText(ShareText(*username));
    shareManager.Share();
  }
  HidePanel();
}

void ShareController::CopyUsername() {
  if (auto username = UsernameOrPopup()) engine::Platform::SetClipboardText(*username);
  HidePanel();
}

}  // namespace network
