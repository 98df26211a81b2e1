/*
 * Keeps the four stats, their prices and the launches left in step with the save file. SetTable
 * puts the stats back at their minima, so LoadProperties has to follow it to bring the saved
 * values in. Each purchase is written to the save at once, and no coins are touched here.
 */
#include "game/level/slingshot/SlingshotUpgrades.h"

namespace game {

SlingshotUpgrades::SlingshotUpgrades(UpgradeTable table, engine::SaveFile& save)
    : table_(table),
      save_(save),
      ammo_(table.ammo, table.deltaPriceAmmo, table.defaultPrice),
      size_(table.size, table.deltaPriceSize, table.defaultPrice),
      power_(table.power, table.deltaPricePower, table.defaultPrice),
      accuracy_(table.accuracy, table.deltaPriceAccuracy, table.defaultPrice) {}

void SlingshotUpgrades::SetTable(UpgradeTable table) {
  table_ = table;
  ammo_ = UpgradeStat(table.ammo, table.deltaPriceAmmo, table.defaultPrice);
  size_ = UpgradeStat(table.size, table.deltaPriceSize, table.defaultPrice);
  power_ = UpgradeStat(table.power, table.deltaPricePower, table.defaultPrice);
  accuracy_ = UpgradeStat(table.accuracy, table.deltaPriceAccuracy, table.defaultPrice);
  // These prices came from the old table; LoadProperties builds the new map.
  currentPrice_.clear();
}

const UpgradeStat* SlingshotUpgrades::Stat(const std::string& key) const {
  if (key == kAmmoKey) return &ammo_;
  if (key == kSizeKey) return &size_;
  if (key == kPowerKey) return &power_;
  if (key == kAccuracyKey) return &accuracy_;
  return nullptr;
}

UpgradeStat* SlingshotUpgrades::MutableStat(const std::string& key) {
  // Casting const away is allowed because this method runs on a non-const object.
  return const_cast<UpgradeStat*>(static_cast<const SlingshotUpgrades*>(this)->Stat(key));
}

void SlingshotUpgrades::LoadProperties() {
  ammo_.LoadSaved(static_cast<float>(save_.GetInt(kAmmoKey, static_cast<int>(table_.ammo.minimum))));
  size_.LoadSaved(save_.GetFloat(kSizeKey, table_.size.minimum));
  power_.LoadSaved(save_.GetFloat(kPowerKey, table_.power.minimum));
  accuracy_.LoadSaved(save_.GetFloat(kAccuracyKey, table_.accuracy.minimum));
  ammoLeft_ = ammo_.IntValue();
  PriceMap prices;
  for (const char* key : {kAmmoKey, kSizeKey, kPowerKey, kAccuracyKey}) prices[key] = GetPrice(key);
  // The map is complete before it replaces the old one, so listeners receive all four prices.
  currentPrice_ = std::move(prices);
  OnLoadPropertiesEvent.Raise(currentPrice_);
  OnUpdateAmmoEvent.Raise(ammoLeft_);
}

int SlingshotUpgrades::GetPrice(const std::string& key) const {
  const UpgradeStat* stat = Stat(key);
  return stat ? stat->Price() : table_.defaultPrice;
}

void SlingshotUpgrades::UpgradeProperty(const std::string& key, const std::function<void(int)>& callback) {
  if (UpgradeStat* stat = MutableStat(key)) {
    const int before = stat->IntValue();
    stat->Upgrade();
    if (stat == &ammo_) {
      // Adding the difference keeps spent launches spent: with 1 left, a step from 4 to 5 gives 2,
      // not 5.
      ammoLeft_ += ammo_.IntValue() - before;
      save_.SetInt(kAmmoKey, ammo_.IntValue());
      OnUpdateAmmoEvent.Raise(ammoLeft_);
    } else {
      save_.SetFloat(key, stat->Value());
    }
  }
  // An unknown key changes no stat, yet its default price still enters the map and reaches the
  // callback.
  int price = GetPrice(key);
  currentPrice_[key] = price;
  if (callback) callback(price);
}

// The minima take effect at the next LoadProperties; an upgrade bought before then writes that
// stat's in-memory value over its minimum.
void SlingshotUpgrades::ResetValues() {
  save_.SetInt(kAmmoKey, static_cast<int>(table_.ammo.minimum));
  save_.SetFloat(kSizeKey, table_.size.minimum);
  save_.SetFloat(kPowerKey, table_.power.minimum);
  save_.SetFloat(kAccuracyKey, table_.accuracy.minimum);
}

}  // namespace game
