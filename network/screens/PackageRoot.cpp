#include "network/screens/PackageRoot.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/NotificationController.h"
#include "network/client/PushMessagingController.h"
#include "network/screens/AccountEnergySource.h"
#include "network/screens/EnergyUIController.h"
#include "network/screens/KeepAcrossScenes.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageStartup.h"
#include "network/screens/PopupView.h"

namespace network {

namespace {
engine::Text* EnergyLabel(engine::Transform* canvas) {
  engine::GameObject* go = engine::Ui::CreateElement("EnergyText", canvas);
  auto& rect = engine::RectTransform::Require(*go);
  rect.SetAnchors({0, 1}, {0, 1});
  rect.SetSizeDelta({260, 70});
  rect.SetAnchoredPosition({160, -60});
  auto* text = go->AddComponent<engine::Text>();
  text->fontSize = 40;
  text->color = engine::Color{1, 1, 1, 0.9f};
  text->alignment = engine::TextAnchor::MiddleLeft;
  text->fontStyle = engine::FontStyle::Bold;
  text->raycastTarget = false;
  return text;
}
}  // namespace

void PackageRoot::RegisterTemplate() {
  if (engine::Templates::Has(kTemplateName)) return;
  engine::Templates::Register<KeepAcrossScenes, PushMessagingController, NotificationController>(kTemplateName,
                                                                                                  &PackageRoot::Build);
}

// The root's components wake in hierarchy order, and that order is the package's start:
//  1. KeepAcrossScenes: the root leaves the level scene before anything else of it starts.
//  2. PushMessagingController: the push SDK's check starts (its token reaches the sign-ins).
//  3. NotificationController: on its first frame the service starts and the come-back
//     reminder is set again.
//  4. The canvas, drawn over the game's: the energy label, then the popup (PopupManager with
//     the rating prompt), last so that it covers everything of the package.
//  5. "UserController": the EnergyUIController over the account store's energy.
//  6. "Startup": PackageStartup, which on its first frame fetches the server configuration
//     (settings, then notifications) and refreshes the energy view.
// The package's later components take their places in this list.
void PackageRoot::Build(engine::GameObject& root) {
  // Inactive before anything is added: a copy that its keeper destroys never runs a hook.
  root.SetActive(false);
  root.AddComponent<KeepAcrossScenes>();
  root.AddComponent<PushMessagingController>();
  root.AddComponent<NotificationController>();

  engine::GameObject* canvasObject = engine::Ui::CreateElement(kCanvasName, &root.transform());
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kCanvasSortingOrder;
  engine::Text* energyLabel = EnergyLabel(&canvas->transform());
  BuildPopupView(*canvasObject);

  engine::GameObject* user = engine::GameObject::Create("UserController", &root.transform());
  auto* energy = user->AddComponent<EnergyUIController>();
  energy->textObjects = {energyLabel};
  energy->SetEnergySource(std::make_shared<AccountEnergySource>());

  engine::GameObject* startup = engine::GameObject::Create("Startup", &root.transform());
  startup->AddComponent<PackageStartup>()->energyView = energy;
}

PackageInstanceKeeper* PackageRoot::PlaceWithKeeper(engine::Transform* parent) {
  RegisterTemplate();
  // Inactive while it is set up, so that even outside a scene build the keeper's creation
  // hook runs only once it knows its copy.
  engine::GameObject* keeperObject = engine::GameObject::Create(kKeeperName, parent);
  keeperObject->SetActive(false);
  auto* keeper = keeperObject->AddComponent<PackageInstanceKeeper>();
  engine::GameObject* copy = engine::Templates::Instantiate(kTemplateName, parent);
  keeper->CurrentQuosaGamesInstance = copy;
  keeperObject->SetActive(true);
  return keeper;
}

}  // namespace network
