/*
 * Passes each energy question straight to AccountManager and keeps no state of its own, so nothing
 * here can go stale.
 */
#include "network/screens/AccountEnergySource.h"

#include "network/client/AccountManager.h"

namespace network {

bool AccountEnergySource::HasEnergy() const { return AccountManager::HasEnergy(); }
int AccountEnergySource::GetEnergy() const { return AccountManager::GetEnergy(); }
int AccountEnergySource::GetEnergySecondsToRecharge() const { return AccountManager::GetEnergySecondsToRecharge(); }

}  // namespace network
