/*
 * Works on the stored notification set without keeping a copy in memory: each query reads and
 * deciphers it again, and each change writes the whole set back. Server updates and the two
 * marking methods save first and raise their event afterwards, so a listener that queries from its
 * handler reads the store after the write. The lists handed out are filtered, sorted copies, and
 * changing them does not change the store.
 */
#include "network/client/GameNotificationManager.h"

#include <algorithm>

#include "engine/RunState.h"
#include "engine/Engine.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"

namespace network {

namespace {

// Lives in the engine's run state, so references to these events must not be kept beyond that
// engine.
struct NotificationRun {
  engine::Event<> updateCompleted;
  engine::Event<int> newCountChanged;
};

NotificationRun& Run() { return engine::RunState<NotificationRun>(); }

constexpr int kNormal = 0, kUrgent = 1, kEvent = 2;

bool IsImportantType(int type) { return type == kUrgent || type == kEvent; }

// No stored set and a set without a list both read as an empty list, which spares the queries a
// null check.
std::vector<wire::Notification> StoredList() {
  auto stored = GameNotificationManager::FetchNotifications();
  return stored && stored->List ? *stored->List : std::vector<wire::Notification>{};
}

// The notifications that pass, newest first; equal Ids keep their stored order.
template <typename Pred>
std::vector<wire::Notification> NewestFirst(const std::vector<wire::Notification>& list, Pred pass) {
  std::vector<wire::Notification> out;
  for (const auto& n : list)
    if (pass(n)) out.push_back(n);
  // Stored Ids 3, 7, 5 come out as 7, 5, 3.
  std::stable_sort(out.begin(), out.end(), [](const wire::Notification& a, const wire::Notification& b) { return a.Id > b.Id; });
  return out;
}

int UnseenCount(const std::vector<wire::Notification>& list) {
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const wire::Notification& n) { return !n.Seen; }));
}

}  // namespace

void GameNotificationManager::UpdateNotifications(const wire::NotificationsDataDTO& data) {
  wire::NotificationsDataDTO incoming = data;
  // Without a list there are no flags to carry over, and the incoming data is stored as it came.
  if (incoming.List) {
    std::vector<wire::Notification> stored = StoredList();
    for (auto& n : *incoming.List) {
      auto same = std::find_if(stored.begin(), stored.end(), [&](const wire::Notification& s) { return s.Id == n.Id; });
      // The stored flag wins over the incoming one: if 4 was seen here and arrives unseen, it
      // stays seen. An Id not stored yet keeps the flag it came with.
      if (same != stored.end()) n.Seen = same->Seen;
    }
  }
  SaveNotifications(incoming);
  Run().updateCompleted.Raise();
}

void GameNotificationManager::InitWithoutUpdate() { Run().updateCompleted.Raise(); }

int GameNotificationManager::GetNotificationsVersion() {
  auto stored = FetchNotifications();
  return stored ? stored->Version : 0;
}

std::vector<wire::Notification> GameNotificationManager::GetDisplayNotifications() {
  std::vector<wire::Notification> list = StoredList();
  // Two separate passes put the important group first whatever the Ids: urgent 2, event 9 and
  // normal 12 give 9, 2, 12.
  std::vector<wire::Notification> out = NewestFirst(list, [](const wire::Notification& n) { return IsImportantType(n.Type); });
  std::vector<wire::Notification> normal = NewestFirst(list, [](const wire::Notification& n) { return n.Type == kNormal; });
  out.insert(out.end(), normal.begin(), normal.end());
  return out;
}

std::vector<wire::Notification> GameNotificationManager::GetImportantNotifications() {
  return NewestFirst(StoredList(), [](const wire::Notification& n) { return IsImportantType(n.Type) && !n.Seen; });
}

int GameNotificationManager::GetNewNotificationCount() { return UnseenCount(StoredList()); }

void GameNotificationManager::MarkNotificationAsSeen(int id) {
  if (id < 0) return;
  auto stored = FetchNotifications();
  if (!stored || !stored->List) return;
  // A reference into the stored set, so the flag set below is part of what is saved.
  auto& list = *stored->List;
  auto found = std::find_if(list.begin(), list.end(), [&](const wire::Notification& n) { return n.Id == id; });
  if (found == list.end()) return;
  found->Seen = true;
  SaveNotifications(*stored);
  Run().newCountChanged.Raise(UnseenCount(list));
}

void GameNotificationManager::MarkAllNotificationsAsSeen() {
  auto stored = FetchNotifications();
  if (!stored || !stored->List) return;
  bool changed = false;
  for (auto& n : *stored->List)
    if (!n.Seen) n.Seen = changed = true;
  // When everything was seen already, there is neither a write nor an event.
  if (!changed) return;
  SaveNotifications(*stored);
  // Each flag in the list is set by now, so the count is 0 without counting.
  Run().newCountChanged.Raise(0);
}

std::optional<wire::NotificationsDataDTO> GameNotificationManager::FetchNotifications() {
  // The empty optional means absent or unreadable, which stays distinct from a stored set that has
  // no list.
  return EncryptedSave::secureFetch<std::optional<wire::NotificationsDataDTO>>(EncryptedSaveKeys::SavedNotifications);
}

bool GameNotificationManager::SaveNotifications(const wire::NotificationsDataDTO& data) {
  return EncryptedSave::secureSave(EncryptedSaveKeys::SavedNotifications, data);
}

engine::Event<>& GameNotificationManager::OnNotificationUpdateCompleted() { return Run().updateCompleted; }
engine::Event<int>& GameNotificationManager::OnNewNotificationCountChanged() { return Run().newCountChanged; }

}  // namespace network
