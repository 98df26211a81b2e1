#include "network/screens/DeleteAccountUIController.h"

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "network/client/UserController.h"

namespace network {

namespace {
void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}
}  // namespace

void DeleteAccountUIController::OnEnable() {
  actualVerificationCode = std::to_string(engine::Random::Range(kLowestCode, kHighestCode + 1));
  if (engine::Text* t = confirmationCodeText.Get()) t->text = actualVerificationCode;
  SetShown(codeErrorText, false);
  userProvidedCodeValue.clear();
  if (engine::InputField* field = verify_delete_code.Get()) field->SetText("");
}

void DeleteAccountUIController::verificationCodeValueChanged() {
  const engine::InputField* field = verify_delete_code.Get();
  userProvidedCodeValue = field ? field->text() : std::string();
  SetShown(codeErrorText, false);
}

void DeleteAccountUIController::RequestAccountDeletion() {
  // A page never opened has drawn no code: nothing typed can confirm it.
  if (actualVerificationCode.empty() || userProvidedCodeValue != actualVerificationCode) {
    SetShown(codeErrorText, true);
    return;
  }
  UserController* users = userController.Get();
  if (!users) {
    engine::Log::Error("The deletion page has no user controller to delete the account with");
    return;
  }
  // No request loader covers this page: a second tap while the first is on its way sends nothing.
  if (deleting_) return;
  deleting_ = true;
  engine::Ref<DeleteAccountUIController> self(this);
  users->deleteAccount([self](bool succeeded) {
    DeleteAccountUIController* page = self.Get();
    if (!page) return;
    page->deleting_ = false;
    SetShown(page->accountDeletedConfirmationPage, succeeded);
  });
}

}  // namespace network
