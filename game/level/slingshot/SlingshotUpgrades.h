// The slingshot's four upgrades (ammunition, projectile size, power, accuracy): loading them
// from the save file, their prices, buying a step and the reset after a completed level.
// The saved values stay the plain numbers under "_ammo" (int), "_size", "_power" and
// "_accuracy" (floats); in memory each is a whole number of steps.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/Event.h"
#include "engine/Stores.h"
#include "game/level/slingshot/UpgradeStat.h"

namespace game {

inline constexpr const char* kAmmoKey = "_ammo";
inline constexpr const char* kSizeKey = "_size";
inline constexpr const char* kPowerKey = "_power";
inline constexpr const char* kAccuracyKey = "_accuracy";

// The upgrade table of the slingshot's scene data.
struct UpgradeTable {
  UpgradeData ammo{2, 12, 1};
  UpgradeData size{1.5f, 3.5f, 0.1f};
  UpgradeData power{2, 12, 0.5f};
  UpgradeData accuracy{0, 15, 1.5f};
  int defaultPrice = 100;
  int deltaPriceAmmo = 15, deltaPriceSize = 15, deltaPricePower = 15, deltaPriceAccuracy = 15;
};

using PriceMap = std::map<std::string, int>;

class SlingshotUpgrades {
 public:
  // The save file must outlive this object.
  SlingshotUpgrades(UpgradeTable table, engine::SaveFile& save);

  // A new table (the stats back at their minima until the next load); listeners stay.
  void SetTable(UpgradeTable table);
  // Reads the four stats (absent: the minima), builds the price map, raises
  // OnLoadPropertiesEvent with it and then OnUpdateAmmoEvent with the ammunition.
  void LoadProperties();
  // The next step's price of a key; 0 at the maximum; the default price for another key.
  int GetPrice(const std::string& key) const;
  // One step of the key's stat (saved; the ammunition also raises OnUpdateAmmoEvent), then
  // the key's new price into the map and to the callback.
  void UpgradeProperty(const std::string& key, const std::function<void(int)>& callback);
  // Saves the four minima; the stats in memory stay for the rest of the level.
  void ResetValues();

  int AmmoStat() const { return ammo_.IntValue(); }
  float Size() const { return size_.Value(); }
  float Power() const { return power_.Value(); }
  float Accuracy() const { return accuracy_.Value(); }
  const UpgradeStat* Stat(const std::string& key) const;
  const UpgradeTable& Table() const { return table_; }
  const PriceMap& CurrentPrice() const { return currentPrice_; }

  // The launches left in this level: the ammunition stat at load, counted down by launches.
  int AmmoLeft() const { return ammoLeft_; }
  void SetAmmoLeft(int ammo) { ammoLeft_ = ammo; }

  engine::Event<int> OnUpdateAmmoEvent;
  engine::Event<const PriceMap&> OnLoadPropertiesEvent;

 private:
  UpgradeStat* MutableStat(const std::string& key);

  UpgradeTable table_;
  engine::SaveFile& save_;
  UpgradeStat ammo_, size_, power_, accuracy_;
  PriceMap currentPrice_;
  int ammoLeft_ = 0;
};

}  // namespace game
