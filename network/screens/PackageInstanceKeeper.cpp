/*
 * Decides, as a keeper wakes, whether its copy becomes the run's root or is destroyed, with the
 * root and the event held in per-run state that the static accessors read.
 */
#include "network/screens/PackageInstanceKeeper.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"

namespace network {

namespace {
struct KeeperRun {
  engine::Ref<engine::GameObject> instance;
  engine::Event<> onLevelCompletedOrFailed;
};
}  // namespace

engine::GameObject* PackageInstanceKeeper::instance() {
  const KeeperRun* run = engine::FindRunState<KeeperRun>();
  return run ? run->instance.Get() : nullptr;
}

engine::Event<>& PackageInstanceKeeper::OnLevelCompletedOrFailed() {
  return engine::RunState<KeeperRun>().onLevelCompletedOrFailed;
}

void PackageInstanceKeeper::OnCreate() {
  KeeperRun& run = engine::RunState<KeeperRun>();
  engine::GameObject* copy = CurrentQuosaGamesInstance.Get();
  if (!run.instance) {
    if (!copy) {
      // Nothing is registered here, so a later keeper that has a copy can still register it.
      engine::Log::Error("Package keeper: no package root beside it; the package does not start");
      return;
    }
    // Registered before activation, so hooks that run as the copy wakes can already find it
    // through instance().
    run.instance = copy;
    engine::Log::Info("Package: root registered");
    copy->SetActive(true);
    return;
  }
  // Never active, so destroying it now runs none of its hooks.
  if (copy && copy != run.instance.Get()) engine::DestroyImmediate(copy);
  engine::Log::Info("Package: level completed or failed");
  run.onLevelCompletedOrFailed.Raise();
}

}  // namespace network
