// Per-frame, physics-step and after-frame calls for the level's plain objects, handed out by
// the owner of the tick sets. An object registered through IUpdater joins the first set whose
// interface it implements, tested in the order ITick, ITickFixed, ITickLate.
#pragma once

namespace game {

// The common base that lets one registration call take any kind of ticker.
class ITickable {
 public:
  virtual ~ITickable() = default;
};

class ITick : public virtual ITickable {
 public:
  virtual void Tick() = 0;
};

class ITickFixed : public virtual ITickable {
 public:
  virtual void TickFixed() = 0;
};

class ITickLate : public virtual ITickable {
 public:
  virtual void TickLate() = 0;
};

class IUpdater {
 public:
  virtual ~IUpdater() = default;
  virtual void AddTo(ITickable& tick) = 0;
  virtual void RemoveFrom(ITickable& tick) = 0;
};

}  // namespace game
