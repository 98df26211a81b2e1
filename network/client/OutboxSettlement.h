// What one reply to a points request does to its outbox entry. Points are money to players:
// an entry leaves only when the server credited it (now or before) or refused it for good;
// every answer that leaves doubt keeps it for a resend under the same sync identifier.
#pragma once
#include <string>

#include "wire/UserRecords.h"

namespace network {

enum class OutboxKind { Registration, PendingSync, GuestSync };

enum class OutboxSettlement {
  Credited,  // succeeded, or the server already holds this batch
  Refused,   // refused for good; the points are logged with the code
  Kept,      // no readable answer, or a refusal that may pass later
};

const char* OutboxKindName(OutboxKind kind);
const char* OutboxSettlementName(OutboxSettlement settlement);

// firstReply: the reply to a registration's first send, while its caller still waits. Only
// then may a named refusal drop a registration (the caller is told and shows its message);
// a registration kept once leaves only when credited or refused for good.
OutboxSettlement SettleOutboxReply(OutboxKind kind, bool firstReply, const wire::UserResponse& reply);

// The reply's code, or "" when it names none (a reply the device could not read).
std::string OutboxReplyCode(const wire::UserResponse& reply);

}  // namespace network
