// The web API client of cash-out requests, price quotes, the pending cash-out and the cash-out
// history. Every callback runs exactly once; the quote, pending and history calls report any
// failure as their record's ErrorResponse().
#pragma once
#include <functional>
#include <string>

#include "network/client/BaseHTTPService.h"
#include "wire/WithdrawRecords.h"

namespace network {

class WithdrawHTTPService : public BaseHTTPService {
 public:
  static constexpr const char* requestWithdrawEndpoint = "api/withdraw/requestWithdraw";
  static constexpr const char* getWithdrawPriceQuotesEndpoint = "api/withdraw/getWithdrawPriceQuotes";
  static constexpr const char* getUserPendingWithdrawEndpoint = "api/withdraw/getUserPendingWithdraw";
  static constexpr const char* getWithdrawHistoryCountEndpoint = "api/withdraw/getWithdrawHistoryCount";
  static constexpr const char* getWithdrawHistoryEndpoint = "api/withdraw/getWithdrawHistory";

  using BaseHTTPService::BaseHTTPService;

  void RequestWithdraw(wire::Currency currency, const std::string& walletOrEmail, wire::WithdrawType withdrawMethod,
                       std::function<void(const wire::RequestWithdrawResponse&)> resultHandler);
  void GetWithdrawPriceQuotes(std::function<void(const wire::WithdrawPriceResponse&)> completionCallback);
  void GetUserPendingWithdraw(std::function<void(const wire::PendingWithdrawResponse&)> completionCallback);
  void getWithdrawHistoryCount(std::function<void(const wire::WithdrawHistoryResponse&)> completionCallback);
  void getWithdrawHistory(std::function<void(const wire::WithdrawHistoryResponse&)> completionCallback);

 private:
  template <typename R>
  void GetUncoded(const char* endpoint, std::function<void(const R&)> callback);
};

}  // namespace network
