#include "network/client/OutboxSettlement.h"

#include "network/client/ErrorCodes.h"

namespace network {

const char* OutboxKindName(OutboxKind kind) {
  switch (kind) {
    case OutboxKind::Registration: return "registration";
    case OutboxKind::PendingSync: return "pendingSync";
    case OutboxKind::GuestSync: return "guestSync";
  }
  return "registration";
}

const char* OutboxSettlementName(OutboxSettlement settlement) {
  switch (settlement) {
    case OutboxSettlement::Credited: return "credited";
    case OutboxSettlement::Refused: return "refused";
    case OutboxSettlement::Kept: return "kept";
  }
  return "kept";
}

std::string OutboxReplyCode(const wire::UserResponse& reply) {
  return reply.ErrorMessage.value_or(std::string());
}

OutboxSettlement SettleOutboxReply(OutboxKind kind, bool firstReply, const wire::UserResponse& reply) {
  if (reply.Succeeded) return OutboxSettlement::Credited;
  const std::string code = OutboxReplyCode(reply);
  // The client's own codes say nothing of what the server did with the request: the transport
  // may have delivered it before the connection broke, and an unreadable reply may follow a
  // commit.
  if (code.empty() || code == ErrorCodes::NETWORK_ERROR || code == ErrorCodes::UNKNOWN_ERROR)
    return OutboxSettlement::Kept;
  if (code == "ALREADY_SYNCED") return OutboxSettlement::Credited;
  if (code == "NOT_NEW_ACCOUNT" || code.rfind("INVALID_", 0) == 0) return OutboxSettlement::Refused;
  if (code == "USER_NOT_SIGNED_IN" || code == "INTERNAL_ERROR") return OutboxSettlement::Kept;
  if (kind == OutboxKind::Registration && firstReply) return OutboxSettlement::Refused;
  return OutboxSettlement::Kept;
}

}  // namespace network
