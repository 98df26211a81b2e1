// One slingshot upgrade held as a whole number of steps: value = minimum + steps x step, the
// last step landing on the maximum exactly. Counting steps instead of adding floats keeps every
// purchase visible and the last one reachable; a saved value maps back to the nearest step.
#pragma once
#include <string>

namespace game {

// Minimum, maximum and step of an upgrade, as the slingshot's scene gives them.
struct UpgradeData {
  float minimum = 0, maximum = 0, step = 0;
};

class UpgradeStat {
 public:
  UpgradeStat() = default;
  UpgradeStat(UpgradeData data, int priceDelta, int defaultPrice);

  // Purchases from the minimum to the maximum; 0 when the step is 0 or less or the range is
  // empty, so nothing can be bought.
  int MaxSteps() const { return maxSteps_; }
  int Steps() const { return steps_; }
  bool AtMaximum() const { return steps_ >= maxSteps_; }
  float Value() const;
  int IntValue() const;
  const UpgradeData& Data() const { return data_; }

  // The nearest step to a saved value, clamped to the range (a value from an older save or
  // out of range never prices below the first step).
  void LoadSaved(float saved);
  void SetSteps(int steps);
  // One step up; false (nothing changes) at the maximum.
  bool Upgrade();
  void Reset() { steps_ = 0; }

  // The next step's price: the default price plus the delta per step already bought, or 0
  // once the maximum is reached ("MAX").
  int Price() const;

 private:
  UpgradeData data_;
  int priceDelta_ = 0;
  int defaultPrice_ = 0;
  int maxSteps_ = 0;
  int steps_ = 0;
};

}  // namespace game
