// Turning a ServiceReply into the reply record a caller gets. Every failure becomes a record
// (or nothing), never an exception, so single-use callbacks always run.
#pragma once
#include <optional>

#include "network/client/ErrorCodes.h"
#include "network/client/ServiceReply.h"
#include "wire/JsonRecord.h"

namespace network {

// Records with a coded ErrorResponse(code): a network error gives "NETWORK_ERROR"; an empty,
// null or unreadable reply "UNKNOWN_ERROR"; otherwise the record as read, whatever its
// Succeeded.
template <typename R>
R ToCodedResponse(const ServiceReply& reply) {
  if (reply.kind == ServiceReply::Kind::NetworkError) return R::ErrorResponse(ErrorCodes::NETWORK_ERROR);
  if (reply.kind == ServiceReply::Kind::Text)
    if (auto record = wire::FromJson<std::optional<R>>(reply.text); record && *record) return std::move(**record);
  return R::ErrorResponse(ErrorCodes::UNKNOWN_ERROR);
}

// Records whose ErrorResponse() carries no code: every failure gives it.
template <typename R>
R ToUncodedResponse(const ServiceReply& reply) {
  if (reply.kind == ServiceReply::Kind::Text)
    if (auto record = wire::FromJson<std::optional<R>>(reply.text); record && *record) return std::move(**record);
  return R::ErrorResponse();
}

// Calls that report every failure as nothing.
template <typename R>
std::optional<R> ToOptionalRecord(const ServiceReply& reply) {
  if (reply.kind != ServiceReply::Kind::Text) return std::nullopt;
  auto record = wire::FromJson<std::optional<R>>(reply.text);
  return record ? std::move(*record) : std::nullopt;
}

}  // namespace network
