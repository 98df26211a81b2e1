// The package's root in the level scenes: the first level load registers and starts it, every
// later load destroys its own copy unwoken and raises OnLevelCompletedOrFailed once, and one
// root lives on across the scene changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "app/AppPackage.h"
#include "engine/CommandLine.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Stores.h"
#include "engine/ui/Controls.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "game/scenes/LevelScene.h"
#include "game/screens/LobbyWindow.h"
#include "network/client/AccountManager.h"
#include "network/client/NotificationController.h"
#include "network/client/PushMessagingController.h"
#include "network/client/UserController.h"
#include "network/screens/AndroidStatusBarController.h"
#include "network/screens/EnergyUIController.h"
#include "network/screens/GameuUIController.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/ImageDownloader.h"
#include "network/screens/KeepAcrossScenes.h"
#include "network/screens/OpenAppOrUrl.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageRoot.h"
#include "network/screens/PackageStartup.h"
#include "network/screens/PopupManager.h"
#include "network/screens/SmallMenuUIController.h"
#include "network/screens/SurveysAndCashOut.h"
#include "network/screens/WithdrawUIController.h"
#include "network/ads/SurveyController.h"
#include "network/ads/SurveyProviderManager.h"
#include "network/screens/AuthController.h"
#include "network/screens/AuthPages.h"
#include "network/screens/MainMenuEntries.h"
#include "network/screens/MainMenuUIController.h"
#include "network/screens/MoreGamesBonusController.h"
#include "network/screens/MoreGamesView.h"
#include "engine/ui/AnimatedPanel.h"
#include "sdk/notifications/StandInLocalNotifications.h"
#include "sdk/push/StandInPushMessaging.h"
#include "sdk/surveys/StandInSurveySdk.h"
#include "engine/net/HttpClient.h"
#include "engine/Log.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"

using network::PackageInstanceKeeper;

namespace {

class PackageRootTest : public ::testing::Test {
 protected:
  PackageRootTest() {
    app::AddPackageOptions(commandLine_);
    EXPECT_TRUE(commandLine_.Parse({}).Ok());
    NewRun();
  }
  // Ends the run (if any) and starts the next on the same stores, the package installed.
  void NewRun() {
    engine_.reset();
    engine_.emplace();
    EXPECT_TRUE(engine::Stores::Open(dir_.Path()));
    game::RegisterLevelScenes();
    std::string error;
    EXPECT_TRUE(app::InstallPackage(*engine_, commandLine_, error)) << error;
  }
  ~PackageRootTest() override { engine_.reset(); }

  engine::Scene Load(const std::string& name) {
    auto op = engine_->scenes().LoadSceneAsync(name);
    engine_->Step();
    EXPECT_TRUE(op->succeeded()) << op->error();
    return op->scene();
  }
  void Unload(const engine::Scene& scene) {
    engine_->scenes().UnloadSceneAsync(scene);
    engine_->Step();
  }
  // Every object of a name in the open scenes, inactive ones too.
  static int CountNamed(const std::string& name) {
    int n = 0;
    engine::ForEachOpenScene([&](engine::SceneData& scene) {
      for (engine::GameObject* root : scene.roots)
        root->VisitPreOrder(true, [&](engine::GameObject& go) {
          if (go.name == name) ++n;
          return true;
        });
    });
    return n;
  }

  vktest::TempDir dir_;
  testsupport::ScopedNetworkSettings settings_{testsupport::TestNetworkConfig()};
  std::shared_ptr<sdk::StandInPushMessaging> push_ = std::make_shared<sdk::StandInPushMessaging>();
  sdk::ScopedPushMessaging scopedPush_{push_};
  std::shared_ptr<sdk::StandInLocalNotifications> notes_ = std::make_shared<sdk::StandInLocalNotifications>();
  sdk::ScopedLocalNotifications scopedNotes_{notes_};
  engine::CommandLine commandLine_{"vorlakin"};
  std::optional<engine::TestEngine> engine_;
};

}  // namespace

TEST_F(PackageRootTest, TheFirstLoadStartsTheRootAndEveryLaterLoadRaisesTheEventOnce) {
  int raised = 0;
  PackageInstanceKeeper::OnLevelCompletedOrFailed().Add([&] { ++raised; });
  EXPECT_EQ(PackageInstanceKeeper::instance(), nullptr);

  engine::Scene level = Load("Level01");
  EXPECT_EQ(raised, 0);
  engine::GameObject* root = PackageInstanceKeeper::instance();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->activeInHierarchy());
  EXPECT_EQ(root->scene(), engine_->scenes().PersistentData());
  EXPECT_EQ(root->transform().parent(), nullptr);
  engine_->StepFrames(2);
  EXPECT_EQ(push_->ChecksStarted(), 1);

  const std::vector<std::string> road = {"Level02", "Level01", "Level03", "Level02"};
  for (size_t i = 0; i < road.size(); ++i) {
    SCOPED_TRACE(road[i]);
    Unload(level);
    level = Load(road[i]);
    engine_->StepFrames(2);
    EXPECT_EQ(raised, static_cast<int>(i + 1));
    EXPECT_EQ(PackageInstanceKeeper::instance(), root);
    EXPECT_EQ(CountNamed(network::PackageRoot::kTemplateName), 1);
    EXPECT_EQ(CountNamed(network::PackageRoot::kKeeperName), 1);  // the new level's; the old one went with its scene
  }
  // The destroyed copies never woke: one push check, one come-back reminder scheduled once,
  // with nothing cancelled.
  EXPECT_EQ(push_->ChecksStarted(), 1);
  EXPECT_TRUE(notes_->CancelCalls().empty());
  ASSERT_EQ(notes_->Pending().size(), 1u);
  EXPECT_EQ(notes_->Pending()[0].title, "We miss you!");
}

TEST_F(PackageRootTest, TheRootHoldsItsComponentsInTheStartOrderAndItsCanvasOverTheGame) {
  Load("Level01");
  engine_->StepFrames(2);
  engine::GameObject* root = PackageInstanceKeeper::instance();
  ASSERT_NE(root, nullptr);
  std::vector<std::type_index> types;
  for (const auto& c : root->components())
    if (std::type_index(typeid(*c)) != std::type_index(typeid(engine::Transform))) types.emplace_back(typeid(*c));
  const std::vector<std::type_index> expected = {typeid(network::KeepAcrossScenes),
                                                 typeid(network::PushMessagingController),
                                                 typeid(network::NotificationController),
                                                 typeid(network::GameuUIController),
                                                 typeid(engine::AudioSource),
                                                 typeid(network::HapticAndSoundController),
                                                 typeid(network::OpenAppOrUrl),
                                                 typeid(network::AndroidStatusBarController),
                                                 typeid(network::ImageDownloader)};
  EXPECT_EQ(types, expected);
  std::vector<std::string> children;
  for (auto* child : root->transform().children()) children.push_back(child->gameObject().name);
  EXPECT_EQ(children, (std::vector<std::string>{"PackageCanvas", "Surveys", "UserController", "AuthController", "Startup", "Ads",
                                                "AAdsController", "Notifications", "VersionGate", "Internet"}));

  auto* canvas = root->GetComponentInChildren<engine::Canvas>(true);
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->isRootCanvas());
  EXPECT_EQ(canvas->sortingOrder, network::PackageRoot::kCanvasSortingOrder);
  EXPECT_EQ(canvas->referenceResolution.x, 1080);
  EXPECT_EQ(canvas->referenceResolution.y, 1920);
  const auto roots = engine::Canvas::RootCanvases();
  ASSERT_GE(roots.size(), 2u);
  // Drawn over the game's: only the web view's own band may come after it.
  auto at = std::find(roots.begin(), roots.end(), canvas);
  ASSERT_NE(at, roots.end());
  for (auto it = at + 1; it != roots.end(); ++it) EXPECT_EQ((*it)->gameObject()->name, "WebViewObject");
  // The energy label, the small menu and the survey offer button under the pages: the main
  // menu's pages, the more-games views, the cash-out page, the offer wall, the sign-in pages, the web-ad panel, the
  // notification page, its cards, the how-to panel and the offline panel below the popup,
  // which starts hidden.
  std::vector<std::string> drawn;
  for (auto* child : canvas->transform().children()) drawn.push_back(child->gameObject().name);
  EXPECT_EQ(drawn, (std::vector<std::string>{"EnergyText", "PointsText", "SmallMenu", "SurveyOfferButton", "MainMenu",
                                             "ShareController", "SolidLoader", "MoreGames", "WithdrawPage",
                                             "OfferWall", "AccountPages", "AuthPages", "AadsDoublePointsPanel",
                                             "NotificationsPage", "ImportantNotifications", "HowToPopup",
                                             "CheckInternetPanel", "PopupManager"}));
  auto* popup = root->GetComponentInChildren<network::PopupManager>(true);
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->isShown());
  // A guest on a fresh device has full energy.
  auto* energy = root->GetComponentInChildren<network::EnergyUIController>(true);
  ASSERT_NE(energy, nullptr);
  ASSERT_EQ(energy->textObjects.size(), 1u);
  EXPECT_EQ(energy->textObjects[0]->text, "20/20");
}

TEST_F(PackageRootTest, TheUserControllersMessagesTotalAndEnergyReachTheRootsPopupLabelAndEnergyView) {
  Load("Level01");
  engine_->StepFrames(2);
  auto* root = PackageInstanceKeeper::instance();
  auto* user = root->GetComponentInChildren<network::UserController>(true);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->gameObject()->name, "UserController");
  auto* popup = root->GetComponentInChildren<network::PopupManager>(true);
  auto* energy = root->GetComponentInChildren<network::EnergyUIController>(true);
  engine::Text* points = nullptr;
  for (auto* t : root->GetComponentsInChildren<engine::Text>(true))
    if (t->gameObject()->name == "PointsText") points = t;
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(network::AccountManager::UpdateLocalPoints(14'800, false), network::PointsUpdateStatus::COMPLETED);
  user->registerPoints(150, "AppLovin", *wire::Decimal::Parse("1.5"), false);
  EXPECT_EQ(points->text, "14950");
  EXPECT_EQ(energy->textObjects[0]->text, "19/20");
  EXPECT_FALSE(popup->isShown());
  user->registerPoints(50, "AppLovin", *wire::Decimal::Parse("1.5"), false);  // the guest cap
  EXPECT_EQ(points->text, "15000");
  ASSERT_TRUE(popup->isShown());
  EXPECT_EQ(popup->shownType(), network::PopupType::Info);
  EXPECT_EQ(popup->POPUP_TITLE->text, "Maximum points reached");
  EXPECT_TRUE(popup->ICON_HAPPY->activeSelf());
}

TEST_F(PackageRootTest, TheDebugPopupShowsEachTypeOnceTheRootIsAlive) {
  EXPECT_FALSE(app::ShowDebugPopup(network::PopupType::Info));  // no root yet
  Load("Level01");
  engine_->StepFrames(2);
  auto* popup = PackageInstanceKeeper::instance()->GetComponentInChildren<network::PopupManager>(true);
  for (auto type : {network::PopupType::Rating, network::PopupType::Info, network::PopupType::Question}) {
    ASSERT_TRUE(app::ShowDebugPopup(type));
    EXPECT_TRUE(popup->isShown());
    EXPECT_EQ(popup->shownType(), type);
  }
  EXPECT_EQ(app::DebugPopupType("info"), network::PopupType::Info);
  EXPECT_EQ(app::DebugPopupType("rating"), network::PopupType::Rating);
  EXPECT_EQ(app::DebugPopupType("question"), network::PopupType::Question);
  EXPECT_EQ(app::DebugPopupType("Info"), std::nullopt);
}

TEST_F(PackageRootTest, TheSmallMenuShowsInTheLobbyHidesWhileALevelIsPlayedAndReturnsAtTheNextLoad) {
  struct Case {
    const char* name;
    bool signedIn;
    bool notification, menu, getStarted;
  };
  const Case cases[] = {{"guest", false, false, false, true}, {"signed in", true, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.signedIn) {
      wire::User user;
      user.Email = "ada@example.com";
      user.currentLoginProvider = "email";
      ASSERT_TRUE(network::AccountManager::saveLocalAccountData(user));
    }
    std::vector<bool> heard;
    engine::Scene level = Load("Level01");
    engine_->StepFrames(2);
    network::GameuUIController::OnMenuEnabled().Add([&](bool shown) { heard.push_back(shown); });
    auto* menu = PackageInstanceKeeper::instance()->GetComponentInChildren<network::SmallMenuUIController>(true);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->gameObject()->activeInHierarchy());
    EXPECT_EQ(menu->notificationButton->activeSelf(), c.notification);
    EXPECT_EQ(menu->MenuButton->activeSelf(), c.menu);
    EXPECT_EQ(menu->GetStartedButton->activeSelf(), c.getStarted);

    auto* lobby = engine::FindFirstComponent<game::LobbyWindow>();
    ASSERT_NE(lobby, nullptr);
    lobby->_buttonStartGame->Press();
    engine_->StepFrames(2);
    EXPECT_FALSE(menu->gameObject()->activeInHierarchy());

    Unload(level);
    level = Load("Level02");
    engine_->StepFrames(2);
    EXPECT_TRUE(menu->gameObject()->activeInHierarchy());
    EXPECT_EQ(menu->GetStartedButton->activeSelf(), c.getStarted);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    Unload(level);
    NewRun();  // the next case on the same stores
  }
}

TEST_F(PackageRootTest, TheCashOutPageAndTheOfferWallOpenFromTheRoot) {
  auto surveySdk = std::make_shared<sdk::StandInSurveySdk>(sdk::StandInSurveySdk::DefaultSurveys());
  sdk::ScopedSurveySdk scopedSurveys(surveySdk);
  Load("Level01");
  engine_->StepFrames(2);
  engine::GameObject* root = PackageInstanceKeeper::instance();
  ASSERT_NE(root, nullptr);
  auto* popup = root->GetComponentInChildren<network::PopupManager>(true);
  ASSERT_NE(popup, nullptr);
  // A guest is told to sign in; the page stays closed.
  ASSERT_TRUE(network::OpenCashOutPage(*root));
  EXPECT_TRUE(popup->isShown());
  EXPECT_EQ(popup->POPUP_TITLE->text, "Not allowed");
  EXPECT_FALSE(network::FindCashOutPage(*root)->IsOpen());
  // The start-up's settings start the surveys; these test settings carry no survey key, so the
  // SDK refuses to start, nothing is offered and the wall stays closed.
  network::SurveyController* surveys = network::FindSurveyController(*root);
  ASSERT_NE(surveys, nullptr);
  EXPECT_EQ(surveys->popupManager.Get(), popup);
  ASSERT_TRUE(engine_->StepUntil([&] {
    engine::HttpClient::Instance().Poll(std::chrono::milliseconds(2));
    return surveys->hasInitializedSurveys;
  }));
  engine_->StepFrames(5);
  EXPECT_EQ(surveySdk->StartCalls(), 1);
  EXPECT_FALSE(surveySdk->IsStarted());
  EXPECT_TRUE(engine_->log().Contains(engine::LogLevel::Error, "surveyApiKey"));
  EXPECT_TRUE(network::OpenOfferWall(*root));
  EXPECT_FALSE(surveySdk->IsOfferWallShown());
  EXPECT_FALSE(surveys->areDisplaysEnabled);
}

namespace {
engine::GameObject* NamedUnder(engine::GameObject& from, const std::string& name) {
  engine::GameObject* found = nullptr;
  from.VisitPreOrder(true, [&](engine::GameObject& go) {
    if (!found && go.name == name) found = &go;
    return !found;
  });
  return found;
}
void Press(engine::GameObject* go) {
  ASSERT_NE(go, nullptr);
  ASSERT_TRUE(go->activeInHierarchy()) << go->name;
  go->GetComponent<engine::Button>()->Press();
}
}  // namespace

TEST_F(PackageRootTest, APointsRegistrationShowsItsLoaderUntilItIsAnswered) {
  Load("Level01");
  engine::GameObject* root = PackageInstanceKeeper::instance();
  ASSERT_NE(root, nullptr);
  engine_->StepFrames(2);
  auto* points = root->GetComponentInChildren<network::UserController>(true);
  engine::GameObject* loader = NamedUnder(*root, network::auth_pages::kPointsLoader);
  ASSERT_TRUE(points && loader);
  EXPECT_FALSE(loader->activeSelf());

  // A guest's registration is answered on the device: its loader is gone when the call returns.
  bool guestDone = false;
  points->registerPoints(10, "", wire::Decimal(), false, [&](bool registered, bool) { guestDone = registered; });
  EXPECT_TRUE(guestDone);
  EXPECT_FALSE(loader->activeSelf());

  // A signed-in account's goes to the server (here nobody answers on the configured address):
  // the loader stays up until the reply settles it.
  wire::User user;
  user.Email = "sam@example.com";
  network::AccountManager::SetAccount(user, "email", std::nullopt);
  bool answered = false;
  points->registerPoints(10, "", wire::Decimal(), false, [&](bool, bool) { answered = true; });
  EXPECT_FALSE(answered);
  EXPECT_TRUE(loader->activeSelf());
  ASSERT_TRUE(engine_->StepUntil([&] {
    engine::HttpClient::Instance().Poll(std::chrono::milliseconds(2));
    return answered;
  }));
  EXPECT_FALSE(loader->activeSelf());
}

TEST_F(PackageRootTest, TheMainMenusEntriesOpenTheMoreGamesListTheCashOutPageTheOfferWallAndTheSignInPages) {
  auto surveySdk = std::make_shared<sdk::StandInSurveySdk>(sdk::StandInSurveySdk::DefaultSurveys());
  sdk::ScopedSurveySdk scopedSurveys(surveySdk);
  Load("Level01");
  engine::GameObject* root = PackageInstanceKeeper::instance();
  ASSERT_NE(root, nullptr);
  network::SurveyController* surveys = network::FindSurveyController(*root);
  ASSERT_NE(surveys, nullptr);
  surveys->makeProviderManager = [surveySdk] {
    return std::make_unique<network::SurveyProviderManager>(surveySdk, "5b1f0c9e-3a7d-4e62-9b8a-2d4c6e8f0a13");
  };
  engine_->StepFrames(2);
  auto* popup = root->GetComponentInChildren<network::PopupManager>(true);
  auto* auth = root->GetComponentInChildren<network::AuthController>(true);
  auto* page = root->GetComponentInChildren<network::MainMenuUIController>(true);
  ASSERT_TRUE(popup && auth && page);
  page->GetComponent<engine::AnimatedPanel>()->ShowImmediate();

  // The sign-in pages have no button of their own any more: the menu is the way in.
  EXPECT_EQ(CountNamed("AccountButton"), 0);
  // The entries' row follows the invite row.
  std::vector<std::string> rows;
  for (auto* child : page->rootScrollVerticalLayout->gameObject()->transform().children()) rows.push_back(child->gameObject().name);
  auto invite = std::find(rows.begin(), rows.end(), "InviteRow");
  ASSERT_NE(invite, rows.end());
  ASSERT_NE(invite + 1, rows.end());
  EXPECT_EQ(*(invite + 1), network::main_menu::kEntriesRow);
  engine::GameObject* moreGames = NamedUnder(*root, network::main_menu::kMoreGames);
  engine::GameObject* bonusEntry = NamedUnder(*root, network::main_menu::kMoreGamesBonus);
  engine::GameObject* cashOut = NamedUnder(*root, network::main_menu::kCashOut);
  engine::GameObject* surveyEntry = NamedUnder(*root, network::main_menu::kSurveys);
  engine::GameObject* account = NamedUnder(*root, network::main_menu::kAccount);
  ASSERT_TRUE(moreGames && bonusEntry && cashOut && surveyEntry && account);

  // A guest: the sign-in entry opens the account page; the account entry is the signed-in
  // profile's.
  EXPECT_FALSE(account->activeInHierarchy());
  Press(NamedUnder(*root, network::main_menu::kSignIn));
  EXPECT_TRUE(auth->menuPage->activeSelf());
  auth->ShowPage(nullptr);

  // The plain more-games entry (the bonus set-up's MoreGamesMenuItem) opens the list.
  auto* bonus = root->GetComponentInChildren<network::MoreGamesBonusController>(true);
  ASSERT_NE(bonus, nullptr);
  EXPECT_EQ(bonus->MoreGamesMenuItem.Get(), moreGames);
  EXPECT_FALSE(bonusEntry->activeSelf());
  EXPECT_FALSE(network::MoreGamesView::IsOpen());
  Press(moreGames);
  EXPECT_TRUE(network::MoreGamesView::IsOpen());
  network::MoreGamesView::Close();

  // Cash-out: a guest is told to sign in and the page stays closed.
  Press(cashOut);
  EXPECT_TRUE(popup->isShown());
  EXPECT_EQ(popup->POPUP_TITLE->text, "Not allowed");
  EXPECT_FALSE(network::FindCashOutPage(*root)->IsOpen());

  // The survey entry is one of the offer displays: shown only while a survey may be taken.
  EXPECT_EQ(surveyEntry->activeSelf(), surveys->areDisplaysEnabled);
  ASSERT_TRUE(engine_->StepUntil([&] {
    engine::HttpClient::Instance().Poll(std::chrono::milliseconds(2));
    return surveys->areDisplaysEnabled;
  }));
  EXPECT_TRUE(surveyEntry->activeSelf());
  EXPECT_FALSE(surveySdk->IsOfferWallShown());
  Press(surveyEntry);
  EXPECT_TRUE(surveySdk->IsOfferWallShown());
  surveys->SetUserNotAllowed();
  EXPECT_FALSE(surveyEntry->activeSelf());

  // Signed in: the profile shows the account entry, which opens the account page; the cash-out
  // entry opens the page, and without a sign-in in this run tells the service is unavailable.
  wire::User user;
  user.Email = "sam@example.com";
  network::AccountManager::SetAccount(user, "email", std::nullopt);
  page->Refresh();
  EXPECT_TRUE(account->activeInHierarchy());
  Press(account);
  EXPECT_TRUE(auth->menuPage->activeSelf());
  auth->ShowPage(nullptr);
  Press(cashOut);
  EXPECT_TRUE(network::FindCashOutPage(*root)->IsOpen());
  EXPECT_EQ(popup->POPUP_TITLE->text, "Not allowed");  // no new message
  network::AccountManager::ClearActiveSignIn();
  Press(cashOut);
  EXPECT_TRUE(popup->isShown());
  EXPECT_EQ(popup->POPUP_TITLE->text, "Not available");

  // While the connect bonus is offered the set-up hides the plain entry: the bonus entry takes
  // its place and opens the same list; sign-out brings the plain one back.
  moreGames->SetActive(false);
  engine_->Step();
  EXPECT_TRUE(bonusEntry->activeSelf());
  Press(bonusEntry);
  EXPECT_TRUE(network::MoreGamesView::IsOpen());
  network::MoreGamesView::Close();
  bonus->UnInit();
  engine_->Step();
  EXPECT_TRUE(moreGames->activeSelf());
  EXPECT_FALSE(bonusEntry->activeSelf());
}

// The survey offer button stays on screen over the game's screens: it keeps off the package's
// labels and small menu, the game's coin counters and the titles and labels of the lobby, the
// play screen and both result screens (a label's inked part estimated from its text, with a
// margin for the real font's wider bold faces).
TEST_F(PackageRootTest, TheSurveyOfferButtonKeepsOffTheLabelsAndTitlesOfEveryScreen) {
  Load("Level01");
  engine_->StepFrames(2);
  engine::GameObject* button = engine::UiTree::Find("PackageCanvas/SurveyOfferButton");
  ASSERT_NE(button, nullptr);
  const engine::Rect at = engine::RectTransform::Require(*button).ScreenRect();
  ASSERT_GT(at.width, 0);
  auto inked = [](engine::GameObject& go) {
    engine::Rect r = engine::RectTransform::Require(go).ScreenRect();
    if (auto* text = go.GetComponent<engine::Text>()) {
      const float scale = r.width / engine::RectTransform::Require(go).size().x;
      const float width = std::min(r.width, text->PreferredSize().x * 1.15f * scale);
      r = {r.center().x - width / 2, r.y, width, r.height};
    }
    return r;
  };
  for (const char* path : {"PackageCanvas/EnergyText", "PackageCanvas/PointsText", "PackageCanvas/SmallMenu",
                           "Lobby/LevelText", "Lobby/Coins", "GameLoop/LevelText", "GameLoop/ProgressBar",
                           "GameLoop/Coins", "Fail/Title", "Fail/LevelText", "Fail/ProgressBar", "Fail/CoinsReward",
                           "Complete/Logo", "Complete/LevelText"}) {
    engine::GameObject* go = engine::UiTree::Find(path);
    ASSERT_NE(go, nullptr) << path;
    go->transform().SetLocalScale({1, 1, 1});  // the victory logo grows in from nothing
    const engine::Rect other = inked(*go);
    EXPECT_FALSE(at.Overlaps(other)) << path << ": " << other.x << "," << other.y << " " << other.width << "x"
                                     << other.height << " against " << at.x << "," << at.y << " " << at.width << "x"
                                     << at.height;
  }
}
