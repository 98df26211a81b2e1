// The referral share panel: friends are invited with the user name as the code, through the
// device's share sheet or the clipboard. Only a signed-in user with a user name gets the
// panel; anybody else gets a popup saying what is missing. An account that cannot be read
// counts as no account. Main thread only.
#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "network/screens/NativeShare.h"

namespace engine {
class AnimatedPanel;
class Text;
}  // namespace engine

namespace network {

class PopupManager;

class ShareController : public engine::Component {
 public:
  static constexpr const char* kTitle = "Earn more together!";

  NativeShare shareManager;
  // Scene data.
  engine::Ref<PopupManager> popupManager;
  engine::Ref<engine::AnimatedPanel> animationManager;
  engine::Ref<engine::Text> codeLabel;  // shows the code on the panel; may be empty

  // The invite button.
  void ShowSharePopup();
  // The panel's two buttons.
  void Share();
  void CopyUsername();

  // The invitation for a user name, with the network's site as the landing address.
  static std::string ShareText(const std::string& username);
  // The network's site without its closing slash.
  static std::string ReferralSite();

 private:
  // The user name of the saved account, or the popup that says why there is none.
  std::optional<std::string> UsernameOrPopup();
  void HidePanel();
};

}  // namespace network
