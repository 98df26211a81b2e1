/*
 * Posts a cash-out request as JSON and fetches quotes, the pending cash-out and the history with
 * Gets that carry no parameters. The request's reply goes through the coded conversion, while the
 * four Gets share GetUncoded and differ only in endpoint and record type.
 */
#include "network/client/WithdrawHTTPService.h"

#include "network/client/ReplyRecords.h"

namespace network {

// R is deduced from the callback's parameter, so the record a reply is converted to follows from
// the handler passed in. An empty handler is accepted.
template <typename R>
void WithdrawHTTPService::GetUncoded(const char* endpoint, std::function<void(const R&)> callback) {
  Get(endpoint, [handler = std::move(callback)](const ServiceReply& reply) {
    if (handler) handler(ToUncodedResponse<R>(reply));
  });
}

void WithdrawHTTPService::RequestWithdraw(wire::Currency currency, const std::string& walletOrEmail,
                                          wire::WithdrawType withdrawMethod,
                                          std::function<void(const wire::RequestWithdrawResponse&)> resultHandler) {
  Post(requestWithdrawEndpoint, ToJson(wire::RequestWithdrawData::Make(currency, walletOrEmail, withdrawMethod)),
       [handler = std::move(resultHandler)](const ServiceReply& reply) {
         if (handler) handler(ToCodedResponse<wire::RequestWithdrawResponse>(reply));
       });
}

void WithdrawHTTPService::GetWithdrawPriceQuotes(std::function<void(const wire::WithdrawPriceResponse&)> completionCallback) {
  GetUncoded(getWithdrawPriceQuotesEndpoint, std::move(completionCallback));
}

void WithdrawHTTPService::GetUserPendingWithdraw(
    std::function<void(const wire::PendingWithdrawResponse&)> completionCallback) {
  GetUncoded(getUserPendingWithdrawEndpoint, std::move(completionCallback));
}

// The count arrives in the same record type as the full history, so only the endpoint tells the
// two calls apart.
void WithdrawHTTPService::getWithdrawHistoryCount(
    std::function<void(const wire::WithdrawHistoryResponse&)> completionCallback) {
  GetUncoded(getWithdrawHistoryCountEndpoint, std::move(completionCallback));
}

void WithdrawHTTPService::getWithdrawHistory(std::function<void(const wire::WithdrawHistoryResponse&)> completionCallback) {
  GetUncoded(getWithdrawHistoryEndpoint, std::move(completionCallback));
}

}  // namespace network
