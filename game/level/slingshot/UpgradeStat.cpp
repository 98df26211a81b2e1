#include "game/level/slingshot/UpgradeStat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {
// A range of more steps than this is a mistake in the data; it is cut here.
constexpr int kMostSteps = 1'000'000;
}  // namespace

UpgradeStat::UpgradeStat(UpgradeData data, int priceDelta, int defaultPrice)
    : data_(data), priceDelta_(priceDelta), defaultPrice_(defaultPrice) {
  const double span = static_cast<double>(data.maximum) - data.minimum;
  if (data.step > 0 && span > 0 && std::isfinite(span) && std::isfinite(data.step)) {
    // A span that is a whole number of steps, up to float rounding, is exactly that many.
    double steps = std::ceil(span / data.step - 1e-3);
    maxSteps_ = static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(kMostSteps)));
  }
}

float UpgradeStat::Value() const {
  if (maxSteps_ == 0) return data_.minimum;
  if (steps_ >= maxSteps_) return data_.maximum;
  double v = static_cast<double>(data_.minimum) + static_cast<double>(steps_) * data_.step;
  return static_cast<float>(std::min(v, static_cast<double>(data_.maximum)));
}

int UpgradeStat::IntValue() const { return static_cast<int>(std::lround(Value())); }

void UpgradeStat::LoadSaved(float saved) {
  if (maxSteps_ == 0 || !std::isfinite(saved)) {
    steps_ = 0;
    return;
  }
  double steps = std::nearbyint((static_cast<double>(saved) - data_.minimum) / data_.step);
  steps_ = static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(maxSteps_)));
}

void UpgradeStat::SetSteps(int steps) { steps_ = std::clamp(steps, 0, maxSteps_); }

bool UpgradeStat::Upgrade() {
  if (steps_ >= maxSteps_) return false;
  ++steps_;
  return true;
}

int UpgradeStat::Price() const {
  if (steps_ >= maxSteps_) return 0;
  long long price = static_cast<long long>(defaultPrice_) + static_cast<long long>(steps_) * priceDelta_;
  // Never below the first price and never 0, which would read as "MAX".
  price = std::max(price, static_cast<long long>(defaultPrice_));
  price = std::clamp(price, 1LL, static_cast<long long>(std::numeric_limits<int>::max()));
  return static_cast<int>(price);
}

}  // namespace game
