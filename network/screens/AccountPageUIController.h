// The account page: the saved account's e-mail and "@" user name, and a row per sign-in
// provider with its LINK button or its linked mark. The Apple row stays hidden (this is the
// Android build); the e-mail verification row shows for e-mail accounts only, with its verify
// entry until the address is confirmed. A guest, or an account that cannot be read, closes the
// page. Main thread only.
#pragma once
#include "engine/Component.h"
#include "wire/UserRecords.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace network {

class AuthController;

class AccountPageUIController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<AuthController> authController;
  engine::Ref<engine::Text> email;
  engine::Ref<engine::Text> username;
  engine::Ref<engine::GameObject> g_btn_link, g_btn_linked;
  engine::Ref<engine::GameObject> f_btn_link, f_btn_linked;
  engine::Ref<engine::GameObject> apl_btn_link, apl_btn_linked;
  engine::Ref<engine::GameObject> mail_btn_link, mail_btn_linked;
  engine::Ref<engine::GameObject> appleVerificationProvider;
  engine::Ref<engine::GameObject> emailVerificationProvider;
  engine::Ref<engine::RectTransform> bodyLayout;
  engine::Ref<engine::RectTransform> verificationLayout;

  // The Apple row belongs to the iPhone build; this one takes the Android branch.
  static constexpr bool kShowsAppleRow = false;

  void OnEnable() override;
  void linkGoogle();
  void linkFacebook();
  void RefreshProviders(const wire::User& user);
};

}  // namespace network
