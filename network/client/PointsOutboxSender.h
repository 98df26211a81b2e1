// Sends what the points outbox holds, one request at a time, and settles each entry by its
// reply: credited and refused-for-good entries leave the outbox, every other answer keeps
// the entry for a later start under the same sync identifier, so the server (which checks a
// repeated identifier before anything else) credits it once. A reply settles its own entry,
// whichever account is saved by the time it lands. Main thread only.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <optional>
#include <set>
#include <string>

#include "network/client/OutboxSettlement.h"
#include "network/client/PointsOutbox.h"
#include "network/client/UserHTTPService.h"

namespace network {

class PointsOutboxSender {
 public:
  // The entry as it was sent, what its reply did to it, and the reply.
  using SettledHandler = std::function<void(const OutboxEntry&, OutboxSettlement, const wire::UserResponse&)>;

  // The service must outlive the sender; its requests end with it.
  explicit PointsOutboxSender(UserHTTPService& service) : service_(service) {}

  // Writes a new request (marked sent) and sends it; false, with nothing sent, when the
  // outbox could not be written.
  bool SendNew(OutboxEntry entry, SettledHandler onSettled);

  // Sends a kept entry again; one already on its way is not sent twice: onSettled then hears
  // that request's reply. A sync carries the account's current energy (the server checks
  // the identifier first, so an already credited batch is never judged by it).
  void Resend(const OutboxEntry& entry, std::optional<wire::GameUserData> currentEnergy, SettledHandler onSettled);

  // Takes a bucket out of its key into the outbox as an unsent entry: the outbox is written
  // first, then the key cleared. freeze sets what the request carries. The entry's
  // identifier when it may be sent now; nothing when the bucket was empty, the outbox could
  // not be written (the bucket stays in its key) or the key could not be cleared (the entry
  // waits unsent, and the copy in the key reads as empty).
  // merge: an unsent entry of the same e-mail and kind may take the points.
  static std::optional<std::string> MoveBucket(OutboxKind kind, const std::function<void(wire::PointsSyncDTO&)>& freeze,
                                               bool merge = false);

  // Before the saved account is removed: its non-empty pending bucket becomes an unsent entry
  // under its e-mail (merged into an unsent one of that account), so it waits for a sign-in.
  static void MovePendingOfSavedAccount();

  // Resends the account's entries: guest-kind first, then oldest first, each after the
  // previous reply, while the saved account is signed in with that e-mail. An entry kept
  // again ends the round. done(true) when every entry of the account settled.
  void Round(const std::string& email, std::function<std::optional<wire::GameUserData>()> currentEnergy,
             SettledHandler onEach, std::function<void(bool allSettled)> done);

  bool RoundRunning() const { return roundRunning_ > 0; }
  // Sent by this sender and not yet answered.
  bool InFlight(const std::string& guid) const { return inFlight_->count(guid) > 0; }

 private:
  void Send(const OutboxEntry& entry, bool firstReply, SettledHandler onSettled);
  void NextInRound(std::shared_ptr<struct OutboxRoundState> round);

  // Each request on its way, with whoever waits for its reply besides its sender.
  using Waiters = std::map<std::string, std::vector<std::function<void(const OutboxEntry&, OutboxSettlement,
                                                                        const wire::UserResponse&)>>>;

  UserHTTPService& service_;
  int roundRunning_ = 0;
  std::shared_ptr<Waiters> inFlight_ = std::make_shared<Waiters>();
};

}  // namespace network
