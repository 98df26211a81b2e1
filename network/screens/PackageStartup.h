// The package's start as the energy view sees it: the view is refreshed on the root's first
// frame and again at the run's start event (the guest's configuration, or the silent
// sign-in), which the sign-in controller raises. The come-back reminder is the notification
// controller's own first-frame work.
#pragma once
#include <memory>

#include "engine/Component.h"

namespace network {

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
  bool fetched_ = false;
  bool listening_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace network
