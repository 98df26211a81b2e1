/*
 * Refreshes the energy view when the component starts, then subscribes one handler to two sign-in
 * events; whichever is raised first sets fetched_, logs the settings version and refreshes the
 * view again, and the other finds the flag set.
 */
#include "network/screens/PackageStartup.h"

#include <string>

#include "engine/Log.h"
#include "network/client/GameSettings.h"
#include "network/screens/AuthController.h"
#include "network/screens/EnergyUIController.h"

namespace network {

PackageStartup::PackageStartup() = default;
PackageStartup::~PackageStartup() = default;

void PackageStartup::OnStart() {
  if (EnergyUIController* view = energyView.Get()) view->UpdateUserEnergy();
  // A repeated start refreshes the view but adds no second pair of handlers.
  if (listening_) return;
  listening_ = true;
  engine::Ref<PackageStartup> self(this);
  auto started = [self] {
    PackageStartup* startup = self.Get();
    if (!startup || startup->fetched_) return;
    startup->fetched_ = true;
    engine::Log::Info("Package: server configuration applied, settings version " + std::to_string(GameSettings::Current().Version));
    if (EnergyUIController* view = startup->energyView.Get()) view->UpdateUserEnergy();
  };
  AuthController::OnInitializedGuestWithConfig().Add(started);
  AuthController::OnSilentSignInCompleted().Add(started);
}

void PackageStartup::OnDestroy() {}

}  // namespace network
