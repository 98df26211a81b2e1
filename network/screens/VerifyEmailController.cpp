#include "network/screens/VerifyEmailController.h"

#include "engine/GameObject.h"
#include "engine/ui/AnimatedPanel.h"
#include "network/screens/AuthController.h"

namespace network {

void VerifyEmailController::OnEnable() {
  AuthController* auth = authController.Get();
  if (!auth) return;
  if (auth->getEmailVerificationSecondsLeft() > 0) {
    StartButtonLock();
    return;
  }
  // The lock ran out while the page was closed: the button reads as ready while the new code
  // is asked for.
  if (counted_) countdown_.ShowReady(*this, resendButtonText, resendButton, resendText);
  requestEmailVerification();
}

void VerifyEmailController::StartButtonLock() {
  AuthController* auth = authController.Get();
  if (!auth) return;
  const int left = auth->getEmailVerificationSecondsLeft();
  if (left > 0) {
    countdown_.Start(*this, resendButtonText, resendButton, kCountdownPrefix, resendText, left);
    counted_ = counted_ || countdown_.Running();
  } else if (counted_) {
    countdown_.ShowReady(*this, resendButtonText, resendButton, resendText);
  }
}

void VerifyEmailController::requestEmailVerification() {
  AuthController* auth = authController.Get();
  // Its e-mail sign-in is made on the controller's first frame.
  if (!auth || !auth->emailAuthManager()) return;
  engine::Ref<VerifyEmailController> self(this);
  auth->requestEmailVerification([self](bool succeeded) {
    VerifyEmailController* page = self.Get();
    if (!page) return;
    if (succeeded)
      page->StartButtonLock();
    else
      page->gameObject()->SetActive(false);
  });
}

void VerifyEmailController::verifyAccount() {
  AuthController* auth = authController.Get();
  // Its e-mail sign-in is made on the controller's first frame.
  if (!auth || !auth->emailAuthManager()) return;
  engine::Ref<VerifyEmailController> self(this);
  auth->verifyEmailWithCode([self](bool succeeded) {
    VerifyEmailController* page = self.Get();
    if (!page || !succeeded) return;
    // Enabled again, the account page reads the refreshed account.
    if (engine::GameObject* account = page->accountPage.Get()) {
      account->SetActive(false);
      account->SetActive(true);
    }
    if (engine::AnimatedPanel* panel = page->animationManager.Get()) panel->Hide();
  });
}

}  // namespace network
