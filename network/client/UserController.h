// The player's Game Points and energy: turns earned points into points registered on the
// server or kept on the device (the guest bucket, the pending bucket), keeps the energy refill
// running, syncs the buckets at sign-in, and shows the total. Every points request goes
// through the points outbox, so a request whose answer is missing or unreadable is sent again
// under its own identifier and credited once. No point goes unaccounted: each path that
// grants nothing says why in the log. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/WaitScheduler.h"
#include "network/client/PointsOutboxSender.h"
#include "network/client/PointsUpdateStatus.h"
#include "network/client/UserHTTPService.h"
#include "wire/Decimal.h"

namespace network {

class UserController : public engine::Component {
 public:
  using Completed = std::function<void(bool registered, bool doubled)>;
  using UserCompleted = std::function<void(bool succeeded, const std::optional<wire::User>& user)>;

  // A message for the package popup (an Info popup without button callbacks).
  struct InfoMessage {
    std::string title;
    std::string body;
    std::string icon;  // "HAPPY" or "NONE"
  };

  // Both keep their listeners; they belong to the run.
  static engine::Event<>& OnSurveyReachedMaxPoints();
  static engine::Event<>& OnAllowSurvey();

  // Set by the package's root; each may be empty.
  std::function<void(const InfoMessage&)> showInfo;
  std::function<void(int total)> pointsDisplay;  // every label that shows the points total
  std::function<void()> energyView;              // refreshes the energy view
  std::function<void(bool shown)> requestLoader;
  std::function<void(bool shown)> fullScreenLoader;  // covers the package until the first points display
  std::function<void()> accountSignedOut;            // raises the sign-in controller's signed-out event

  // While set, every points display hides the full-screen loader.
  bool shouldDisableFullLoader = false;

  UserController();
  ~UserController() override;

  void OnCreate() override;

  // Profile actions. A guest gets the sign-in popup, and the name and referral callbacks are
  // then not called (deletion answers false).
  void setUsername(const std::string& username, UserCompleted callback);
  void setReferral(const std::string& referralUsername, UserCompleted callback);
  void deleteAccount(std::function<void(bool succeeded)> callback);
  void setLoading(bool isLoading) { Loader(isLoading); }
  bool hasAccountErrors();

  // The web client (the process's HTTP client unless a test gives another).
  void UseHttpClient(engine::HttpClient& client);
  UserHTTPService& Service() { return *userService_; }

  void registerPoints(int points, const std::string& adsProvider, wire::Decimal eCPM, bool isSurvey,
                      Completed onCompleted = {});
  void setRechargeEnergyIfNecessary();
  void updatePointsDisplays();
  static int GetPointsHeight();
  // What the points labels show.
  int PointsTotal() const;

  // Listeners of the account events.
  void InitializeGuest();                   // a guest start with the configuration
  void InitializePoints();                  // the silent sign-in completed
  void handleNewlyConnectedAccountPoints(); // a sign-in made the saved account
  // Before the saved account is removed: its pending points go to the outbox, under its e-mail.
  static void MoveAccountPointsToOutbox();

  void syncPendingPoints();
  void syncOfflinePointsCall();


 private:
  PointsUpdateStatus AddToPending(int points, bool isSurvey);
  PointsUpdateStatus StoreInPending(int points, bool isSurvey, bool notifyOnly);
  void PrepareBuckets();
  std::int64_t WaitingPointsOf(const std::string& email) const;
  void OnSyncSettled(const OutboxEntry& entry, OutboxSettlement settlement, const wire::UserResponse& reply);
  void ApplyCredit(const OutboxEntry& entry, const wire::UserResponse& reply);
  void RunRound(const std::string& email, std::function<void(bool)> then);
  std::optional<std::string> MoveGuestBucket(const std::string& email);
  void Info(const std::string& title, const std::string& body, const char* icon);
  void Loader(bool shown);
  void ShowCodePopup(const std::string& code, bool referral);
  void WipeDeletedAccount(const std::string& email);

  std::unique_ptr<UserHTTPService> userService_;
  std::unique_ptr<PointsOutboxSender> sender_;
  engine::InvokeHandle refill_;
  engine::ScopedConnection gamesRefreshed_;
  engine::ScopedConnection withdrawn_;
  engine::ScopedConnection newAccount_;
  engine::ScopedConnection signedOut_;
};

}  // namespace network
