#include "network/screens/PackageStartup.h"

#include <string>

#include "engine/Log.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/GameSettings.h"
#include "network/screens/EnergyUIController.h"

namespace network {

PackageStartup::PackageStartup() = default;
PackageStartup::~PackageStartup() = default;

void PackageStartup::OnStart() {
  if (EnergyUIController* view = energyView.Get()) view->UpdateUserEnergy();
  if (authentication_) return;
  authentication_ = std::make_unique<AuthenticationHTTPService>();
  engine::Ref<PackageStartup> self(this);
  authentication_->FetchServerConfig([self] {
    PackageStartup* startup = self.Get();
    if (!startup) return;
    startup->fetched_ = true;
    engine::Log::Info("Package: server configuration applied, settings version " +
                      std::to_string(GameSettings::Current().Version));
    if (EnergyUIController* view = startup->energyView.Get()) view->UpdateUserEnergy();
  });
}

void PackageStartup::OnDestroy() {
  if (authentication_) authentication_->StopRequests();
}

}  // namespace network
