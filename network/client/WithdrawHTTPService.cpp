#include "network/client/WithdrawHTTPService.h"

#include "network/client/ReplyRecords.h"

namespace network {

template <typename R>
void WithdrawHTTPService::GetUncoded(const char* endpoint, std::function<void(const R&)> callback) {
  Get(endpoint, [handler = std::move(callback)](const ServiceReply& reply) {
    if (handler) handler(ToUncodedResponse<R>(reply));
  });
}

void WithdrawHTTPService::RequestWithdraw(Currency currency, const std::string& walletOrEmail,
                                          WithdrawType withdrawMethod,
                                          std::function<void(const RequestWithdrawResponse&)> resultHandler) {
  Post(requestWithdrawEndpoint, ToJson(RequestWithdrawData::Make(currency, walletOrEmail, withdrawMethod)),
       [handler = std::move(resultHandler)](const ServiceReply& reply) {
         if (handler) handler(ToCodedResponse<RequestWithdrawResponse>(reply));
       });
}

void WithdrawHTTPService::GetWithdrawPriceQuotes(std::function<void(const WithdrawPriceResponse&)> completionCallback) {
  GetUncoded(getWithdrawPriceQuotesEndpoint, std::move(completionCallback));
}

void WithdrawHTTPService::GetUserPendingWithdraw(
    std::function<void(const PendingWithdrawResponse&)> completionCallback) {
  GetUncoded(getUserPendingWithdrawEndpoint, std::move(completionCallback));
}

void WithdrawHTTPService::getWithdrawHistoryCount(
    std::function<void(const WithdrawHistoryResponse&)> completionCallback) {
  GetUncoded(getWithdrawHistoryCountEndpoint, std::move(completionCallback));
}

void WithdrawHTTPService::getWithdrawHistory(std::function<void(const WithdrawHistoryResponse&)> completionCallback) {
  GetUncoded(getWithdrawHistoryEndpoint, std::move(completionCallback));
}

}  // namespace network
