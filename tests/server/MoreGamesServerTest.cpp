// More games against the real stand-in server over HTTPS: the list and its generated icons,
// a game connected through the control API and the return from a tile's store page (the
// engine's focus loss and gain) that refreshes the marks and the points once, and the next
// starts' silent sign-ins, of which only the first announces the bonus. The account events
// are raised here as the sign-in controller raises them: after the reply updated the account.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Stores.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/EmailAuthManager.h"
#include "network/client/UserController.h"
#include "network/screens/GameItemController.h"
#include "network/screens/ImageDownloader.h"
#include "network/screens/MoreGamesBonusController.h"
#include "network/screens/MoreGamesBonusUIController.h"
#include "network/screens/MoreGamesUIController.h"
#include "network/screens/MoreGamesView.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace network;

namespace {

constexpr const char* kEmail = "connector@vorlakin.test";
constexpr const char* kPassword = "a long enough password";

class MoreGamesServerTest : public ::testing::Test {
 protected:
  MoreGamesServerTest() {
    NetworkConfig config = *QuosaGamesConstants::Settings();
    config.gameIconUrlTemplate = "{server}assets/images/gameicons/";
    QuosaGamesConstants::Configure(config);
    NewRun();
  }
  ~MoreGamesServerTest() override { EndRun(); }

  void EndRun() {
    manager_.reset();
    service_.reset();
    engine_.reset();
  }
  // A new start on the same stores with the package's more-games views.
  void NewRun() {
    EndRun();
    engine_.emplace();
    ASSERT_TRUE(engine::Stores::Open(dataDir_.Path()));
    service_ = std::make_unique<AuthenticationHTTPService>();
    manager_ = std::make_unique<EmailAuthManager>(service_.get());
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    downloader_ = engine::GameObject::Create("Downloader")->AddComponent<ImageDownloader>();
    popup_ = BuildPopupView(canvas->transform());
    view_ = BuildMoreGamesView(canvas->transform(), popup_.manager);
    auto* user = engine::GameObject::Create("UserController")->AddComponent<UserController>();
    user->pointsDisplay = [this](int total) { shownPoints_ = total; };
    user_ = user;
    refreshed_ = 0;
    counted_ = MoreGamesBonusController::OnGamesRefreshedSuccessfully().Connect([this] { ++refreshed_; });
  }
  bool StepUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return done();
  }
  // A few frames with the network polled, for replies that should not come.
  void Settle() {
    for (int i = 0; i < 30; ++i) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
  }
  bool IconsShown() {
    const auto& tiles = view_.list->Tiles();
    if (tiles.size() != 4) return false;
    for (const auto& t : tiles)
      if (!t || t->image->sprite().rfind("GameIcon:", 0) != 0) return false;
    return view_.list->featuredGameEntry->activeSelf();
  }
  // The silent sign-in of a start, then its account event.
  void SignInSilently() {
    std::optional<std::optional<wire::AuthenticationResponse>> got;
    manager_->SignInWithEmailSilently([&](const std::optional<wire::AuthenticationResponse>& r) { got = r; });
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(*got && (*got)->Succeeded);
    AccountManager::UpdateAccount((*got)->User, (*got)->GameUserData);
    view_.bonus->Initialize();
  }
  GameItemController* Tile(const std::vector<engine::Ref<GameItemController>>& tiles, const std::string& id) {
    for (const auto& t : tiles)
      if (t && t->itemData && t->itemData->GameId == id) return t.Get();
    return nullptr;
  }

  vktest::TempDir dataDir_;
  servertest::TestWorld world_;
  engine::PlatformRecorder platform_;
  std::optional<engine::TestEngine> engine_;
  std::unique_ptr<AuthenticationHTTPService> service_;
  std::unique_ptr<EmailAuthManager> manager_;
  ImageDownloader* downloader_ = nullptr;
  PopupView popup_;
  MoreGamesView view_;
  engine::Ref<UserController> user_;
  std::optional<int> shownPoints_;
  int refreshed_ = 0;
  engine::ScopedConnection counted_;
};

}  // namespace

TEST_F(MoreGamesServerTest, ConnectingAGameShowsItsMarkAndTheBonusPointsAndTheNextStartAnnouncesItOnce) {
  std::optional<wire::AuthenticationResponse> up;
  manager_->SignUpWithEmail(kEmail, kPassword, kPassword, [&](const wire::AuthenticationResponse& r) { up = r; });
  ASSERT_TRUE(StepUntil([&] { return up.has_value(); }));
  ASSERT_TRUE(up->Succeeded) << servertest::Code(up->ErrorMessage);
  AccountManager::SetAccount(up->User, "email", up->GameUserData);

  // The stand-in's five games, four of them tiles, each with its generated icon.
  ASSERT_TRUE(StepUntil([&] { return IconsShown(); }));
  EXPECT_EQ(MoreGamesUIController::AvailableGames().size(), 5u);
  EXPECT_EQ(view_.list->featuredItem->GameId, std::string("skyforge"));
  EXPECT_EQ(downloader_->textureMap.size(), 4u);  // the featured game has a tile too
  view_.bonus->Initialize();
  // The bonus panels list this game as well.
  ASSERT_TRUE(StepUntil([&] { return downloader_->textureMap.size() == 5; }));
  EXPECT_EQ(view_.menuPanel->remainingGamesToClaimText->text, "You can claim the bonus for 4 more games.");
  user_->updatePointsDisplays();
  ASSERT_TRUE(shownPoints_);
  const int before = *shownPoints_;

  ASSERT_EQ(world_.Control("connectGame", {{"email", kEmail}, {"gameId", "tilecrush"}})["status"], 200);
  GameItemController* tile = Tile(view_.list->Tiles(), "tilecrush");
  ASSERT_NE(tile, nullptr);
  tile->SendToStore();
  engine_->SetFocused(false);
  engine_->Step(1.0 / 60);
  engine_->SetFocused(true);
  ASSERT_TRUE(StepUntil([&] { return refreshed_ == 1; }));
  EXPECT_EQ(shownPoints_, before + 1000);
  EXPECT_TRUE(Tile(view_.menuPanel->gameItems, "tilecrush")->IsChecked());
  EXPECT_TRUE(Tile(view_.popInPanel->gameItems, "tilecrush")->IsChecked());
  EXPECT_FALSE(Tile(view_.menuPanel->gameItems, "skyforge")->IsChecked());
  EXPECT_EQ(view_.menuPanel->remainingGamesToClaimText->text, "You can claim the bonus for 3 more games.");
  EXPECT_EQ(AccountManager::GetAccount()->ConnectedGameIDs, std::vector<std::string>{"tilecrush"});
  std::vector<std::string> pages;
  for (const auto& call : platform_.Calls())
    if (call.kind == engine::PlatformCallKind::OpenStorePage) pages.push_back(call.argument);
  EXPECT_EQ(pages, std::vector<std::string>{"org.quosa.tilecrush"});

  // A second return within the minute asks nothing.
  tile->SendToStore();
  engine_->SetFocused(false);
  engine_->Step(1.0 / 60);
  engine_->SetFocused(true);
  Settle();
  EXPECT_EQ(refreshed_, 1);
  EXPECT_FALSE(popup_.manager->isShown());

  // The next start: the icons come from the store, the sign-in announces the bonus once.
  NewRun();
  EXPECT_EQ(downloader_->textureMap.size(), 5u);
  ASSERT_TRUE(StepUntil([&] { return IconsShown(); }));
  SignInSilently();
  ASSERT_TRUE(popup_.manager->isShown());
  EXPECT_EQ(popup_.manager->POPUP_TITLE->text, "+1000 Game Points Bonus!");
  EXPECT_TRUE(Tile(view_.menuPanel->gameItems, "tilecrush")->IsChecked());

  // The start after it does not.
  NewRun();
  ASSERT_TRUE(StepUntil([&] { return IconsShown(); }));
  SignInSilently();
  EXPECT_FALSE(popup_.manager->isShown());
  EXPECT_EQ(AccountManager::GetAccount()->GamePoints, before + 1000);
}
