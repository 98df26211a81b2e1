#include "network/screens/PackageRoot.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/ads/AAdsController.h"
#include "network/ads/AAdsPanelView.h"
#include "network/ads/AdsController.h"
#include "network/client/NotificationController.h"
#include "network/client/PushMessagingController.h"
#include "network/client/UserController.h"
#include "network/screens/AccountEnergySource.h"
#include "network/screens/AccountPages.h"
#include "network/screens/AndroidStatusBarController.h"
#include "network/screens/AuthController.h"
#include "network/screens/AuthPages.h"
#include "network/screens/EnergyUIController.h"
#include "network/screens/GameVersionController.h"
#include "network/screens/GameuUIController.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/ImageDownloader.h"
#include "network/screens/InternetController.h"
#include "network/screens/KeepAcrossScenes.h"
#include "network/screens/MainMenuEntries.h"
#include "network/screens/MainMenuUIController.h"
#include "network/screens/MainMenuView.h"
#include "network/screens/MoreGamesBonusController.h"
#include "network/screens/MoreGamesView.h"
#include "network/screens/NotificationView.h"
#include "network/screens/OfflinePanelView.h"
#include "network/screens/OpenAppOrUrl.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageStartup.h"
#include "network/screens/PackageUiParts.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "network/screens/ShareController.h"
#include "network/screens/SmallMenuUIController.h"
#include "network/screens/SurveysAndCashOut.h"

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

// The points total, under the energy label.
engine::Text* PointsLabel(engine::Transform* canvas) {
  engine::GameObject* go = engine::Ui::CreateElement("PointsText", canvas);
  auto& rect = engine::RectTransform::Require(*go);
  rect.SetAnchors({0, 1}, {0, 1});
  rect.SetSizeDelta({260, 60});
  rect.SetAnchoredPosition({160, -130});
  auto* text = go->AddComponent<engine::Text>();
  text->fontSize = 36;
  text->color = engine::Color{1, 0.9f, 0.4f, 0.95f};
  text->alignment = engine::TextAnchor::MiddleLeft;
  text->fontStyle = engine::FontStyle::Bold;
  text->raycastTarget = false;
  return text;
}

IconStyle IconNamed(const std::string& name) {
  if (name == "HAPPY") return IconStyle::HAPPY;
  if (name == "CONFUSED") return IconStyle::CONFUSED;
  if (name == "SAD") return IconStyle::SAD;
  return IconStyle::NONE;
}

// The click feedback's sound: short and high, so it reads as a tap over the game's effects.
std::shared_ptr<const engine::AudioClip> ClickClip() {
  return engine::AudioClip::Chirp("PackageClick", 1800, 900, 0.05f, 0.35f);
}
}  // namespace

void PackageRoot::RegisterTemplate() {
  if (engine::Templates::Has(kTemplateName)) return;
  engine::Templates::Register<KeepAcrossScenes, PushMessagingController, NotificationController, GameuUIController,
                              engine::AudioSource, HapticAndSoundController, OpenAppOrUrl, AndroidStatusBarController,
                              ImageDownloader>(
      kTemplateName, &PackageRoot::Build);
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
//  6. OpenAppOrUrl, for the menu's link buttons (it hears focus and pause notices),
//     AndroidStatusBarController, which has nothing to do here, and ImageDownloader: the stored
//     icons load as it wakes, before the more-games list asks for any on its first frame.
//  7. The canvas, drawn over the game's: the energy label, the points label, the small menu
//     (its buttons set by SmallMenuUIController as it is enabled) and the survey offer button,
//     under every page; the main menu (the menu
//     button opens it: the profile page with the switches and links, then the share panel and
//     the full-screen loader); the more-games page, its bonus panel and the bonus pop-in; the
//     cash-out page and the survey SDK's offer wall (the main menu's
//     entries open the more-games page, the cash-out page and the offer wall); the sign-in
//     pages (the main menu's sign-in entry, and for a signed-in user its account entry, open
//     their account page), drawn over the account pages (the account, deletion and
//     verification pages, which the profile's account row opens) so that their request loader
//     covers them; then the popup (PopupManager with the rating prompt), last so that it covers
//     everything of the package.
//     The survey controller sits on "Surveys", a child after the canvas: it waits for the
//     server settings' ready event, which the start-up's first fetch raises.
//  8. "UserController": the EnergyUIController over the account store's energy, then the
//     UserController, its messages on the popup, its total on the points label and its
//     energy refreshes on the energy view (its request loader is filled by the sign-in pages).
//  9. "AuthController": the sign-in pages' controller. On its first frame it starts the sign-in
//     SDKs, then either signs the saved account in again or fetches the server configuration as
//     a guest: the run's one start event, which the UserController hears.
// 10. "Startup": PackageStartup, which refreshes the energy view on its first frame and at the
//     run's start event.
// 11. "Ads": AdsController (with the UserController it registers points through): the consent
//     and ads switches are set as it wakes, and the mediation layer starts when the server
//     settings are ready, after the configuration reply.
// 12. "AAdsController": the web-ad panel's controller (its panel on the canvas, below the
//     popup); it opens only when the ads controller asks after a rewarded view.
// 13. "Notifications": NotificationUIController, which lists the stored notifications and shows
//     the cards at every store update, and SpecialPopupController, the first-run prompts after
//     the cards. Their page, cards and how-to panel sit on the canvas under the popup.
// 14. "VersionGate": GameVersionController, which hears the early settings event (before the
//     notifications of the same reply) and holds its popup over everything but maintenance.
// 15. "Internet": InternetController, the connectivity probe from the root's first frame, its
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
  auto* switches = root.AddComponent<HapticAndSoundController>();
  switches->soundSource = click;
  auto* links = root.AddComponent<OpenAppOrUrl>();
  root.AddComponent<AndroidStatusBarController>();
  root.AddComponent<ImageDownloader>();

  engine::GameObject* canvasObject = engine::Ui::CreateElement(kCanvasName, &root.transform());
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kCanvasSortingOrder;
  engine::Text* energyLabel = EnergyLabel(&canvas->transform());
  engine::Ref<engine::Text> pointsLabel = PointsLabel(&canvas->transform());
  engine::GameObject* smallMenu = BuildSmallMenu(canvas->transform());
  menus->smallMenuElements = {smallMenu};
  MainMenuView mainMenu = BuildMainMenu(canvas->transform(), *switches, *links);
  menus->solidLoader = mainMenu.loader;
  if (auto* small = smallMenu->GetComponent<SmallMenuUIController>())
    if (engine::GameObject* menuButton = small->MenuButton.Get()) {
      engine::Ref<engine::AnimatedPanel> page(mainMenu.pagePanel);
      menuButton->GetComponent<engine::Button>()->onClick.AddListener([page] {
        if (engine::AnimatedPanel* p = page.Get()) p->Show();
      });
    }
  // The development build's stand-in for a level change.
  engine::GameObject* next = engine::Ui::CreateElement("NextLevelDebugButton", &mainMenu.debugRow->transform());
  engine::Button* nextButton = ui::AddButton(next, "NEXT LEVEL (DEBUG)", ui::kGrey, 34);
  nextButton->onClick.AddPersistentCall(menus, &GameuUIController::GoNextLevelDebug);
  nextButton->onClick.AddPersistentCall(mainMenu.pagePanel, &engine::AnimatedPanel::Hide);
  MoreGamesView moreGames = BuildMoreGamesView(canvas->transform(), nullptr);
  SurveysAndCashOut surveysAndCashOut = BuildSurveysAndCashOut(root, canvas->transform());
  AddMainMenuEntries(root, *mainMenu.controller, *switches, moreGames.bonus, surveysAndCashOut.surveys);
  // The survey offer button sits with the small menu, under every page.
  surveysAndCashOut.offerButton->transform().SetSiblingIndex(mainMenu.page->transform().GetSiblingIndex());
  engine::GameObject* accountPages = engine::Ui::CreateStretched(account_pages::kHolder, &canvas->transform());
  engine::GameObject* authPages = engine::Ui::CreateStretched("AuthPages", &canvas->transform());
  AAdsPanelParts adsPanel = BuildAAdsPanelView(*canvasObject);
  const PopupView popupView = BuildPopupView(*canvasObject);
  engine::Ref<PopupManager> popup = popupView.manager;
  moreGames.bonus->popupManager = popup;
  mainMenu.share->popupManager = popup;

  engine::GameObject* user = engine::GameObject::Create("UserController", &root.transform());
  auto* energy = user->AddComponent<EnergyUIController>();
  energy->textObjects = {energyLabel};
  energy->SetEnergySource(std::make_shared<AccountEnergySource>());
  auto* points = user->AddComponent<UserController>();
  points->showInfo = [popup](const UserController::InfoMessage& m) {
    if (popup) popup->ShowPopup(PopupType::Info, m.title, m.body, {}, {}, {}, {}, {}, IconNamed(m.icon));
  };
  points->pointsDisplay = [pointsLabel](int total) {
    if (pointsLabel) pointsLabel->text = std::to_string(total);
    AuthController::PointsDisplayed();  // the first display ends the full-screen loader
  };
  points->accountSignedOut = [] { AuthController::OnAccountSignedOut().Raise(); };
  engine::Ref<EnergyUIController> energyView = energy;
  points->energyView = [energyView] {
    if (energyView) energyView->UpdateUserEnergy();
  };

  engine::GameObject* auth = engine::GameObject::Create("AuthController", &root.transform());
  auto* authController = auth->AddComponent<AuthController>();
  authController->popupManager = popup;
  const AuthPages signInPages = BuildAuthPages(authPages->transform(), *authController);
  // A registration or a profile action shows its loader until its reply (a guest's registration
  // is answered on the device, in the same frame).
  engine::Ref<engine::AnimatedPanel> pointsLoader(signInPages.pointsLoader);
  points->requestLoader = [pointsLoader](bool shown) {
    if (engine::AnimatedPanel* loader = pointsLoader.Get()) shown ? loader->ShowImmediate() : loader->HideImmediate();
  };
  // The account pages, under the sign-in pages' loaders; the profile's account row opens them.
  const AccountPagesView account = BuildAccountPages(accountPages->transform(), *authController, *points);
  if (engine::GameObject* profile = mainMenu.controller->signedUpProfile.Get())
    AddAccountSettingsRow(profile->transform(), account, switches);
  // The main menu's sign-in entry opens the account page of the sign-in pages.
  engine::Ref<AuthController> signIn(authController);
  mainMenu.controller->openSignInPage = [signIn] {
    if (AuthController* controller = signIn.Get()) controller->sendToMenu();
  };

  engine::GameObject* startup = engine::GameObject::Create("Startup", &root.transform());
  startup->AddComponent<PackageStartup>()->energyView = energy;

  engine::GameObject* adsObject = engine::GameObject::Create("Ads", &root.transform());
  auto* ads = adsObject->AddComponent<AdsController>();
  ads->userController = points;
  ads->popupManager = popup;
  ads->aadsController = AddAAdsController(root, adsPanel);
  PlaceNotificationUi(root, canvas->transform(), *smallMenu, popupView);

  engine::GameObject* gate = engine::GameObject::Create("VersionGate", &root.transform());
  gate->AddComponent<GameVersionController>()->popupManager = popup;

  engine::GameObject* probe = engine::GameObject::Create("Internet", &root.transform());
  BuildOfflinePanel(canvas->transform(), *probe->AddComponent<InternetController>());
  popupView.holder->transform().SetAsLastSibling();  // the popup stays over the offline panel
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
