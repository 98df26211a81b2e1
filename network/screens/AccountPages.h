// Builds the account pages as real panels under the package's canvas and wires them to the
// sign-in and points controllers: the account page (e-mail, user name, the provider rows with
// their LINK buttons, the deletion entry), the deletion page with its typed-back code, the
// confirmation page after a deletion, and the e-mail verification page with its code field
// and resend button; and the menu's account row (Settings or Verify) that opens them. Sized
// for the portrait 1080 x 1920 reference. Every page starts hidden.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class AccountPageUIController;
class AccountSettingsButtonController;
class AuthController;
class DeleteAccountUIController;
class HapticAndSoundController;
class UserController;
class VerifyEmailController;

// Names of the pages' objects, for tests, the autoplay and the debug pages.
namespace account_pages {
inline constexpr const char* kHolder = "AccountPages";
inline constexpr const char* kAccountPage = "AccountPage";
inline constexpr const char* kDeletePage = "DeleteAccountPage";
inline constexpr const char* kDeletedPage = "AccountDeletedPage";
inline constexpr const char* kVerifyPage = "VerifyEmailPage";
inline constexpr const char* kSettingsRow = "AccountSettingsRow";
inline constexpr const char* kSettingsButton = "AccountSettingsButton";
inline constexpr const char* kVerifyButton = "AccountVerifyButton";
}  // namespace account_pages

struct AccountPagesView {
  engine::GameObject* accountPage = nullptr;
  engine::GameObject* deletePage = nullptr;
  engine::GameObject* deletedPage = nullptr;
  engine::GameObject* verifyPage = nullptr;  // shown and hidden by its animated panel
  AccountPageUIController* account = nullptr;
  DeleteAccountUIController* deletion = nullptr;
  VerifyEmailController* verify = nullptr;

  void OpenAccountPage() const;
  void OpenDeletePage() const;
  void OpenVerifyPage() const;
};

// The pages under parent; the sign-in controller's account page becomes the account page.
AccountPagesView BuildAccountPages(engine::Transform& parent, AuthController& auth, UserController& users);
// The menu's account row under parent (a vertical layout's content): ACCOUNT SETTINGS opens the
// account page, VERIFY YOUR E-MAIL the verification page. switches, when given, plays the
// click feedback.
AccountSettingsButtonController* AddAccountSettingsRow(engine::Transform& parent, const AccountPagesView& pages,
                                                       HapticAndSoundController* switches);

}  // namespace network
