// The client's reading of a reply: status and body through BaseHTTPService's reader (envelope,
// cipher), then every reply record the clients read.
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "network/client/BaseHTTPService.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/ReplyRecords.h"
#include "wire/AuthRecords.h"
#include "wire/GameSettingsDTO.h"
#include "wire/MoreGamesRecords.h"
#include "wire/NotificationRecords.h"
#include "wire/PointsSyncDTO.h"
#include "wire/UserRecords.h"
#include "wire/WithdrawRecords.h"

namespace {

template <typename... R>
void ReadEvery(const network::ServiceReply& reply) {
  (static_cast<void>(network::ToOptionalRecord<R>(reply)), ...);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  network::NetworkConfig config;
  config.passPhrase = fuzz::DeploymentPassPhrase();
  network::QuosaGamesConstants::Configure(config);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr long kStatuses[] = {200, 201, 204, 400, 401, 404, 413, 500, 502, 0};
  engine::HttpResponse response;
  response.status = kStatuses[data[0] % std::size(kStatuses)];
  bool decrypt = (data[0] & 0x80) == 0;
  response.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string problem;
  network::ServiceReply reply = network::BaseHTTPService::ReadReply(response, decrypt, &problem);
  ReadEvery<wire::AuthenticationResponse, wire::GameSettingsDTO, wire::MoreGamesResponse, wire::NotificationsDataDTO,
            wire::UserResponse, wire::UserRefreshGamesResponse, wire::RequestWithdrawResponse,
            wire::PendingWithdrawResponse, wire::WithdrawPriceResponse, wire::WithdrawHistoryResponse>(reply);
  // The plain text of a reply is read the same way when the caller asked for no deciphering.
  ReadEvery<wire::UserResponse, wire::GameSettingsDTO>(network::ServiceReply::Text(response.body));
  return 0;
}
