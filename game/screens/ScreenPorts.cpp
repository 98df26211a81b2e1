#include "game/screens/ScreenPorts.h"

#include "engine/RunState.h"

namespace game {

namespace {
// Filled by the program for the run; a fresh engine has none.
struct FinderRun {
  RewardedVideoSource::Finder finder;
};
RewardedVideoSource::Finder& CurrentFinder() { return engine::RunState<FinderRun>().finder; }
}  // namespace

IRewardedVideo* RewardedVideoSource::Find() {
  const FinderRun* run = engine::FindRunState<FinderRun>();
  return run && run->finder ? run->finder() : nullptr;
}

void RewardedVideoSource::SetFinder(Finder finder) { CurrentFinder() = std::move(finder); }

}  // namespace game
