// The main menu's profile page: a guest sees the sign-up invitation; a signed-in user the
// account (e-mail, "@" user name, the referrer, the friends who joined) and the rows that ask
// for a user name and for the referrer while the account has none. Filled whenever the page
// is enabled. An account that cannot be read is shown as a guest. The page's sign-in button
// calls openSignInPage, which the package's root sets to the sign-in pages. Main thread only.
#pragma once
#include <functional>
#include <optional>

#include "engine/Component.h"
#include "wire/UserRecords.h"

namespace engine {
class GameObject;
class InputField;
class RectTransform;
class Text;
}  // namespace engine

namespace network {

class UserController;

class MainMenuUIController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::RectTransform> rootScrollVerticalLayout;
  engine::Ref<engine::GameObject> signedUpProfile;
  engine::Ref<engine::GameObject> showInviteStats;
  engine::Ref<engine::GameObject> sendToSignUp;
  engine::Ref<engine::GameObject> invitedBy;
  engine::Ref<engine::Text> email;
  engine::Ref<engine::Text> username;
  engine::Ref<engine::Text> invitedByUsername;
  engine::Ref<engine::Text> joinedFriends;
  // The package's user controller; when not set, the one under the package's root.
  engine::Ref<UserController> userController;
  engine::Ref<engine::InputField> referral_username;
  engine::Ref<engine::InputField> setUsernameRow;
  engine::Ref<engine::GameObject> usernameSection;
  engine::Ref<engine::GameObject> referralSection;

  // Opens the sign-in pages; set by the root. Without it the sign-in button only logs.
  std::function<void()> openSignInPage;

  void OnEnable() override;
  // Shows the saved account (or the guest view) on the page.
  void Refresh();
  // The confirm buttons of the two input rows.
  void setUsername();
  void setReferral();
  // The sign-up invitation's button.
  void OpenSignIn();

 private:
  UserController* Users();
  void ShowUsername(const wire::User& account);
  void ShowReferrer(const wire::User& account);
  void Rebuild();
};

}  // namespace network
