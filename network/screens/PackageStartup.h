// The package's start while there is no sign-in: on the root's first frame it fetches the
// server configuration, whose reply applies the server settings and then the notifications
// (the client does both before it calls back), and then refreshes the energy view. The
// come-back reminder is the notification controller's own first-frame work. One fetch per
// root, so one per run.
#pragma once
#include <memory>

#include "engine/Component.h"

namespace network {

class AuthenticationHTTPService;
class EnergyUIController;

class PackageStartup : public engine::Component {
 public:
  engine::Ref<EnergyUIController> energyView;  // scene data; may be empty

  PackageStartup();
  ~PackageStartup() override;

  bool configurationFetched() const { return fetched_; }

  void OnStart() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<AuthenticationHTTPService> authentication_;
  bool fetched_ = false;
};

}  // namespace network
