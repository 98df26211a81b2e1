// The password-reset page's send button: it asks the sign-in controller for a reset link for
// the typed e-mail, and while the 5-minute resend lock runs it is disabled and counts down
// ("Send again in: 04m:59s"). Every opening of the page starts the countdown anew from the
// lock; a lock that ran out while the page was closed shows the resend text on an enabled
// button at once. Main thread only.
#pragma once
#include <string>

#include "engine/Component.h"
#include "network/screens/ResendCountdown.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace network {

class AuthController;

class ResetPassController : public engine::Component {
 public:
  static constexpr const char* kCountdownPrefix = "Send again in: ";

  // Scene data.
  engine::Ref<engine::Text> buttonTextToControl;
  engine::Ref<engine::Button> buttonToControl;
  engine::Ref<AuthController> authController;
  std::string resendText = "Resend link";

  void OnEnable() override;
  // The send button.
  void requestResetPassword();
  // Counts down what is left of the lock, if anything.
  void StartButtonLock();
  bool CountdownRunning() const { return countdown_.Running(); }

 private:
  ResendCountdown countdown_;
  bool counted_ = false;  // a countdown has changed the button's text
};

}  // namespace network
