#include "app/AppPackage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/AppAds.h"
#include "autoplay/AccountAutoplay.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Stores.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiTree.h"
#include "game/scenes/LevelSceneHooks.h"
#include "network/ads/AAdsController.h"
#include "network/ads/SurveyController.h"
#include "network/client/AccountManager.h"
#include "network/client/GameSettings.h"
#include "network/client/PointsOutbox.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/UserController.h"
#include "network/screens/AccountPages.h"
#include "network/screens/AuthController.h"
#include "network/screens/MainMenuEntries.h"
#include "network/screens/MoreGamesView.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageRoot.h"
#include "network/screens/PopupManager.h"
#include "network/screens/ResetPassController.h"
#include "network/screens/ShareController.h"
#include "network/screens/SurveysAndCashOut.h"
#include "network/screens/WithdrawUIController.h"
#include "sdk/notifications/StandInLocalNotifications.h"
#include "sdk/signin/AccountChooserPanel.h"
#include "sdk/signin/StandInFacebookLogin.h"
#include "sdk/signin/StandInGoogleSignIn.h"
#include "sdk/surveys/OfferWallPanel.h"
#include "sdk/surveys/StandInSurveySdk.h"

namespace app {

void AddPackageOptions(engine::CommandLine& cl) {
  cl.AddString("debug-view", "VIEW",
               "open a package view over the lobby once its parts are ready, for screenshots: a test popup "
               "(popup-rating, popup-info, popup-question); the sign-in pages (sign-in, sign-up); the survey offer wall "
               "once the surveys start (offerwall); the cash-out page as the saved account (cashout) or over sample "
               "replies without the sign-in checks (cashout-sample); the saved account's pages (account, "
               "delete-account, reset-password with its e-mail typed in and the link asked for, verify-email); the main "
               "menu's profile page, its share panel, the share sheet, or the more-games list through the menu's entry "
               "(profile, share, sheet, more-games); the web-ad panel once the server settings are in (webad)");
  cl.AddFlag("autoplay-survey",
             "with --autoplay: once a survey is offered, open the offer wall from its button and take the first survey");
}

std::optional<network::PopupType> DebugPopupType(const std::string& name) {
  if (name == "rating") return network::PopupType::Rating;
  if (name == "info") return network::PopupType::Info;
  if (name == "question") return network::PopupType::Question;
  return std::nullopt;
}

void InstallDeviceServices() {
  const auto& dir = engine::Stores::DataDir();
  if (dir.empty()) return;
  sdk::LocalNotifications::SetCurrent(
      std::make_shared<sdk::StandInLocalNotifications>(dir / sdk::LocalNotifications::kFileName));
  // The sign-in stand-ins sign their tokens with the key the deployment shares with the server.
  const std::string key = network::QuosaGamesConstants::SIGN_IN_TOKEN_KEY();
  sdk::GoogleSignIn::SetCurrent(std::make_shared<sdk::StandInGoogleSignIn>(key));
  sdk::FacebookLogin::SetCurrent(std::make_shared<sdk::StandInFacebookLogin>(key));
}

bool ShowDebugPage(const std::string& page) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return false;
  auto* auth = root->GetComponentInChildren<network::AuthController>(true);
  if (!auth || !auth->isActiveAndEnabled() || !auth->startupDone()) return false;
  auth->ShowPage(page == "sign-up" ? auth->signUpPage.Get() : auth->accountLoginPage.Get());
  return true;
}

bool ShowAccountDebugPage(const std::string& page) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return false;
  auto* auth = root->GetComponentInChildren<network::AuthController>(true);
  // The pages read the account the start's sign-in refreshed, and ask with its session.
  if (!auth || !auth->isActiveAndEnabled() || !auth->startupDone() || auth->isSilentLogin()) return false;
  const auto account = network::AccountManager::GetAccount();
  if (page == "reset-password") {
    auth->ShowPage(auth->forgotPasswordPage.Get());
    if (engine::InputField* field = auth->forgot_pass_email.Get(); field && account) {
      field->SetText(account->Email.value_or(""));
      // The link is asked for, so the page shows its resend countdown.
      if (auto* send = auth->forgotPasswordPage->GetComponent<network::ResetPassController>())
        send->requestResetPassword();
    }
    return true;
  }
  if (!account) {
    engine::Log::Warning("--debug-view " + page + ": no saved account, so no account page opens");
    return true;
  }
  // The account pages are siblings under one holder.
  engine::Transform* holder = auth->accountPage.Get() ? auth->accountPage->transform().parent() : nullptr;
  auto named = [holder](const char* name) -> engine::GameObject* {
    if (!holder) return nullptr;
    for (engine::Transform* child : holder->children())
      if (child->gameObject().name == name) return &child->gameObject();
    return nullptr;
  };
  if (engine::GameObject* go = auth->accountPage.Get(); go && page != "verify-email") go->SetActive(true);
  if (page == "delete-account")
    if (engine::GameObject* go = named(network::account_pages::kDeletePage)) go->SetActive(true);
  if (page == "verify-email")
    if (engine::GameObject* go = named(network::account_pages::kVerifyPage))
      if (auto* panel = go->GetComponent<engine::AnimatedPanel>()) panel->Show();
  return true;
}

bool ShowDebugPopup(network::PopupType type) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return false;
  auto* popup = root->GetComponentInChildren<network::PopupManager>(true);
  if (!popup || !popup->isActiveAndEnabled()) return false;
  switch (type) {
    case network::PopupType::Rating:
      popup->ShowPopup(type, "Enjoying Vorlakin?", "", {}, {}, {}, {}, {}, network::IconStyle::HAPPY);
      break;
    case network::PopupType::Info:
      popup->ShowPopup(type, "Test popup", "An information popup of the earning network, shown for a screenshot.",
                       {}, {}, {}, {}, {}, network::IconStyle::CONFUSED);
      break;
    case network::PopupType::Question:
      popup->ShowPopup(type, "Test question", "A question popup of the earning network: OK or NO?", {}, {}, {}, {},
                       {}, network::IconStyle::SAD);
      break;
  }
  return true;
}

namespace {
wire::WithdrawData SampleRow(const char* type, const char* currency, const char* payout, bool ok, const char* date) {
  wire::WithdrawData d;
  d.WithdrawType = type;
  d.Type = currency;
  d.Payout = *wire::Decimal::Parse(payout);
  d.isSucceded = ok;
  d.Date = date;
  d.TransactionID = "0x5f2c";
  return d;
}

// Sample replies for a screenshot of the page: a pending PayPal cash-out and three past ones.
void UseSampleReplies(network::WithdrawUIController& page) {
  page.calls.getPending = [](auto cb) {
    wire::PendingWithdrawResponse r;
    r.Succeeded = true;
    wire::WithdrawPendingDTO p;
    p.WithdrawType = "PayPal";
    p.TotalCredits = 25000;
    p.Date = "12/27/2026 21:40:00";
    p.WalletAddressOrEmail = "player@paypal.example";
    r.pendingWithdraw = p;
    cb(r);
  };
  page.calls.getHistory = [](auto cb) {
    wire::WithdrawHistoryResponse h;
    h.Succeeded = true;
    h.Withdraws = std::vector<wire::WithdrawData>{SampleRow("Coinbase", "BTC", "0.000123456", true, "11/30/2026 10:12:00"),
                                                  SampleRow("PayPal", "USD", "1234.5", true, "10/02/2026 18:03:00"),
                                                  SampleRow("Blockchain", "ETH", "0.0018", false, "09/14/2026 07:55:00")};
    h.TotalWithdraws = 3;
    cb(h);
  };
}

// True once the page is open (or, for the offer wall, once it could be asked to open).
bool OpenDebugPage(const std::string& page) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return false;
  if (page == "offerwall") {
    network::SurveyController* surveys = network::FindSurveyController(*root);
    if (!surveys || !surveys->surveyProviderManager || !surveys->surveyProviderManager->CanShowSurveys()) return false;
    surveys->showOfferWall();
    return true;
  }
  network::WithdrawUIController* cashOut = network::FindCashOutPage(*root);
  if (!cashOut || !cashOut->isActiveAndEnabled()) return false;
  // A saved account's page waits for the start's sign-in, as a person opening it after the
  // start does (before it, the page says the service is unavailable).
  auto* auth = root->GetComponentInChildren<network::AuthController>(true);
  if (page == "cashout" && auth && (!auth->startupDone() || auth->isSilentLogin())) return false;
  if (page == "cashout") {
    cashOut->checkAndOpenWithdrawPanel();
  } else {
    UseSampleReplies(*cashOut);
    cashOut->OpenPage();
  }
  return true;
}
// The game's bot starts once the survey round is over, so the run does not end under a
// survey's registration.
struct SurveyRoundRun {
  bool running = false;
  std::vector<std::function<void()>> after;
};

// The bot's survey: presses the survey offer button once it shows, then the first survey's TAKE
// on the offer wall, waits for the registration to settle (a signed-in account's reaches the
// server through the outbox), and reports what the points controller made of the reward.
// Headless runs step as fast as they can, so the waits are in real time.
class SurveyBot {
 public:
  static constexpr auto kOfferTime = std::chrono::seconds(60);   // for a survey to be offered
  static constexpr auto kSettleTime = std::chrono::seconds(30);  // for the registration's reply
  // With the account round, the survey waits for the round's end, so it is taken as the
  // account signed in again.
  explicit SurveyBot(bool afterSignIn) : afterSignIn_(afterSignIn) {}
  // True when done.
  bool Step() {
    const auto now = std::chrono::steady_clock::now();
    if (stageStarted_ == std::chrono::steady_clock::time_point{}) stageStarted_ = now;
    engine::GameObject* root = network::PackageInstanceKeeper::instance();
    if (!root || !root->activeInHierarchy()) return false;
    if (afterSignIn_ && (AccountRoundRunning() || network::AccountManager::isGuest() ||
                         !network::AccountManager::hasActiveSignIn())) {
      stageStarted_ = now;  // the account round has its own time limits
      return false;
    }
    if (stage_ != Stage::Report && now - stageStarted_ > kOfferTime) return Finish("survey: no survey was offered in time");
    network::SurveyController* surveys = network::FindSurveyController(*root);
    if (!surveys) return Finish("survey: the package root has no survey controller");
    auto* wall = root->GetComponentInChildren<sdk::OfferWallPanel>(true);
    if (!wall) return Finish("survey: the package root has no offer wall");
    switch (stage_) {
      case Stage::Button: {
        if (!surveys->areDisplaysEnabled || surveys->surveyOfferDisplays.empty()) return false;
        engine::GameObject* button = surveys->surveyOfferDisplays.front().Get();
        auto* press = button ? button->GetComponent<engine::Button>() : nullptr;
        if (!press || !button->activeInHierarchy()) return false;
        press->Press();
        stage_ = Stage::Take;
        stageStarted_ = now;
        return false;
      }
      case Stage::Take: {
        if (!wall->panel.Get() || !wall->panel->activeInHierarchy() || wall->ListedIds().empty()) return false;
        auto standIn = std::dynamic_pointer_cast<sdk::StandInSurveySdk>(sdk::SurveySdk::Current());
        if (!standIn || standIn->Surveys().empty()) return Finish("survey: the offer wall lists nothing");
        const sdk::ScriptedSurvey first = standIn->Surveys().front();
        auto rows = wall->list->GetComponentsInChildren<engine::Button>();
        if (rows.empty()) return false;
        auto* user = root->GetComponentInChildren<network::UserController>(true);
        before_ = user ? user->PointsTotal() : -1;
        rows.front()->Press();  // the first row's TAKE
        std::printf("survey: took \"%s\" for %d points\n", first.title.c_str(), first.reward);
        std::fflush(stdout);
        wall->Close();
        stage_ = Stage::Report;
        stageStarted_ = now;
        return false;
      }
      case Stage::Report: {
        auto* user = root->GetComponentInChildren<network::UserController>(true);
        if (!user) return Finish("survey: the package root has no points controller; nothing was registered");
        // A signed-in user's registration is in the outbox until the server's reply settles it.
        auto account = network::AccountManager::fetchLocalAccountData();
        const bool waiting = account && account->Email &&
                             network::PointsOutbox::Current().HasEntriesOf(*account->Email);
        if (waiting && now - stageStarted_ < kSettleTime) return false;
        if (waiting) std::printf("survey: the registration was not answered in time\n");
        std::printf("survey: points %d before, %d after (%s)\n", before_, user->PointsTotal(),
                    network::AccountManager::isGuest() ? "guest bucket" : "signed in");
        std::fflush(stdout);
        return true;
      }
    }
    return true;
  }

 private:
  enum class Stage { Button, Take, Report };
  bool Finish(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
    return true;
  }
  // The round's sign-up already signs in; the survey waits for its last sign-in and for the
  // pages to be closed.
  static bool AccountRoundRunning() {
    for (auto* round : engine::FindAllComponents<autoplay::AccountAutoplay>(true))
      if (!round->Finished()) return true;
    return false;
  }
  bool afterSignIn_ = false;
  Stage stage_ = Stage::Button;
  std::chrono::steady_clock::time_point stageStarted_{};
  int before_ = -1;
};
}  // namespace
void AfterSurveyRound(std::function<void()> next) {
  auto* round = engine::FindRunState<SurveyRoundRun>();
  if (round && round->running)
    round->after.push_back(std::move(next));
  else
    next();
}

bool ShowDebugMenu(const std::string& page) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return false;
  auto* share = root->GetComponentInChildren<network::ShareController>(true);
  if (!share) return false;
  for (auto* panel : root->GetComponentsInChildren<engine::AnimatedPanel>(true))
    if (panel->gameObject()->name == "MainMenu") panel->ShowImmediate();
  // The share panel checks the account as its invite button does (a popup says what is missing).
  if (page == "share" || page == "sheet") share->ShowSharePopup();
  if (page == "sheet") share->Share();
  // The more-games list as a person opens it: through the menu's entry (plain or bonus).
  if (page == "more-games")
    for (const char* name : {network::main_menu::kMoreGames, network::main_menu::kMoreGamesBonus})
      if (engine::GameObject* entry = engine::UiTree::Find(*root, name); entry && entry->activeInHierarchy()) {
        entry->GetComponent<engine::Button>()->Press();
        break;
      }
  return true;
}

bool ShowDebugWebAd() {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy() || !network::GameSettings::HasInstance()) return false;
  auto* ads = network::AAdsController::Find();
  return ads && ads->ShowPanel();
}

std::vector<DebugView> DebugViews() {
  std::vector<DebugView> views;
  for (const char* type : {"rating", "info", "question"})
    views.push_back({std::string("popup-") + type, [popup = *DebugPopupType(type)] { return ShowDebugPopup(popup); }});
  for (const char* page : {"sign-in", "sign-up"}) views.push_back({page, [page] { return ShowDebugPage(page); }});
  for (const char* page : {"offerwall", "cashout", "cashout-sample"})
    views.push_back({page, [page] { return OpenDebugPage(page); }});
  for (const char* page : {"account", "delete-account", "reset-password", "verify-email"})
    views.push_back({page, [page] { return ShowAccountDebugPage(page); }});
  for (const char* page : {"profile", "share", "sheet"}) views.push_back({page, [page] { return ShowDebugMenu(page); }});
  views.push_back({"more-games", [] { return ShowDebugMenu("more-games") && network::MoreGamesView::IsOpen(); }});
  views.push_back({"webad", [] { return ShowDebugWebAd(); }});
  return views;
}

std::string DebugViewNames() {
  std::string names;
  const std::vector<DebugView> views = DebugViews();
  for (size_t i = 0; i < views.size(); ++i)
    names += (i == 0 ? "" : i + 1 == views.size() ? " or " : ", ") + views[i].name;
  return names;
}

bool InstallPackage(engine::Engine& engine, const engine::CommandLine& cl, std::string& error) {
  network::PackageRoot::RegisterTemplate();
  // A person picks the account of a Google or Facebook sign-in; headless runs have nobody to
  // ask, so their sign-ins end as cancelled.
  if (!engine.headless() && !cl.Flag("autoplay")) sdk::AccountChooserPanel::Install();
  engine.Service<game::LevelSceneHooks>().Add([](const game::BuiltLevelScene& level) {
    if (!level.root) return;
    network::PackageRoot::PlaceWithKeeper(&level.root->transform());
    engine::Log::Info("Package: keeper placed in " + level.sceneName);
  });
  InstallAds();
  if (cl.Flag("autoplay") && cl.Flag("autoplay-survey")) {
    auto bot = std::make_shared<SurveyBot>(cl.Flag("autoplay-account"));
    auto done = std::make_shared<bool>(false);
    engine::RunState<SurveyRoundRun>().running = true;
    engine.AddSystem(engine::SystemPhase::FrameStart, [bot, done] {
      if (*done || !(*done = bot->Step())) return;
      auto& round = engine::RunState<SurveyRoundRun>();
      round.running = false;
      for (auto& next : std::exchange(round.after, {})) next();
    });
  }
  if (!cl.Given("debug-view")) return true;
  const std::string name = cl.String("debug-view");
  const std::vector<DebugView> views = DebugViews();
  auto view = std::find_if(views.begin(), views.end(), [&name](const DebugView& v) { return v.name == name; });
  if (view == views.end()) {
    error = "--debug-view takes " + DebugViewNames();
    return false;
  }
  // Opened on the first frame its parts are ready, then left to the player.
  engine.AddSystem(engine::SystemPhase::FrameStart, [open = view->open, opened = std::make_shared<bool>(false)] {
    if (!*opened) *opened = open();
  });
  return true;
}

}  // namespace app
