/*
 * Turns each user call into one request on the inherited Get or Post and hands the reply,
 * converted to a typed record, to the caller's handler. The calls answered with a user record
 * share PostForUser: the two names travel as plain text, the points batches and the deletion as
 * JSON. Two cases send nothing: a games refresh without a confirmed sign-in, and a registration
 * for which no identifier could be made.
 */
#include "network/client/UserHTTPService.h"

#include "engine/Engine.h"
#include "network/client/AccountManager.h"
#include "network/client/ErrorCodes.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/ReplyRecords.h"
#include "network/client/SyncGuid.h"

namespace network {

// The handler moves into the reply callback and so lives as long as the request; an empty one is
// accepted.
void UserHTTPService::PostForUser(const char* endpoint, std::string text, ResponseHandler resultHandler) {
  Post(endpoint, std::move(text), [handler = std::move(resultHandler)](const ServiceReply& reply) {
    if (handler) handler(ToCodedResponse<wire::UserResponse>(reply));
  });
}

void UserHTTPService::SetUsername(const std::string& username, ResponseHandler resultHandler) {
  PostForUser(setUsernameEndpoint, username, std::move(resultHandler));
}

void UserHTTPService::SetReferral(const std::string& referral, ResponseHandler resultHandler) {
  PostForUser(setReferralEndpoint, referral, std::move(resultHandler));
}

void UserHTTPService::RefreshConnectedGames(RefreshHandler resultHandler) {
  // The handler runs inside this call, so the caller must be ready for the answer before it asks.
  if (AccountManager::isGuest() || !AccountManager::hasActiveSignIn()) {
    if (resultHandler) resultHandler(std::nullopt);
    return;
  }
  Get(refreshConnectedGames, [handler = std::move(resultHandler)](const ServiceReply& reply) {
    auto record = ToOptionalRecord<wire::UserRefreshGamesResponse>(reply);
    // A readable reply that reports failure is emptied too, so a handler that holds a record knows
    // the refresh succeeded.
    if (record && !record->Succeeded) record.reset();
    if (handler) handler(record);
  });
}

void UserHTTPService::RegisterPoints(int points, bool isSurvey, const std::string& userEmail, int pointsHeight,
                                     const std::string& adsProvider, wire::Decimal eCPM, ResponseHandler resultHandler) {
  auto guid = NewSyncGuid();
  if (!guid) {
    // Nothing is sent without an identifier; the caller hears of it as of a request that never
    // reached the server, in a later frame like every reply.
    engine::Engine::Current().Post([handler = std::move(resultHandler)] {
      if (handler) handler(wire::UserResponse::ErrorResponse(ErrorCodes::NETWORK_ERROR));
    });
    return;
  }
  wire::PointsSyncDTO batch = wire::PointsSyncDTO::ForRegistration(std::string(QuosaGamesConstants::GAME_ID), points, isSurvey, userEmail, pointsHeight, adsProvider, eCPM,
                                                       std::move(*guid));
  PostForUser(registerPointsEndpoint, ToJson(batch), std::move(resultHandler));
}

void UserHTTPService::SyncOfflinePoints(wire::PointsSyncDTO pointsData, ResponseHandler resultHandler) {
  // The batch is a by-value copy, so only the game is overwritten; the identifier it came with is
  // sent unchanged.
  pointsData.GameId = std::string(QuosaGamesConstants::GAME_ID);
  PostForUser(syncOfflinePointsEndpoint, ToJson(pointsData), std::move(resultHandler));
}

void UserHTTPService::DeleteAccount(const std::string& userEmail, ResponseHandler resultHandler) {
  PostForUser(deleteAccountEndpoint, ToJson(wire::DeleteAccountDTO{userEmail}), std::move(resultHandler));
}

}  // namespace network
