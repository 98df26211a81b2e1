/*
 * Posts outbox entries to the server, acts on the replies, and moves stored point buckets into the
 * outbox. A request goes through Send, which registers it in inFlight_ before posting; the reply
 * removes the entry or leaves it, clears the registration, then tells the sender's handler and
 * those who waited. Round chains such requests through NextInRound, one after another, with its
 * progress in a shared OutboxRoundState. An entry must be stored as sent before Send gets it;
 * SendNew and Resend both see to that.
 */
#include "network/client/PointsOutboxSender.h"

#include "engine/Log.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/ErrorCodes.h"
#include "network/client/PointsJournal.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/ReplyRecords.h"
#include "network/client/SyncGuid.h"

namespace network {

// What one round carries from reply to reply. The reply handlers hold it by shared pointer, so it
// outlives the call that began the round; tried holds the identifiers this round has already taken
// up.
struct OutboxRoundState {
  std::string email;
  std::function<std::optional<wire::GameUserData>()> currentEnergy;
  PointsOutboxSender::SettledHandler onEach;
  std::function<void(bool)> done;
  std::set<std::string> tried;
};

namespace {

std::string Points(const wire::PointsSyncDTO& b) {
  return std::to_string(b.Points) + " points and " + std::to_string(b.SurveyPoints) + " survey points";
}

bool SignedInAs(const std::string& email) {
  if (!AccountManager::hasActiveSignIn()) return false;
  auto account = AccountManager::fetchLocalAccountData();
  return account && account->Email && wire::EqualsIgnoreAsciiCase(*account->Email, email);
}

}  // namespace

// Sent is set before Add, so a single write stores the entry already marked and no merge can
// change it later. Only here can a reply count as a registration's first; Resend passes false.
bool PointsOutboxSender::SendNew(OutboxEntry entry, SettledHandler onSettled) {
  entry.Sent = true;
  if (!PointsOutbox::Current().Add(entry)) return false;
  Send(entry, entry.KindValue() == OutboxKind::Registration, std::move(onSettled));
  return true;
}

void PointsOutboxSender::Resend(const OutboxEntry& stored, std::optional<wire::GameUserData> currentEnergy,
                                SettledHandler onSettled) {
  // The waiter hears the outcome of the request as already posted, so the currentEnergy given here
  // has no effect.
  if (auto waiting = inFlight_->find(stored.Guid()); waiting != inFlight_->end()) {
    engine::Log::Info("The outbox entry " + stored.Guid() + " is on its way already; its reply is awaited, not sent again");
    waiting->second.push_back(std::move(onSettled));
    return;
  }
  // A copy, because stored may refer to an element of the outbox's own list, which MarkSent
  // changes.
  OutboxEntry entry = stored;
  if (!entry.Sent && !PointsOutbox::Current().MarkSent(entry.Guid())) {
    // Once handed to the transport a batch must never change; unmarked, it could still merge.
    engine::Log::Error("The outbox entry " + entry.Guid() + " could not be marked as sent; it waits");
    // The handler is still called, before Resend returns, with a network error reply made here; a
    // round takes Kept as its end.
    wire::UserResponse none = wire::UserResponse::ErrorResponse(ErrorCodes::NETWORK_ERROR);
    if (onSettled) onSettled(entry, OutboxSettlement::Kept, none);
    return;
  }
  entry.Sent = true;
  // Energy is refreshed only in this copy: the stored entry keeps its old values, and a
  // registration's energy is left as it was.
  if (entry.KindValue() != OutboxKind::Registration && currentEnergy) {
    entry.Batch.EnergyToSync = currentEnergy->EnergyCount;
    entry.Batch.energyRechargeTimestamp = currentEnergy->RechargeTimestamp;
  }
  Send(entry, false, std::move(onSettled));
}

void PointsOutboxSender::Send(const OutboxEntry& entry, bool firstReply, SettledHandler onSettled) {
  wire::PointsSyncDTO batch = entry.Batch;
  batch.GameId = std::string(QuosaGamesConstants::GAME_ID);
  (*inFlight_)[entry.Guid()];
  PointsJournal::Write("sent", {{"guid", entry.Guid()}, {"kind", entry.Kind.value_or("")}, {"account", entry.Email()},
                                {"points", entry.Batch.Points}, {"surveyPoints", entry.Batch.SurveyPoints},
                                {"firstSend", firstReply}});
  // The callback holds its own copy of the entry and a share of the in-flight map, but not this.
  // The map entry is made before Post, so a reply that came at once would still find it.
  service_.Post(entry.Endpoint.value_or(UserHTTPService::registerPointsEndpoint), wire::ToJson(batch),
                [entry, firstReply, onSettled = std::move(onSettled), inFlight = inFlight_](const ServiceReply& raw) {
                  if (raw.kind == ServiceReply::Kind::NetworkError)
                    engine::Log::Warning(std::string("The points request ") + entry.Guid() + " got no answer (" +
                                         engine::HttpTransportErrorName(raw.transportError) + ")");
                  wire::UserResponse reply = ToCodedResponse<wire::UserResponse>(raw);
                  OutboxSettlement settlement = SettleOutboxReply(entry.KindValue(), firstReply, reply);
                  const std::string code = OutboxReplyCode(reply);
                  PointsJournal::Write(
                      "settled", {{"guid", entry.Guid()}, {"kind", entry.Kind.value_or("")}, {"account", entry.Email()},
                                  {"points", entry.Batch.Points}, {"surveyPoints", entry.Batch.SurveyPoints},
                                  {"settlement", OutboxSettlementName(settlement)}, {"code", code}, {"firstReply", firstReply},
                                  {"doubled", reply.Succeeded && reply.GameUserData && reply.GameUserData->Bonus2XCollected}});
                  const std::string what = std::string(entry.Kind.value_or("")) + " " + entry.Guid() + " of " +
                                           Points(entry.Batch) + " for " + entry.Email();
                  switch (settlement) {
                    case OutboxSettlement::Credited:
                      PointsOutbox::Current().Remove(entry.Guid());
                      if (!reply.Succeeded) engine::Log::Info("The " + what + " was credited before (" + code + ")");
                      break;
                    case OutboxSettlement::Refused:
                      PointsOutbox::Current().Remove(entry.Guid());
                      engine::Log::Error("The server refused the " + what + " for good (" + code + "); they are not credited");
                      break;
                    case OutboxSettlement::Kept:
                      engine::Log::Warning("The " + what + " stays in the outbox to be sent again (" +
                                           (code.empty() ? std::string("no readable answer") : code) + ")");
                      break;
                  }
                  // The waiters are taken out and the map entry erased before any handler runs: a
                  // handler may start this request again and must not find it still on its way.
                  // The sender's handler goes first, as waiters count on its work being done.
                  std::vector<SettledHandler> waiters;
                  if (auto it = inFlight->find(entry.Guid()); it != inFlight->end()) {
                    waiters = std::move(it->second);
                    inFlight->erase(it);
                  }
                  if (onSettled) onSettled(entry, settlement, reply);
                  for (auto& waiter : waiters)
                    if (waiter) waiter(entry, settlement, reply);
                });
}

// The order of writes guards the points: identifier into the bucket, entry into the outbox, bucket
// cleared. A stop after the second leaves the points in both places under one identifier, which
// IsRemnant recognises.
std::optional<std::string> PointsOutboxSender::MoveBucket(OutboxKind kind,
                                                          const std::function<void(wire::PointsSyncDTO&)>& freeze,
                                                          bool merge) {
  const char* key = kind == OutboxKind::GuestSync ? EncryptedSaveKeys::LocalPoints : EncryptedSaveKeys::PendingPoints;
  auto& outbox = PointsOutbox::Current();
  auto stored = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(key);
  // A remnant is passed over because its points are in the outbox already, and moving it would
  // count them twice.
  if (!stored || outbox.IsRemnant(*stored) || stored->GetTotalPoints() <= 0) return std::nullopt;
  wire::PointsSyncDTO batch = *stored;
  if (!batch.SyncGUID || batch.SyncGUID->empty()) {
    auto guid = NewSyncGuid();
    if (!guid) {
      engine::Log::Error(std::string("The bucket \"") + key + "\" keeps its " + Points(batch) + ": no identifier could be made");
      return std::nullopt;
    }
    batch.SyncGUID = *guid;
    // The bucket keeps the identifier before the outbox holds its points, so a crash between
    // the two writes leaves a copy the outbox is known to hold.
    if (!EncryptedSave::secureSave(key, batch)) {
      engine::Log::Error(std::string("The bucket \"") + key + "\" keeps its " + Points(batch) + ": its identifier could not be stored");
      return std::nullopt;
    }
  }
  batch.GameId = std::string(QuosaGamesConstants::GAME_ID);
  batch.IsSyncingGuestPoints = kind == OutboxKind::GuestSync;
  // freeze runs last, so it can override what was set above; what it changes goes into the entry
  // and not back to the bucket.
  if (freeze) freeze(batch);
  OutboxEntry entry = OutboxEntry::Make(kind, batch, false);
  if (!(merge ? outbox.AddOrMerge(entry) : outbox.Add(entry))) {
    engine::Log::Error(std::string("The bucket \"") + key + "\" keeps its " + Points(batch) +
                       ": the outbox could not be written, so nothing is sent");
    return std::nullopt;
  }
  // hasKey tells whether the bucket is really gone. If not, the caller gets no identifier to send,
  // though the outbox holds the points by now.
  EncryptedSave::deleteKey(key);
  if (EncryptedSave::hasKey(key)) {
    engine::Log::Error(std::string("The bucket \"") + key + "\" could not be cleared; its outbox entry " + entry.Guid() +
                       " waits unsent");
    return std::nullopt;
  }
  PointsJournal::Write("moved", {{"guid", entry.Guid()}, {"kind", OutboxKindName(kind)}, {"account", entry.Email()},
                                 {"points", batch.Points}, {"surveyPoints", batch.SurveyPoints}, {"merged", merge}});
  return entry.Guid();
}

void PointsOutboxSender::MovePendingOfSavedAccount() {
  auto account = AccountManager::fetchLocalAccountData();
  if (!account || !account->Email || account->Email->empty()) return;
  PointsOutbox::Current().ClearBucketRemnants();
  const std::string email = *account->Email;
  MoveBucket(
      OutboxKind::PendingSync, [&](wire::PointsSyncDTO& b) {
        // An e-mail already in the bucket wins over the saved account's. Capturing by reference
        // works because MoveBucket calls freeze before it returns.
        if (!b.UserEmail || b.UserEmail->empty()) b.UserEmail = email;
      },
      true);
}

void PointsOutboxSender::Round(const std::string& email, std::function<std::optional<wire::GameUserData>()> currentEnergy,
                               SettledHandler onEach, std::function<void(bool)> done) {
  auto round = std::make_shared<OutboxRoundState>();
  round->email = email;
  round->currentEnergy = std::move(currentEnergy);
  round->onEach = std::move(onEach);
  round->done = std::move(done);
  // A count, not a flag, so overlapping rounds keep RoundRunning true until the last one ends.
  ++roundRunning_;
  NextInRound(std::move(round));
}

void PointsOutboxSender::NextInRound(std::shared_ptr<OutboxRoundState> round) {
  const OutboxEntry* next = nullptr;
  if (SignedInAs(round->email)) {
    // Pass 0 takes guest syncs, pass 1 the rest, each in list order: entries P1, G1, P2 go out as
    // G1, P1, P2. The list is searched afresh each time, since replies remove entries and new ones
    // can join meanwhile.
    for (int pass = 0; pass < 2 && !next; ++pass) {
      for (const auto& e : PointsOutbox::Current().Entries()) {
        // Without tried, an entry that was settled but whose removal could not be written would be
        // sent again and again.
        if (!wire::EqualsIgnoreAsciiCase(e.Email(), round->email) || round->tried.count(e.Guid())) continue;
        if ((pass == 0) != (e.KindValue() == OutboxKind::GuestSync)) continue;
        next = &e;
        break;
      }
    }
  }
  // Reached when nothing is left to try or the sign-in has ended. The outbox itself is asked, so
  // entries left behind by a sign-out give done(false). The count drops first, so done sees this
  // round as over.
  if (!next) {
    --roundRunning_;
    bool settled = PointsOutbox::Current().EntriesOf(round->email).empty();
    if (round->done) round->done(settled);
    return;
  }
  round->tried.insert(next->Guid());
  OutboxEntry entry = *next;
  // An entry on its way (a registration awaiting its reply, or one another round sent) is not
  // sent again: the round waits for that reply, whose sender has already handled it.
  const bool waitOnly = InFlight(entry.Guid());
  // The energy is asked for anew with each entry, so it can reflect the previous reply. Resend
  // registers the entry as in flight, hence waitOnly is read before it.
  Resend(entry, round->currentEnergy ? round->currentEnergy() : std::nullopt,
         [this, round, waitOnly](const OutboxEntry& sent, OutboxSettlement settlement, const wire::UserResponse& reply) {
           if (round->onEach && !waitOnly) round->onEach(sent, settlement, reply);
           if (settlement == OutboxSettlement::Kept) {
             --roundRunning_;
             if (round->done) round->done(false);
             return;
           }
           NextInRound(round);
         });
}

}  // namespace network
