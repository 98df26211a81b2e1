/*
 * Holds three lists of tickers and runs each over a snapshot, in the order of registration. Pass
 * asks Gone before each call, so an entry whose object has ended since the snapshot was taken is
 * passed over. The forgotten addresses live only as long as some pass is running.
 */
#include "game/installer/TickSets.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

namespace {
template <typename T>
void Insert(std::vector<T*>& set, T* t) {
  if (std::find(set.begin(), set.end(), t) == set.end()) set.push_back(t);
}
template <typename T>
void Erase(std::vector<T*>& set, T* t) {
  auto it = std::find(set.begin(), set.end(), t);
  if (it != set.end()) set.erase(it);
}
template <typename T>
bool Has(const std::vector<T*>& set, T* t) {
  return std::find(set.begin(), set.end(), t) != set.end();
}
}  // namespace

void TickSets::AddTo(ITickable& tick) {
  // A new ticker may be allocated at the address of one forgotten earlier in the same pass; its
  // stale entries must go, or Gone would skip it.
  if (auto* t = dynamic_cast<ITick*>(&tick)) forgotten_.erase(t);
  if (auto* f = dynamic_cast<ITickFixed*>(&tick)) forgotten_.erase(f);
  if (auto* l = dynamic_cast<ITickLate*>(&tick)) forgotten_.erase(l);
  // The first match wins: a ticker that is both ITick and ITickLate joins only _ticks. RemoveFrom
  // and Contains test in the same order and must stay in step.
  if (auto* t = dynamic_cast<ITick*>(&tick)) Insert(_ticks, t);
  else if (auto* f = dynamic_cast<ITickFixed*>(&tick)) Insert(_ticksFixed, f);
  else if (auto* l = dynamic_cast<ITickLate*>(&tick)) Insert(_ticksLate, l);
}

void TickSets::RemoveFrom(ITickable& tick) {
  if (auto* t = dynamic_cast<ITick*>(&tick)) Erase(_ticks, t);
  else if (auto* f = dynamic_cast<ITickFixed*>(&tick)) Erase(_ticksFixed, f);
  else if (auto* l = dynamic_cast<ITickLate*>(&tick)) Erase(_ticksLate, l);
}

void TickSets::Forget(ITickable& tick) {
  RemoveFrom(tick);
  // Outside a pass no snapshot holds the pointer, so there is nothing to remember.
  if (passDepth_ == 0) return;
  // With multiple inheritance each interface can have its own address, so each one is recorded in
  // the form a snapshot would hold.
  if (auto* t = dynamic_cast<ITick*>(&tick)) forgotten_.insert(t);
  if (auto* f = dynamic_cast<ITickFixed*>(&tick)) forgotten_.insert(f);
  if (auto* l = dynamic_cast<ITickLate*>(&tick)) forgotten_.insert(l);
}

bool TickSets::Contains(const ITickable& tick) const {
  auto* any = const_cast<ITickable*>(&tick);
  if (auto* t = dynamic_cast<ITick*>(any)) return Has(_ticks, t);
  if (auto* f = dynamic_cast<ITickFixed*>(any)) return Has(_ticksFixed, f);
  if (auto* l = dynamic_cast<ITickLate*>(any)) return Has(_ticksLate, l);
  return false;
}

template <typename T>
bool TickSets::Gone(T* tick) const {
  // The address test comes first because the dynamic_cast below would read a destroyed object.
  if (forgotten_.count(static_cast<const void*>(tick))) return true;
  // A component being destroyed (or on an object being destroyed) is not called again.
  if (auto* component = dynamic_cast<engine::Component*>(tick))
    return component->IsBeingDestroyed() || !component->gameObject() || component->gameObject()->IsBeingDestroyed();
  return false;
}

template <typename T, typename Fn>
void TickSets::Pass(const std::vector<T*>& set, Fn call) {
  const std::vector<T*> snapshot = set;
  ++passDepth_;
  for (T* tick : snapshot)
    if (!Gone(tick)) call(*tick);
  // A ticker may start another pass; the addresses are kept until the outermost one ends, since
  // its snapshot is still being walked.
  if (--passDepth_ == 0) forgotten_.clear();
}

void TickSets::TickPass() {
  Pass(_ticks, [](ITick& t) { t.Tick(); });
}

void TickSets::TickFixedPass() {
  Pass(_ticksFixed, [](ITickFixed& t) { t.TickFixed(); });
}

void TickSets::TickLatePass() {
  Pass(_ticksLate, [](ITickLate& t) { t.TickLate(); });
}

}  // namespace game
