/*
 * Builds a row of three buttons in code and chooses which of them show from the account's guest
 * and intro state. SetSmallMenuButtons makes the choice, on each enable and again after
 * MarkMenuAsSeen. BuildSmallMenu fills the controller's references while the menu is inactive,
 * because OnEnable reads them.
 */
#include "network/screens/SmallMenuUIController.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/screens/PackageUiParts.h"

namespace network {

void SmallMenuUIController::SetSmallMenuButtons() {
  // Both conditions must hold: a guest who has seen the intro and a signed-in user who has not
  // both get the two regular buttons.
  const bool onlyGetStarted = AccountManager::isGuest() && !AccountManager::HasSeenIntroMenu();
  if (engine::GameObject* go = notificationButton.Get()) go->SetActive(!onlyGetStarted);
  if (engine::GameObject* go = MenuButton.Get()) go->SetActive(!onlyGetStarted);
  if (engine::GameObject* go = GetStartedButton.Get()) go->SetActive(onlyGetStarted);
  // The set of active buttons may just have changed, so the row is laid out again now instead of
  // at a later layout pass.
  if (engine::RectTransform* layout = menuLayout.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*layout);
}

void SmallMenuUIController::MarkMenuAsSeen() {
  // Must come before the refresh, which reads this state back to decide that Get Started goes
  // away.
  AccountManager::SetSeenIntroMenu();
  SetSmallMenuButtons();
}

namespace {
using ui::kInk;

// Makes one button under the menu: a tinted image as its background and click target, with a
// stretched label as a child. The name is the object's; the label is the text the player reads.
engine::GameObject* MenuButtonElement(const std::string& name, engine::Transform& menu, const std::string& label,
                                      engine::Color color) {
  engine::GameObject* go = engine::Ui::CreateElement(name, &menu);
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite("RoundButton");
  image->color = color;
  image->type = engine::ImageType::Sliced;
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = image;
  auto* text = engine::Ui::CreateStretched("Label", &go->transform())->AddComponent<engine::Text>();
  text->text = label;
  text->fontSize = 36;
  text->color = kInk;
  text->alignment = engine::TextAnchor::MiddleCenter;
  text->fontStyle = engine::FontStyle::Bold;
  // The label stretches over the whole button, so it is kept out of raycasts and the image beneath
  // takes the press.
  text->raycastTarget = false;
  return go;
}
}  // namespace

engine::GameObject* BuildSmallMenu(engine::Transform& canvas) {
  // 360 wide at the top centre: clear of the energy label on the left and the coins on the
  // right, and above the lobby's level caption.
  engine::GameObject* menu = engine::Ui::CreateAnchored("SmallMenu", &canvas, {0.5f, 1}, {0, -65}, {360, 90});
  // Inactive while it is wired, so that its first enabling already knows its buttons.
  menu->SetActive(false);
  auto* row = ui::AddLine(menu, 20);
  row->childAlignment = engine::TextAnchor::MiddleCenter;

  engine::GameObject* notifications =
      MenuButtonElement("NotificationButton", menu->transform(), "!", engine::Color{0.95f, 0.55f, 0.2f, 1});
  engine::GameObject* menuButton =
      MenuButtonElement("MenuButton", menu->transform(), "MENU", engine::Color{0.25f, 0.45f, 0.85f, 1});
  engine::GameObject* getStarted =
      MenuButtonElement("GetStartedButton", menu->transform(), "GET STARTED", engine::Color{0.22f, 0.72f, 0.38f, 1});

  auto* controller = menu->AddComponent<SmallMenuUIController>();
  controller->menuLayout = &engine::RectTransform::Require(*menu);
  controller->notificationButton = notifications;
  controller->MenuButton = menuButton;
  controller->GetStartedButton = getStarted;
  // MarkMenuAsSeen swaps the buttons itself, so the press needs no re-enabling of the menu.
  getStarted->GetComponent<engine::Button>()->onClick.AddPersistentCall(controller, &SmallMenuUIController::MarkMenuAsSeen);
  menu->SetActive(true);
  return menu;
}

}  // namespace network
