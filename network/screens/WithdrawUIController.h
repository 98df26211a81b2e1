// The cash-out page: the server's quotes for the three methods (Coinbase by e-mail in BTC,
// PayPal by e-mail in USD, a wallet in ETH or USDT), the request for the whole balance, the
// one pending cash-out and the history. The pending cash-out and the history are asked for
// once per signed-in account (one request at a time each); replies that come back for an
// account no longer the saved one, or from before a sign-out, are dropped, and the quotes,
// which price the signed-in account's own balance, are forgotten at sign-out. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "wire/WithdrawRecords.h"

namespace engine {
class AnimatedPanel;
class GameObject;
class HttpClient;
class InputField;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace network {

class PendingWithdrawUIController;
class PopupManager;
class WithdrawHistoryItemUIController;
class WithdrawHTTPService;

class WithdrawUIController : public engine::Component {
 public:
  static constexpr int kMinimumPoints = 20000;

  // Raised after each successful request; keeps its listeners for the run.
  static engine::Event<>& OnWithdrawRequested();

  // Scene data.
  engine::Ref<engine::AnimatedPanel> entireWithdrawPage;
  engine::Ref<engine::GameObject> withdrawRootContentPanel;
  engine::Ref<engine::GameObject> withdrawItemListRoot;
  engine::Ref<engine::GameObject> loader;
  // Makes one history row under the list root.
  std::function<WithdrawHistoryItemUIController*(engine::Transform& parent)> withdrawHistoryDataTemplate;
  engine::Ref<engine::GameObject> withdrawNotAvailable;
  engine::Ref<engine::GameObject> feesToHighWarning;
  engine::Ref<engine::GameObject> withdrawHeader;
  engine::Ref<engine::GameObject> coinbaseSection, coinbaseSectionExpanded;
  engine::Ref<engine::GameObject> paypalSection, paypalSectionExpanded;
  engine::Ref<engine::GameObject> blockchainSection, blockchainSectionExpanded;
  engine::Ref<engine::GameObject> historySectionHeader;
  engine::Ref<engine::GameObject> historyNoWithdraws;
  engine::Ref<engine::GameObject> pendingSection;
  engine::Ref<engine::GameObject> feesToHigh_Coinbase, feesToHigh_PayPal, feesToHigh_Blockchain;
  engine::Ref<engine::InputField> coinbaseEmail, paypalEmail, blockchainWallet;
  engine::Ref<engine::Text> coinbaseEstimate, paypalEstimate, blockchainUSDTEstimate, blockchainETHEstimate;
  engine::Ref<PopupManager> popupManager;  // when not set, the package root's, looked up at creation
  engine::Ref<engine::Slider> ethToUsdtSlider;
  engine::Ref<engine::GameObject> blockchainUSDTEstimateBlock, blockchainETHEstimateBlock;
  engine::Ref<PendingWithdrawUIController> pendingWithdrawUIController;

  // State.
  std::optional<wire::WithdrawPendingDTO> userPendingWithdraw;
  bool hasRequestedPendingWithdraw = false;
  std::vector<engine::Ref<engine::GameObject>> withdrawHistoryObjects;
  bool hasRequestedWithdrawHistory = false;

  // The web calls, each calling back once. By default the page's WithdrawHTTPService; tests
  // script them.
  struct Calls {
    std::function<void(wire::Currency, const std::string&, wire::WithdrawType,
                       std::function<void(const wire::RequestWithdrawResponse&)>)>
        requestWithdraw;
    std::function<void(std::function<void(const wire::WithdrawPriceResponse&)>)> getQuotes;
    std::function<void(std::function<void(const wire::PendingWithdrawResponse&)>)> getPending;
    std::function<void(std::function<void(const wire::WithdrawHistoryResponse&)>)> getHistory;
  };
  Calls calls;

  WithdrawUIController();
  ~WithdrawUIController() override;
  void UseHttpClient(engine::HttpClient& client);
  void OnCreate() override;

  // The menu's cash-out button: the open function of the page.
  void checkAndOpenWithdrawPanel();
  // The page as checkAndOpenWithdrawPanel opens it once its sign-in checks pass.
  void OpenPage();
  void ClosePage();
  void RequestCoinbaseWithdraw();
  void RequestPayPalWithdraw();
  void RequestBlockchainWithdraw();
  void toggleEthUsdt();
  void toggleEthUsdt(float value);
  void FetchWithdrawHistory(std::function<void(const wire::WithdrawHistoryResponse&)> callback);
  // The account signed out: its rows, its pending cash-out, the quotes and whatever it still
  // has under way are forgotten.
  void OnAccountSignedOut();

  bool IsLoading() const;
  bool IsOpen() const;

 private:
  engine::ScopedConnection signedOut_;
  // Who a request was sent for: a reply is used only while the same account is saved and no
  // sign-out came in between.
  struct Ticket {
    std::uint64_t generation = 0;
    std::string email;
  };
  Ticket Issue() const;
  bool StillCurrent(const Ticket& ticket) const;

  void SetLoading(bool loading);
  void ClearSections();
  void ShowOptions();
  void ShowQuotes();
  void ShowPendingWithdraw();
  void LoadHistory();
  void FetchWithdrawHistoryFor(const Ticket& ticket);
  void ClearHistoryRows();
  void Request(engine::Ref<engine::InputField>& input, bool wallet, wire::Currency currency, wire::WithdrawType type);
  void OnRequestReply(const Ticket& ticket, const wire::RequestWithdrawResponse& reply);
  void Info(const std::string& title, const std::string& body);

  std::unique_ptr<WithdrawHTTPService> service_;
  std::uint64_t generation_ = 0;
  std::string stateEmail_;  // the account the page's state belongs to
  bool pendingInFlight_ = false;
  bool historyInFlight_ = false;
  bool quotesInFlight_ = false;
  bool requestInFlight_ = false;
  // Replies hold this, not the controller: a reply after the page is gone finds it expired.
  std::shared_ptr<WithdrawUIController*> self_;
};

}  // namespace network
