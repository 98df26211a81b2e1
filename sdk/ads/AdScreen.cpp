/*
 * Keeps the presenter in the run's state, which showing an ad only looks up, so a run without a
 * presenter gets false back.
 */
#include "sdk/ads/AdScreen.h"

#include "engine/RunState.h"

namespace sdk {

namespace {
struct AdScreenRun {
  AdScreen::Presenter presenter;
};
}  // namespace

void AdScreen::SetPresenter(Presenter presenter) { engine::RunState<AdScreenRun>().presenter = std::move(presenter); }

bool AdScreen::Present(const AdScreenShow& show) {
  const AdScreenRun* run = engine::FindRunState<AdScreenRun>();
  if (!run || !run->presenter) return false;
  run->presenter(show);
  return true;
}

}  // namespace sdk
