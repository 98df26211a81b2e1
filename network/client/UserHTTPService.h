// The web API client of the user name, referral, connected-games refresh, points registration,
// pending-points sync and account deletion. Every callback runs exactly once.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "network/client/BaseHTTPService.h"
#include "wire/Decimal.h"
#include "wire/PointsSyncDTO.h"
#include "wire/UserRecords.h"

namespace network {

class UserHTTPService : public BaseHTTPService {
 public:
  using ResponseHandler = std::function<void(const wire::UserResponse&)>;
  using RefreshHandler = std::function<void(const std::optional<wire::UserRefreshGamesResponse>&)>;

  static constexpr const char* currentUserEndpoint = "api/user/currentUser";
  static constexpr const char* setUsernameEndpoint = "api/user/setUsername";
  static constexpr const char* setReferralEndpoint = "api/user/setReferral";
  static constexpr const char* refreshConnectedGames = "api/user/refreshConnectedGames";
  static constexpr const char* registerPointsEndpoint = "api/user/RegisterPoints";
  static constexpr const char* syncOfflinePointsEndpoint = "api/user/SyncOfflinePoints";
  static constexpr const char* deleteAccountEndpoint = "api/user/deleteAccount";

  using BaseHTTPService::BaseHTTPService;

  // The name itself is the enciphered text of the envelope, not a JSON string.
  void SetUsername(const std::string& username, ResponseHandler resultHandler);
  void SetReferral(const std::string& referral, ResponseHandler resultHandler);
  // A guest, or a run without a confirmed sign-in, gets nothing at once, without a request.
  void RefreshConnectedGames(RefreshHandler resultHandler);
  // A new batch with a fresh sync identifier from the secure random source.
  void RegisterPoints(int points, bool isSurvey, const std::string& userEmail, int pointsHeight,
                      const std::string& adsProvider, wire::Decimal eCPM, ResponseHandler resultHandler);
  void SyncOfflinePoints(wire::PointsSyncDTO pointsData, ResponseHandler resultHandler);
  void DeleteAccount(const std::string& userEmail, ResponseHandler resultHandler);

 private:
  void PostForUser(const char* endpoint, std::string text, ResponseHandler resultHandler);
};

}  // namespace network
