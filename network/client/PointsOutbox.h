// The points outbox: every points request (a registration, a pending sync, a guest sync) as it
// will be sent, kept in a file of its own in the data directory until the server has credited
// it or refused it for good. The file is enciphered with the store's pass phrase and replaced
// atomically after every change, so a crash leaves the old list or the new one; it lives apart
// from the preference store, so wiping that store for one account leaves the others' points.
// An outbox file that cannot be read is moved aside (numbered, never overwritten) and logged;
// when it cannot even be moved aside, nothing is written for the rest of the run, so no
// request is sent. The run's one outbox is loaded at first use. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "network/client/OutboxSettlement.h"
#include "wire/JsonRecord.h"
#include "wire/PointsSyncDTO.h"

namespace network {

// One request, frozen as it is sent.
struct OutboxEntry {
  wire::Text Endpoint;
  wire::Text Kind;  // OutboxKindName
  wire::PointsSyncDTO Batch;
  bool Sent = false;  // handed to the transport at least once; such a batch is never changed
  // The identifier of the last bucket whose points joined this entry: until that bucket is
  // cleared, its copy in the store is a remnant of the move, as under the entry's own.
  wire::Text MergedGUID;

  OutboxKind KindValue() const;
  std::string Guid() const { return Batch.SyncGUID.value_or(std::string()); }
  std::string Email() const { return Batch.UserEmail.value_or(std::string()); }

  static OutboxEntry Make(OutboxKind kind, wire::PointsSyncDTO batch, bool sent);

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Endpoint", self.Endpoint);
    visit("Kind", self.Kind);
    visit("Batch", self.Batch);
    visit("Sent", self.Sent);
    visit("MergedGUID", self.MergedGUID);
  }
  friend bool operator==(const OutboxEntry&, const OutboxEntry&) = default;
};

// Both kinds of points of some entries, summed in 64 bits.
struct OutboxPoints {
  std::int64_t points = 0;
  std::int64_t surveyPoints = 0;
  std::int64_t Total() const { return points + surveyPoints; }
};

class PointsOutbox {
 public:
  static constexpr std::size_t kMaxEntries = 100;
  static constexpr const char* kFileName = "points-outbox.dat";

  // The run's outbox, in the data directory of the run's stores (in memory only without one).
  static PointsOutbox& Current();

  const std::filesystem::path& File() const { return file_; }
  bool Writable() const { return writable_; }
  const std::vector<OutboxEntry>& Entries() const { return entries_; }
  // At the limit no new request is made; what the outbox holds is still sent.
  bool Full() const { return entries_.size() >= kMaxEntries; }
  const OutboxEntry* Find(const std::string& guid) const;
  bool Contains(const std::string& guid) const { return Find(guid) != nullptr; }

  // Each change is written before it returns; false (and the outbox as it was) when the
  // file could not be written.
  bool Add(OutboxEntry entry);
  // An unsent entry of the same e-mail and kind takes the points, under its own (older)
  // identifier; otherwise as Add.
  bool AddOrMerge(OutboxEntry entry);
  bool MarkSent(const std::string& guid);
  bool Remove(const std::string& guid);
  // Drops an account's entries (its deletion); others stay.
  bool DropAccount(const std::string& email);

  // The account's entries (e-mail compared case-folded), and their points.
  std::vector<OutboxEntry> EntriesOf(const std::string& email) const;
  OutboxPoints PointsOf(const std::string& email) const;
  bool HasEntriesOf(const std::string& email) const { return !EntriesOf(email).empty(); }

  // A bucket whose identifier is already in the outbox (as an entry's own or as the last bucket
  // merged into an entry) is what an interrupted move left: it is cleared. Run at start; the readers of the buckets check the same.
  void ClearBucketRemnants();
  bool IsRemnant(const wire::PointsSyncDTO& bucket) const;

  // Tests: the outbox of a file, loaded now.
  void LoadFrom(std::filesystem::path file);

 private:
  bool Write(const std::vector<OutboxEntry>& entries);
  void Load();

  bool loaded_ = false;
  bool writable_ = true;
  std::filesystem::path file_;
  std::vector<OutboxEntry> entries_;
};

}  // namespace network
