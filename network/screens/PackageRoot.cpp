#include "network/screens/PackageRoot.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/NotificationController.h"
#include "network/client/PushMessagingController.h"
#include "network/screens/AccountEnergySource.h"
#include "network/screens/EnergyUIController.h"
#include "network/screens/GameVersionController.h"
#include "network/screens/GameuUIController.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/InternetController.h"
#include "network/screens/KeepAcrossScenes.h"
#include "network/screens/NotificationView.h"
#include "network/screens/OfflinePanelView.h"
#include "network/screens/OpenAppOrUrl.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageStartup.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "network/screens/SmallMenuUIController.h"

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

// The click feedback's sound: short and high, so it reads as a tap over the game's effects.
std::shared_ptr<const engine::AudioClip> ClickClip() {
  return engine::AudioClip::Chirp("PackageClick", 1800, 900, 0.05f, 0.35f);
}
}  // namespace

void PackageRoot::RegisterTemplate() {
  if (engine::Templates::Has(kTemplateName)) return;
  engine::Templates::Register<KeepAcrossScenes, PushMessagingController, NotificationController, GameuUIController,
                              engine::AudioSource, HapticAndSoundController, OpenAppOrUrl>(kTemplateName,
                                                                                           &PackageRoot::Build);
}

// The root's components wake in hierarchy order, and that order is the package's start:
//  1. KeepAcrossScenes: the root leaves the level scene before anything else of it starts.
//  2. PushMessagingController: the push SDK's check starts (its token reaches the sign-ins).
//  3. NotificationController: on its first frame the service starts and the come-back
//     reminder is set again.
//  4. GameuUIController: the small menu hides when the lobby starts a level and shows at the
//     level change. It listens to the level change before the switches below do.
//  5. HapticAndSoundController, its click sound's source beside it. The sound and vibration
//     choices reach the game's switches as the root wakes, which is after the first level has
//     applied the game's own settings; at every later level load the level change re-applies
//     them after the level's build, so the package's choice is the one in force.
//  6. OpenAppOrUrl, for the menu's link buttons (it hears focus and pause notices).
//  7. The canvas, drawn over the game's: the energy label, the small menu (its buttons set by
//     SmallMenuUIController as it is enabled), then the popup (PopupManager with the rating
//     prompt), last so that it covers everything of the package.
//  8. "UserController": the EnergyUIController over the account store's energy.
//  9. "Startup": PackageStartup, which on its first frame fetches the server configuration
//     (settings, then notifications) and refreshes the energy view.
// 10. "Notifications": NotificationUIController, which lists the stored notifications and shows
//     the cards at every store update, and SpecialPopupController, the first-run prompts after
//     the cards. Their page, cards and how-to panel sit on the canvas under the popup.
// 11. "VersionGate": GameVersionController, which hears the early settings event (before the
//     notifications of the same reply) and holds its popup over everything but maintenance.
// 12. "Internet": InternetController, the connectivity probe from the root's first frame, its
//     offline panel on the canvas under the popup.
// The package's later components take their places in this list.
void PackageRoot::Build(engine::GameObject& root) {
  // Inactive before anything is added: a copy that its keeper destroys never runs a hook.
  root.SetActive(false);
  root.AddComponent<KeepAcrossScenes>();
  root.AddComponent<PushMessagingController>();
  root.AddComponent<NotificationController>();
  auto* menus = root.AddComponent<GameuUIController>();
  auto* click = root.AddComponent<engine::AudioSource>();
  click->clip = ClickClip();
  click->SetVolume(0.6f);
  root.AddComponent<HapticAndSoundController>()->soundSource = click;
  root.AddComponent<OpenAppOrUrl>();

  engine::GameObject* canvasObject = engine::Ui::CreateElement(kCanvasName, &root.transform());
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kCanvasSortingOrder;
  engine::Text* energyLabel = EnergyLabel(&canvas->transform());
  engine::GameObject* smallMenu = BuildSmallMenu(canvas->transform());
  menus->smallMenuElements = {smallMenu};
  const PopupView popup = BuildPopupView(*canvasObject);

  engine::GameObject* user = engine::GameObject::Create("UserController", &root.transform());
  auto* energy = user->AddComponent<EnergyUIController>();
  energy->textObjects = {energyLabel};
  energy->SetEnergySource(std::make_shared<AccountEnergySource>());

  engine::GameObject* startup = engine::GameObject::Create("Startup", &root.transform());
  startup->AddComponent<PackageStartup>()->energyView = energy;

  PlaceNotificationUi(root, canvas->transform(), *smallMenu, popup);

  engine::GameObject* gate = engine::GameObject::Create("VersionGate", &root.transform());
  gate->AddComponent<GameVersionController>()->popupManager = popup.manager;

  engine::GameObject* probe = engine::GameObject::Create("Internet", &root.transform());
  BuildOfflinePanel(canvas->transform(), *probe->AddComponent<InternetController>());
  popup.holder->transform().SetAsLastSibling();  // the popup stays over the offline panel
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
