#include "game/screens/ScreenPorts.h"

namespace game {

namespace {
RewardedVideoSource::Finder& CurrentFinder() {
  static RewardedVideoSource::Finder finder;
  return finder;
}
}  // namespace

IRewardedVideo* RewardedVideoSource::Find() {
  const Finder& f = CurrentFinder();
  return f ? f() : nullptr;
}

void RewardedVideoSource::SetFinder(Finder finder) { CurrentFinder() = std::move(finder); }

}  // namespace game
