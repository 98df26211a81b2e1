// What the energy view reads of the account store: whether there is energy, how much, and the
// whole seconds until the refill moment (-1 once it has passed). An interface, so the view can
// be placed and tested on any canvas without the account store behind it.
#pragma once

namespace network {

class IEnergySource {
 public:
  virtual ~IEnergySource() = default;
  virtual bool HasEnergy() const = 0;
  virtual int GetEnergy() const = 0;
  virtual int GetEnergySecondsToRecharge() const = 0;
};

}  // namespace network
