#include "app/AppPackage.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Stores.h"
#include "game/scenes/LevelSceneHooks.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageRoot.h"
#include "network/ads/SurveyController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/SurveysAndCashOut.h"
#include "network/screens/WithdrawUIController.h"
#include "sdk/notifications/StandInLocalNotifications.h"

namespace app {

void AddPackageOptions(engine::CommandLine& cl) {
  cl.AddString("debug-popup", "TYPE", "show a test popup (rating, info or question) over the lobby, for screenshots");
  cl.AddString("debug-page", "PAGE",
               "open a package page over the lobby, for screenshots: offerwall (once the surveys start), cashout (as the "
               "saved account) or cashout-sample (the page over sample replies, without the sign-in checks)");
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
  if (page == "cashout") {
    cashOut->checkAndOpenWithdrawPanel();
  } else {
    UseSampleReplies(*cashOut);
    cashOut->OpenPage();
  }
  return true;
}
}  // namespace

bool InstallPackage(engine::Engine& engine, const engine::CommandLine& cl, std::string& error) {
  network::PackageRoot::RegisterTemplate();
  engine.Service<game::LevelSceneHooks>().Add([](const game::BuiltLevelScene& level) {
    if (!level.root) return;
    network::PackageRoot::PlaceWithKeeper(&level.root->transform());
    engine::Log::Info("Package: keeper placed in " + level.sceneName);
  });
  if (cl.Given("debug-page")) {
    const std::string page = cl.String("debug-page");
    if (page != "offerwall" && page != "cashout" && page != "cashout-sample") {
      error = "--debug-page takes offerwall, cashout or cashout-sample";
      return false;
    }
    auto opened = std::make_shared<bool>(false);
    engine.AddSystem(engine::SystemPhase::FrameStart, [opened, page] {
      if (!*opened) *opened = OpenDebugPage(page);
    });
  }
  if (!cl.Given("debug-popup")) return true;
  auto type = DebugPopupType(cl.String("debug-popup"));
  if (!type) {
    error = "--debug-popup takes rating, info or question";
    return false;
  }
  auto shown = std::make_shared<bool>(false);
  engine.AddSystem(engine::SystemPhase::FrameStart, [shown, popupType = *type] {
    if (!*shown) *shown = ShowDebugPopup(popupType);
  });
  return true;
}

}  // namespace app
