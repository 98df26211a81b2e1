// The energy view's source in the package: the account store's energy (the saved account's
// game data, else the guest's), read afresh at every call.
#pragma once
#include "network/screens/IEnergySource.h"

namespace network {

class AccountEnergySource : public IEnergySource {
 public:
  bool HasEnergy() const override;
  int GetEnergy() const override;
  int GetEnergySecondsToRecharge() const override;
};

}  // namespace network
