// The account-deletion page: every opening draws a new six-digit code that the user must type
// back exactly before the deletion is asked for; a code that differs shows the error text and
// sends nothing. A deletion the server confirms opens the confirmation page. Main thread only.
#pragma once
#include <string>

#include "engine/Component.h"

namespace engine {
class GameObject;
class InputField;
class Text;
}  // namespace engine

namespace network {

class UserController;

class DeleteAccountUIController : public engine::Component {
 public:
  static constexpr int kLowestCode = 100000;
  static constexpr int kHighestCode = 999999;

  // Scene data.
  engine::Ref<UserController> userController;
  engine::Ref<engine::Text> confirmationCodeText;
  engine::Ref<engine::InputField> verify_delete_code;
  engine::Ref<engine::GameObject> accountDeletedConfirmationPage;
  engine::Ref<engine::GameObject> codeErrorText;
  std::string userProvidedCodeValue;
  std::string actualVerificationCode;

  void OnEnable() override;
  // The input field's change.
  void verificationCodeValueChanged();
  // The DELETE button.
  void RequestAccountDeletion();
  bool DeletionRunning() const { return deleting_; }

 private:
  bool deleting_ = false;
};

}  // namespace network
