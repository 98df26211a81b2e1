/*
 * Holds points requests until they are settled, in memory and in one enciphered file. Current
 * loads the file at first use in a run. Add, AddOrMerge, MarkSent, Remove and DropAccount change a
 * copy of the list, write that copy and only then put it in place of entries_, so a failed write
 * leaves memory and the call's answer in agreement. ClearBucketRemnants compares the stored point
 * buckets with the entries and deletes copies that were already taken over.
 */
#include "network/client/PointsOutbox.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Stores.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/StringCipher.h"
#include "network/client/UserHTTPService.h"

namespace network {

namespace fs = std::filesystem;

namespace {

struct OutboxFile {
  int Version = 1;
  std::vector<OutboxEntry> Entries;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Version", self.Version);
    visit("Entries", self.Entries);
  }
};

bool SameEmail(const std::string& a, const std::string& b) { return wire::EqualsIgnoreAsciiCase(a, b); }

// The sum is made in 64 bits and then cut to the range of int: 2000000000 + 500000000 gives
// 2147483647 instead of overflowing, and a negative sum gives 0.
int ClampedSum(std::int64_t a, std::int64_t b) {
  return static_cast<int>(std::clamp<std::int64_t>(a + b, 0, std::numeric_limits<int>::max()));
}

// This text goes to the log, so it names the entry by kind, identifier and amounts and leaves out
// the e-mail.
std::string Describe(const OutboxEntry& e) {
  return std::string(e.Kind.value_or("?")) + " " + e.Guid() + " of " + std::to_string(e.Batch.Points) + " points and " +
         std::to_string(e.Batch.SurveyPoints) + " survey points";
}

}  // namespace

// An absent or unknown kind counts as a registration.
OutboxKind OutboxEntry::KindValue() const {
  const std::string k = Kind.value_or(std::string());
  if (k == OutboxKindName(OutboxKind::PendingSync)) return OutboxKind::PendingSync;
  if (k == OutboxKindName(OutboxKind::GuestSync)) return OutboxKind::GuestSync;
  return OutboxKind::Registration;
}

// Both sync kinds share one endpoint; only a registration goes to the other.
OutboxEntry OutboxEntry::Make(OutboxKind kind, wire::PointsSyncDTO batch, bool sent) {
  OutboxEntry e;
  e.Endpoint = std::string(kind == OutboxKind::Registration ? UserHTTPService::registerPointsEndpoint
                                                            : UserHTTPService::syncOfflinePointsEndpoint);
  e.Kind = std::string(OutboxKindName(kind));
  e.Batch = std::move(batch);
  e.Sent = sent;
  return e;
}

PointsOutbox& PointsOutbox::Current() {
  auto& outbox = engine::RunState<PointsOutbox>();
  if (!outbox.loaded_) {
    const fs::path& dir = engine::Stores::DataDir();
    // Without a data directory the path stays empty, and the outbox then lives in memory only.
    outbox.file_ = dir.empty() ? fs::path() : dir / kFileName;
    outbox.Load();
  }
  return outbox;
}

// Load marks the outbox as loaded, so Current does not replace this file with the default one
// afterwards.
void PointsOutbox::LoadFrom(fs::path file) {
  file_ = std::move(file);
  Load();
}

void PointsOutbox::Load() {
  // Set before anything can fail, so that Current does not repeat a failed load.
  loaded_ = true;
  writable_ = true;
  entries_.clear();
  if (file_.empty()) return;
  engine::RemoveStaleAtomicTemps(file_);
  engine::FileReadResult read = engine::ReadWholeFile(file_);
  if (read.status == engine::FileReadResult::Status::NotFound) return;
  std::string problem;
  // Reading, deciphering and parsing are tried in turn. Success returns from inside the chain; a
  // failure leaves its reason in problem and falls through to the move aside.
  if (!read.Ok()) {
    problem = read.error;
  } else if (auto plain = StringCipher::TryDecrypt(read.data, StringCipher::passPhrase()); !plain) {
    problem = "it does not decipher";
  } else if (auto parsed = wire::FromJson<OutboxFile>(*plain, &problem)) {
    entries_ = std::move(parsed->Entries);
    return;
  }
  fs::path aside = engine::CorruptAsideName(file_);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  if (ec) {
    // Whatever points it holds must survive: nothing replaces it in this run.
    writable_ = false;
    engine::Log::Error("The points outbox '" + file_.string() + "' cannot be read (" + problem +
                       ") nor moved aside (" + ec.message() + "); no points request is sent in this run");
    return;
  }
  engine::Log::Error("The points outbox '" + file_.string() + "' cannot be read (" + problem + "); kept as '" +
                     aside.string() + "', starting empty");
}

// Takes the list that is about to come into force, not entries_, because callers adopt it only
// after this returns true.
bool PointsOutbox::Write(const std::vector<OutboxEntry>& entries) {
  if (!writable_) {
    engine::Log::Error("The points outbox is not written in this run (its file could not be read nor moved aside)");
    return false;
  }
  // With no file there is nothing to write, and the change counts as made.
  if (file_.empty()) return true;
  OutboxFile record;
  record.Entries = entries;
  auto cipher = StringCipher::TryEncrypt(wire::ToJson(record), StringCipher::passPhrase());
  if (!cipher) {
    engine::Log::Error("The points outbox could not be enciphered; it is not written");
    return false;
  }
  if (!engine::WriteFileAtomic(file_, *cipher, 0600)) {
    engine::Log::Error("The points outbox '" + file_.string() + "' could not be written");
    return false;
  }
  return true;
}

// The pointer leads into entries_, so it must not be kept across a call that changes the outbox.
const OutboxEntry* PointsOutbox::Find(const std::string& guid) const {
  if (guid.empty()) return nullptr;
  for (const auto& e : entries_)
    if (e.Guid() == guid) return &e;
  return nullptr;
}

bool PointsOutbox::Add(OutboxEntry entry) {
  // Find, MarkSent and Remove know an entry by its identifier alone, so it must be present and
  // unique.
  if (entry.Guid().empty() || Contains(entry.Guid())) {
    engine::Log::Error("A points request without a fresh identifier is not put in the outbox: " + Describe(entry));
    return false;
  }
  auto next = entries_;
  next.push_back(std::move(entry));
  if (!Write(next)) return false;
  entries_ = std::move(next);
  return true;
}

bool PointsOutbox::AddOrMerge(OutboxEntry entry) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    // Only an unsent entry of the same kind and account can take more points. The server may
    // already have credited a sent one; it would then answer "ALREADY_SYNCED" to a resend, and
    // points added since would be lost.
    if (e.Sent || e.Kind != entry.Kind || !SameEmail(e.Email(), entry.Email())) continue;
    auto next = entries_;
    // Points and survey points are summed separately: 300 waiting and 50 new make 350 under the
    // waiting entry's identifier.
    next[i].Batch.Points = ClampedSum(e.Batch.Points, entry.Batch.Points);
    next[i].Batch.SurveyPoints = ClampedSum(e.Batch.SurveyPoints, entry.Batch.SurveyPoints);
    // The entry keeps its own identifier; the joined batch's is noted here so that IsRemnant can
    // recognise a bucket copy still in the store.
    next[i].MergedGUID = entry.Batch.SyncGUID;
    if (!Write(next)) return false;
    // The log line must come before the assignment, because e refers to an element of the old
    // list, which the assignment destroys.
    engine::Log::Info("Points joined the unsent outbox entry " + e.Guid() + " (" + Describe(entry) + ")");
    entries_ = std::move(next);
    return true;
  }
  return Add(std::move(entry));
}

// False means the identifier is unknown or the mark could not be written; the entry then stays
// unsent in memory too. Once marked, AddOrMerge no longer adds to it.
bool PointsOutbox::MarkSent(const std::string& guid) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].Guid() != guid) continue;
    if (entries_[i].Sent) return true;
    auto next = entries_;
    next[i].Sent = true;
    if (!Write(next)) return false;
    entries_ = std::move(next);
    return true;
  }
  return false;
}

bool PointsOutbox::Remove(const std::string& guid) {
  auto next = entries_;
  auto it = std::find_if(next.begin(), next.end(), [&](const OutboxEntry& e) { return e.Guid() == guid; });
  // An entry that is already gone counts as removed, so settling twice does no harm.
  if (it == next.end()) return true;
  next.erase(it);
  if (!Write(next)) {
    // It stays and is sent again; the server answers "ALREADY_SYNCED" to a credited batch.
    engine::Log::Error("The settled outbox entry " + guid + " could not be removed; it is sent again later");
    return false;
  }
  entries_ = std::move(next);
  return true;
}

bool PointsOutbox::DropAccount(const std::string& email) {
  auto next = entries_;
  std::erase_if(next, [&](const OutboxEntry& e) { return SameEmail(e.Email(), email); });
  // When no entry matches, the file is not touched, and the answer is true even in a run that may
  // not write.
  if (next.size() == entries_.size()) return true;
  for (const auto& e : entries_)
    if (SameEmail(e.Email(), email)) engine::Log::Info("The deleted account's outbox entry goes: " + Describe(e));
  if (!Write(next)) return false;
  entries_ = std::move(next);
  return true;
}

// Gives copies, so a caller can change the outbox while going through them. An empty e-mail
// matches no entry here.
std::vector<OutboxEntry> PointsOutbox::EntriesOf(const std::string& email) const {
  std::vector<OutboxEntry> out;
  if (email.empty()) return out;
  for (const auto& e : entries_)
    if (SameEmail(e.Email(), email)) out.push_back(e);
  return out;
}

OutboxPoints PointsOutbox::PointsOf(const std::string& email) const {
  OutboxPoints sum;
  for (const auto& e : EntriesOf(email)) {
    // A negative amount counts as 0 and cannot reduce the others: 100 and -30 give 100.
    sum.points += std::max(0, e.Batch.Points);
    sum.surveyPoints += std::max(0, e.Batch.SurveyPoints);
  }
  return sum;
}

// A bucket was taken over if its identifier is that of an entry or the one noted when it joined an
// entry. Without an identifier nothing can be shown, so it is kept.
bool PointsOutbox::IsRemnant(const wire::PointsSyncDTO& bucket) const {
  if (!bucket.SyncGUID || bucket.SyncGUID->empty()) return false;
  if (Contains(*bucket.SyncGUID)) return true;
  for (const auto& e : entries_)
    if (e.MergedGUID == bucket.SyncGUID) return true;
  return false;
}

// A bucket copy can outlive its move when the store was not cleared after the outbox was written.
// Left there, the same points would stand in both places.
void PointsOutbox::ClearBucketRemnants() {
  for (const char* key : {EncryptedSaveKeys::LocalPoints, EncryptedSaveKeys::PendingPoints}) {
    auto stored = EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(key);
    // A bucket that cannot be read is left alone, as is one the outbox does not know, since its
    // points may exist nowhere else.
    if (!stored || !IsRemnant(*stored)) continue;
    engine::Log::Warning(std::string("The bucket \"") + key + "\" was already moved to the outbox as " +
                         stored->SyncGUID.value_or("") + "; the copy left in the store is cleared");
    EncryptedSave::deleteKey(key);
  }
}

}  // namespace network
