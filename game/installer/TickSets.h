// The level's per-frame, physics-step and after-frame tick sets. Each pass runs over a copy,
// so a ticker may add or remove itself or others during the pass and the change takes effect in
// the next pass: one merely removed is still ticked in the pass that removed it. A ticker that
// is destroyed during a pass is not called: engine objects are tested for life, and a plain
// ticker tells the sets from its destructor through Forget. Passes run in registration order,
// so a level plays the same way every time.
#pragma once
#include <unordered_set>
#include <vector>

#include "engine/Object.h"
#include "game/Tick.h"

namespace game {

class TickSets : public IUpdater {
 public:
  void AddTo(ITickable& tick) override;
  void RemoveFrom(ITickable& tick) override;
  // A ticker that is going away: removed, and skipped by a pass that is running.
  void Forget(ITickable& tick);

  void TickPass();
  void TickFixedPass();
  void TickLatePass();

  size_t TickCount() const { return _ticks.size(); }
  size_t TickFixedCount() const { return _ticksFixed.size(); }
  size_t TickLateCount() const { return _ticksLate.size(); }
  bool Contains(const ITickable& tick) const;

 private:
  template <typename T, typename Fn>
  void Pass(const std::vector<T*>& set, Fn call);
  template <typename T>
  bool Gone(T* tick) const;

  std::vector<ITick*> _ticks;
  std::vector<ITickFixed*> _ticksFixed;
  std::vector<ITickLate*> _ticksLate;
  // The set entries of forgotten tickers, compared by address only: a destroyed ticker must not
  // be touched, not even to convert its pointer.
  std::unordered_set<const void*> forgotten_;
  int passDepth_ = 0;
};

}  // namespace game
