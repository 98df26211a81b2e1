// The e-mail verification page: opened with no resend lock running it asks for a code at once;
// its resend button is disabled and counts the lock down ("Resend code in: 04m:59s") and then
// reads the resend text. A lock that ran out while the page was closed shows the resend text
// on an enabled button at once. A code request that fails closes the page; a verified code
// refreshes the account page and hides this one. Main thread only.
#pragma once
#include <string>

#include "engine/Component.h"
#include "network/screens/ResendCountdown.h"

namespace engine {
class AnimatedPanel;
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace network {

class AuthController;

class VerifyEmailController : public engine::Component {
 public:
  static constexpr const char* kCountdownPrefix = "Resend code in: ";

  // Scene data.
  engine::Ref<engine::Text> resendButtonText;
  engine::Ref<engine::Button> resendButton;
  engine::Ref<engine::Button> verifyEmailButton;  // the page's VERIFY button; nothing here reads it
  engine::Ref<AuthController> authController;
  engine::Ref<engine::AnimatedPanel> animationManager;  // this page's panel
  engine::Ref<engine::GameObject> accountPage;
  std::string resendText = "Resend verification code";

  void OnEnable() override;
  // The resend button.
  void requestEmailVerification();
  // The VERIFY button: the code typed into the page's field.
  void verifyAccount();
  void StartButtonLock();
  bool CountdownRunning() const { return countdown_.Running(); }

 private:
  ResendCountdown countdown_;
  bool counted_ = false;  // a countdown has changed the button's text
};

}  // namespace network
