/*
 * Holds scheduled notifications in memory and mirrors them, with the next identifier, to a JSON
 * file when a path was given. Scheduling and cancelling take the same route: build a new list
 * without the single notifications that have already fired, write it through Store, and only then
 * replace items_, so memory never runs ahead of the file. Load fills the state once, from the
 * constructor. One mutex guards the shared state, and Store relies on its callers to hold it.
 * Nothing is fired here: whether a notification is pending is worked out from the clock each time
 * it is asked.
 */
#include "sdk/notifications/StandInLocalNotifications.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/Stores.h"
#include "sdk/CurrentSlot.h"

namespace sdk {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::milliseconds;

namespace {
std::shared_ptr<ILocalNotifications> MakeDefault() {
  const fs::path& dir = engine::Stores::DataDir();
  if (dir.empty()) return std::make_shared<StandInLocalNotifications>();
  return std::make_shared<StandInLocalNotifications>(dir / LocalNotifications::kFileName);
}
// Constant-initialised, so code that runs during static initialisation can already use the slot.
constinit CurrentSlot<ILocalNotifications> gCurrent{&MakeDefault};

// Any part finer than a millisecond is dropped, so a due time read back from the file can differ
// from the scheduled one by less than a millisecond.
std::int64_t ToUnixMs(engine::UtcTime t) {
  return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count();
}
engine::UtcTime FromUnixMs(std::int64_t ms) {
  return engine::UtcTime(std::chrono::duration_cast<engine::UtcTime::duration>(milliseconds(ms)));
}

// The keys must match those FromJson reads. It requires each of them, so a key added to both would
// make files written earlier unreadable. A single notification writes repeatMs as null instead of
// leaving it out.
json ToJson(const ScheduledNotification& n) {
  return json{{"id", n.id},
              {"title", n.title},
              {"text", n.text},
              {"smallIcon", n.smallIcon},
              {"largeIcon", n.largeIcon},
              {"customData", n.customData},
              {"dueUnixMs", ToUnixMs(n.due)},
              {"repeatMs", n.repeat ? json(n.repeat->count()) : json(nullptr)}};
}

// Throws json errors on anything malformed; the caller treats that as an unreadable file.
ScheduledNotification FromJson(const json& j) {
  ScheduledNotification n;
  n.id = j.at("id").get<int>();
  n.title = j.at("title").get<std::string>();
  n.text = j.at("text").get<std::string>();
  n.smallIcon = j.at("smallIcon").get<std::string>();
  n.largeIcon = j.at("largeIcon").get<std::string>();
  n.customData = j.at("customData").get<std::string>();
  n.due = FromUnixMs(j.at("dueUnixMs").get<std::int64_t>());
  if (const json& r = j.at("repeatMs"); !r.is_null()) {
    // NextDue divides by the interval, so a zero must not get in through the file either.
    if (r.get<std::int64_t>() <= 0) throw std::runtime_error("a repeat interval that is not positive");
    n.repeat = milliseconds(r.get<std::int64_t>());
  }
  // Identifiers start at 1, which keeps them apart from the 0 of an unscheduled entry and from
  // kFailed.
  if (n.id < 1) throw std::runtime_error("an identifier below 1");
  return n;
}
}  // namespace

std::shared_ptr<ILocalNotifications> LocalNotifications::Current() { return gCurrent.Get(); }

std::shared_ptr<ILocalNotifications> LocalNotifications::SetCurrent(std::shared_ptr<ILocalNotifications> service) {
  return gCurrent.Swap(std::move(service));
}

engine::UtcTime ScheduledNotification::NextDue(engine::UtcTime now) const {
  if (!repeat || due >= now) return due;
  auto step = std::chrono::duration_cast<engine::UtcTime::duration>(*repeat);
  // Rounds the elapsed time up to whole intervals; adding step minus one tick lets the integer
  // division do it. With due 0 and a step of 10 ticks, now 25 gives (25 + 9) / 10 = 3 and a firing
  // at 30, while now 20 gives 2 and exactly 20.
  auto periods = (now - due + step - engine::UtcTime::duration(1)) / step;
  return due + periods * step;
}

// Load takes no lock, which is fine here because no other thread can know the object yet.
StandInLocalNotifications::StandInLocalNotifications(fs::path file) : file_(std::move(file)) { Load(); }

void StandInLocalNotifications::Load() {
  if (file_.empty()) return;
  engine::RemoveStaleAtomicTemps(file_);
  engine::FileReadResult read = engine::ReadWholeFile(file_);
  // A first run has no file, so this is no error: the list stays empty and identifiers start at 1.
  if (read.status == engine::FileReadResult::Status::NotFound) return;
  std::string problem;
  if (!read.Ok()) {
    problem = read.error;
  } else {
    try {
      json root = json::parse(read.data);
      // Entries are gathered in a local list, so one bad entry halfway through leaves items_ empty
      // and not half filled.
      std::vector<ScheduledNotification> items;
      int maxId = 0;
      for (const json& j : root.at("notifications")) {
        items.push_back(FromJson(j));
        maxId = std::max(maxId, items.back().id);
      }
      int nextId = root.at("nextId").get<int>();
      if (nextId < 1) throw std::runtime_error("a next identifier below 1");
      items_ = std::move(items);
      // Steps past the largest identifier in use even if the stored counter lags: nextId 3 with a
      // largest identifier of 7 gives 8. At the largest int, adding 1 would overflow, so the
      // counter stays there and Schedule refuses from then on.
      nextId_ = std::max(nextId, maxId == std::numeric_limits<int>::max() ? maxId : maxId + 1);
      return;
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  // Moving the file away keeps the next Store from overwriting its contents. The rename reports
  // through ec and does not throw, and the log mentions the kept copy only when the move worked.
  const fs::path aside = engine::CorruptAsideName(file_);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  engine::Log::Error("Could not read the local notifications '" + file_.string() + "' (" + problem +
                     "); starting with none" + (ec ? "" : ", the old file kept as '" + aside.string() + "'"));
}

// Takes the proposed list and counter as arguments instead of reading the members, so a caller can
// write first and change its state only on success. Without a file there is nothing to fail and
// the answer is true.
bool StandInLocalNotifications::Store(const std::vector<ScheduledNotification>& items, int nextId) const {
  if (file_.empty()) return true;
  json list = json::array();
  for (const auto& n : items) list.push_back(ToJson(n));
  std::string text;
  // dump throws when a string is not valid UTF-8; a title like that makes the schedule fail
  // instead of letting the exception reach the caller.
  try {
    text = json{{"nextId", nextId}, {"notifications", std::move(list)}}.dump(2);
  } catch (const json::exception& e) {
    engine::Log::Error("Could not write the local notifications: " + std::string(e.what()));
    return false;
  }
  return engine::WriteFileAtomic(file_, text, 0600);
}

void StandInLocalNotifications::Initialize() {
  std::lock_guard lock(mutex_);
  ++initializeCount_;
}

int StandInLocalNotifications::SendNotification(const std::string& title, const std::string& text, milliseconds delay,
                                                const std::string& smallIcon, const std::string& largeIcon,
                                                const std::string& customData) {
  // The 0 and the empty due time are placeholders that Schedule fills in.
  return Schedule({0, title, text, smallIcon, largeIcon, customData, {}, std::nullopt}, delay);
}

int StandInLocalNotifications::SendRepeatingNotification(const std::string& title, const std::string& text,
                                                         milliseconds delay, milliseconds repeatInterval,
                                                         const std::string& smallIcon, const std::string& largeIcon,
                                                         const std::string& customData) {
  if (repeatInterval <= milliseconds(0)) {
    engine::Log::Error("Refused a repeating local notification whose interval is not positive");
    return kFailed;
  }
  return Schedule({0, title, text, smallIcon, largeIcon, customData, {}, repeatInterval}, delay);
}

int StandInLocalNotifications::Schedule(ScheduledNotification n, milliseconds delay) {
  const engine::UtcTime now = engine::Clock::UtcNow();
  std::lock_guard lock(mutex_);
  if (failScheduling_) return kFailed;
  // The largest int is never handed out, so nextId_ + 1 below cannot overflow.
  if (nextId_ == std::numeric_limits<int>::max()) {
    engine::Log::Error("No local notification identifiers are left");
    return kFailed;
  }
  n.id = nextId_;
  // A negative delay counts as zero. A single notification with no delay is due now, and since
  // PendingAt asks for a due time after now, it already counts as fired.
  n.due = now + std::max(delay, milliseconds(0));
  std::vector<ScheduledNotification> next;
  for (const auto& item : items_)
    if (item.PendingAt(now)) next.push_back(item);
  next.push_back(std::move(n));
  // The file gets the counter after this identifier. On failure nextId_ has not moved, so the next
  // attempt uses the same number, which no caller has received.
  if (!Store(next, nextId_ + 1)) return kFailed;
  items_ = std::move(next);
  return nextId_++;
}

void StandInLocalNotifications::CancelNotification(int id) {
  const engine::UtcTime now = engine::Clock::UtcNow();
  std::lock_guard lock(mutex_);
  // Recorded before the lookup, so calls for unknown identifiers are listed too.
  cancelCalls_.push_back(id);
  auto found = std::find_if(items_.begin(), items_.end(), [id](const auto& n) { return n.id == id; });
  if (found == items_.end()) return;
  std::vector<ScheduledNotification> next;
  for (const auto& item : items_)
    if (item.id != id && item.PendingAt(now)) next.push_back(item);
  if (!Store(next, nextId_)) return;  // the write is logged; the notification stays pending
  items_ = std::move(next);
}

void StandInLocalNotifications::FailScheduling(bool fail) {
  std::lock_guard lock(mutex_);
  failScheduling_ = fail;
}

std::vector<ScheduledNotification> StandInLocalNotifications::Pending() const {
  const engine::UtcTime now = engine::Clock::UtcNow();
  std::lock_guard lock(mutex_);
  std::vector<ScheduledNotification> out;
  for (const auto& n : items_)
    if (n.PendingAt(now)) out.push_back(n);
  return out;
}

// Takes no lock itself: Pending locks the mutex, which is not recursive, and returns copies that
// are searched here.
std::optional<ScheduledNotification> StandInLocalNotifications::Find(int id) const {
  for (auto& n : Pending())
    if (n.id == id) return n;
  return std::nullopt;
}

std::vector<int> StandInLocalNotifications::CancelCalls() const {
  std::lock_guard lock(mutex_);
  return cancelCalls_;
}

int StandInLocalNotifications::InitializeCount() const {
  std::lock_guard lock(mutex_);
  return initializeCount_;
}

int StandInLocalNotifications::NextId() const {
  std::lock_guard lock(mutex_);
  return nextId_;
}

}  // namespace sdk
