/*
 * Keeps a list of callbacks for each phase and runs them in the order added. Remove only blanks an
 * entry, so the indexes Run is walking stay valid; Run drops the blanks at its end.
 */
#include "engine/SystemList.h"

#include <algorithm>

namespace engine {

ListenerToken SystemList::Add(SystemPhase phase, std::function<void()> fn) {
  ListenerToken t = ++nextToken_;
  phases_[static_cast<int>(phase)].push_back({t, std::move(fn)});
  return t;
}

void SystemList::Remove(SystemPhase phase, ListenerToken token) {
  for (auto& s : phases_[static_cast<int>(phase)])
    if (s.token == token) s.fn = nullptr;
}

void SystemList::Run(SystemPhase phase) {
  auto& v = phases_[static_cast<int>(phase)];
  // The size is read on each pass, so a system added to this phase meanwhile runs too.
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].fn) continue;
    auto fn = v[i].fn;  // the system may remove itself or add others
    try {
      fn();
    } catch (...) {
      Log::CurrentException("engine system");
    }
  }
  v.erase(std::remove_if(v.begin(), v.end(), [](auto& s) { return !s.fn; }), v.end());
}

}  // namespace engine
