#include "network/screens/ResetPassController.h"

#include "network/screens/AuthController.h"

namespace network {

void ResetPassController::OnEnable() { StartButtonLock(); }

void ResetPassController::StartButtonLock() {
  AuthController* auth = authController.Get();
  if (!auth) return;
  const int left = auth->getPasswordResetSecondsLeft();
  if (left > 0) {
    countdown_.Start(*this, buttonTextToControl, buttonToControl, kCountdownPrefix, resendText, left);
    counted_ = counted_ || countdown_.Running();
  } else if (counted_) {
    // The countdown that the closing of the page ended would have come to this.
    countdown_.ShowReady(*this, buttonTextToControl, buttonToControl, resendText);
  }
}

void ResetPassController::requestResetPassword() {
  AuthController* auth = authController.Get();
  // Its e-mail sign-in is made on the controller's first frame.
  if (!auth || !auth->emailAuthManager()) return;
  engine::Ref<ResetPassController> self(this);
  auth->requestResetPassword([self](bool succeeded) {
    if (ResetPassController* page = self.Get(); page && succeeded) page->StartButtonLock();
  });
}

}  // namespace network
