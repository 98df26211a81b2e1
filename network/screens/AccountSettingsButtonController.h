// The menu's account button: a Verify button while the saved account is an e-mail account
// (no Google, Facebook or Apple identity) whose address is not confirmed, else a Settings
// button; exactly one of the two shows. Chosen whenever it is enabled and at every
// verification or provider link. Main thread only.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class GameObject;
}

namespace network {

class AccountSettingsButtonController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::GameObject> verifyButton;
  engine::Ref<engine::GameObject> settingsButton;

  void OnEnable() override;
  void OnStart() override;
  void Choose();
  // What the choice is for the saved account now.
  static bool ShowsVerify();

 private:
  engine::ScopedConnection verified_;
};

}  // namespace network
