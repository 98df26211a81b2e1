// The slingshot's upgrades held as whole steps: prices to "MAX", loading saved values,
// saving, the reset, and the degenerate tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "game/level/slingshot/SlingshotUpgrades.h"

using game::SlingshotUpgrades;
using game::UpgradeStat;

namespace {

class LevelUpgradesTest : public ::testing::Test {
 protected:
  // Declared before the save file, whose path is built from it. Members are destroyed in reverse
  // order, so the save file also goes before its directory.
  vktest::TempDir dir;
  engine::SaveFile save{dir / "save.json"};
};

// Buys until "MAX": the prices paid, in order.
std::vector<int> BuyAll(SlingshotUpgrades& u, const std::string& key) {
  std::vector<int> paid;
  // The limit keeps a price that never reaches 0 from hanging the test; the caller's check on the
  // number of purchases then fails instead.
  for (int guard = 0; guard < 100; ++guard) {
    // Read before buying, so the list holds what each step cost. A price of 0 stands for "MAX".
    int price = u.CurrentPrice().at(key);
    if (price == 0) break;
    paid.push_back(price);
    u.UpgradeProperty(key, nullptr);
  }
  return paid;
}

}  // namespace

TEST_F(LevelUpgradesTest, EveryStatRunsToMaxAtRisingPrices) {
  SlingshotUpgrades u({}, save);
  u.LoadProperties();
  struct Case {
    const char* key;
    size_t purchases;
    int last;
    float maximum;
  };
  // Purchases are the range divided by the step, and the last price is 100 + 15 * (purchases - 1).
  // Ammunition goes from 2 to 12 in ones: 10 purchases, the last at 100 + 15 * 9 = 235. Size goes
  // from 1.5 to 3.5 in 20 purchases, ending at 385.
  for (Case c : {Case{"_ammo", 10, 235, 12}, Case{"_size", 20, 385, 3.5f}, Case{"_power", 20, 385, 12},
                 Case{"_accuracy", 10, 235, 15}}) {
    auto paid = BuyAll(u, c.key);
    // Has to stop the test on a mismatch, because back() on an empty list is undefined.
    ASSERT_EQ(paid.size(), c.purchases) << c.key;
    for (size_t i = 0; i < paid.size(); ++i) EXPECT_EQ(paid[i], 100 + 15 * static_cast<int>(i)) << c.key;
    EXPECT_EQ(paid.back(), c.last) << c.key;
    EXPECT_EQ(u.GetPrice(c.key), 0) << c.key << " shows MAX";
    EXPECT_FLOAT_EQ(u.Stat(c.key)->Value(), c.maximum) << c.key;
  }
  EXPECT_EQ(u.AmmoStat(), 12);
  EXPECT_FLOAT_EQ(u.Size(), 3.5f);  // exactly, not 3.4999986
  // Saved as the plain numbers.
  EXPECT_EQ(save.GetInt("_ammo", -1), 12);
  EXPECT_FLOAT_EQ(save.GetFloat("_size", -1), 3.5f);
  EXPECT_FLOAT_EQ(save.GetFloat("_accuracy", -1), 15.0f);
  // A purchase at the maximum changes nothing and prices 0.
  int price = -1;
  // The callback runs even when nothing is bought, so a caller still learns that the price is 0.
  u.UpgradeProperty("_size", [&](int p) { price = p; });
  EXPECT_EQ(price, 0);
  EXPECT_FLOAT_EQ(u.Size(), 3.5f);
}

TEST_F(LevelUpgradesTest, SavedValuesMapToTheNearestStepClamped) {
  struct Case {
    const char* key;
    float saved;
    int steps;
    int price;
  };
  // Steps are the distance from the minimum divided by the step size, rounded to the nearest and
  // clamped. A saved accuracy of 4.4 with steps of 1.5 is 2.93 steps, so 3, and the next price is
  // 100 + 3 * 15 = 145.
  const Case cases[] = {
      {"_size", 3.4999986f, 20, 0},  // what float additions left in old saves: the maximum
      {"_size", 1.7000002f, 2, 130},
      {"_size", -5.0f, 0, 100},      // below the range: the first price, never less
      {"_power", 100.0f, 20, 0},     // above: the maximum
      {"_accuracy", 4.4f, 3, 145},
  };
  for (const Case& c : cases) {
    // A directory per case, so that no case loads a value saved by another.
    vktest::TempDir d;
    engine::SaveFile s{d / "save.json"};
    s.SetFloat(c.key, c.saved);
    SlingshotUpgrades u({}, s);
    u.LoadProperties();
    EXPECT_EQ(u.Stat(c.key)->Steps(), c.steps) << c.key << " " << c.saved;
    EXPECT_EQ(u.GetPrice(c.key), c.price) << c.key << " " << c.saved;
  }
  // Ammunition is saved as an int, unlike the other stats, so it has its own check: 7 is 5 steps
  // above 2, priced 100 + 5 * 15 = 175.
  engine::SaveFile s{dir / "ammo.json"};
  s.SetInt("_ammo", 7);
  SlingshotUpgrades u({}, s);
  u.LoadProperties();
  EXPECT_EQ(u.AmmoStat(), 7);
  EXPECT_EQ(u.AmmoLeft(), 7);
  EXPECT_EQ(u.GetPrice("_ammo"), 175);
}

TEST_F(LevelUpgradesTest, LoadRaisesThePricesThenTheAmmunition) {
  SlingshotUpgrades u({}, save);
  std::vector<std::string> order;
  game::PriceMap seen;
  auto a = u.OnLoadPropertiesEvent.Connect([&](const game::PriceMap& m) {
    order.push_back("prices");
    seen = m;
  });
  auto b = u.OnUpdateAmmoEvent.Connect([&](int ammo) { order.push_back("ammo " + std::to_string(ammo)); });
  u.LoadProperties();
  // The save is empty, so every stat loads at its minimum, which for ammunition is 2.
  EXPECT_EQ(order, (std::vector<std::string>{"prices", "ammo 2"}));
  EXPECT_EQ(seen, (game::PriceMap{{"_ammo", 100}, {"_size", 100}, {"_power", 100}, {"_accuracy", 100}}));
  order.clear();
  int price = 0;
  u.UpgradeProperty("_ammo", [&](int p) { price = p; });
  // Buying ammunition raises its event but not the price event; the new price arrives through the
  // callback and CurrentPrice.
  EXPECT_EQ(order, (std::vector<std::string>{"ammo 3"}));
  EXPECT_EQ(price, 115);
  EXPECT_EQ(u.CurrentPrice().at("_ammo"), 115);
  u.UpgradeProperty("_power", nullptr);
  EXPECT_EQ(order.size(), 1u);  // no event for the other stats
}

TEST_F(LevelUpgradesTest, ResetSavesTheMinimaAndKeepsTheLevelsStats) {
  SlingshotUpgrades u({}, save);
  u.LoadProperties();
  for (int i = 0; i < 3; ++i) u.UpgradeProperty("_power", nullptr);
  // Three steps of 0.5 above the minimum of 2.
  EXPECT_FLOAT_EQ(save.GetFloat("_power", 0), 3.5f);
  u.ResetValues();
  // The reset writes to the save only. The object in use keeps its power of 3.5, and the minima
  // take effect at the next LoadProperties.
  EXPECT_FLOAT_EQ(u.Power(), 3.5f);
  EXPECT_FLOAT_EQ(save.GetFloat("_power", 0), 2.0f);
  EXPECT_EQ(save.GetInt("_ammo", 0), 2);
  EXPECT_FLOAT_EQ(save.GetFloat("_size", 0), 1.5f);
  // The fallback of -1 tells a saved 0 from a key that was never written.
  EXPECT_FLOAT_EQ(save.GetFloat("_accuracy", -1), 0.0f);
  SlingshotUpgrades next({}, save);
  next.LoadProperties();
  EXPECT_FLOAT_EQ(next.Power(), 2.0f);
}

TEST_F(LevelUpgradesTest, OtherKeysAndDegenerateTables) {
  // Each row of the table is minimum, maximum, step.
  game::UpgradeTable table;
  table.size = {1, 2, 0};       // a step of 0 buys nothing
  table.power = {5, 3, 1};      // an empty range
  table.accuracy = {0, 10, 3};  // steps that do not divide the range: the last lands on 10
  SlingshotUpgrades u(table, save);
  u.LoadProperties();
  EXPECT_EQ(u.GetPrice("_size"), 0);
  u.UpgradeProperty("_size", nullptr);
  EXPECT_FLOAT_EQ(u.Size(), 1.0f);
  EXPECT_EQ(u.GetPrice("_power"), 0);
  // With the maximum below the minimum, the value stays at the minimum and is not pulled down to
  // 3.
  EXPECT_FLOAT_EQ(u.Power(), 5.0f);
  std::vector<float> values;
  // Ten divided by 3 needs a fourth, shorter step: 3, 6, 9, then 10 instead of 12.
  while (u.GetPrice("_accuracy") != 0) {
    u.UpgradeProperty("_accuracy", nullptr);
    values.push_back(u.Accuracy());
  }
  EXPECT_EQ(values, (std::vector<float>{3, 6, 9, 10}));
  int price = 0;
  // A key that is no stat still gets the first price, through the callback and in the price map,
  // where at() would throw if the entry were absent.
  u.UpgradeProperty("_colour", [&](int p) { price = p; });
  EXPECT_EQ(price, 100);
  EXPECT_EQ(u.CurrentPrice().at("_colour"), 100);
  EXPECT_EQ(u.GetPrice("_colour"), 100);
}

TEST(LevelUpgradeStatTest, PricesNeverOverflowOrFallBelowTheFirst) {
  // The arguments are the range, the rise per step and the first price. Half a million rises of
  // 2^30 far exceed an int, so the price has to stop at the largest int instead of wrapping.
  UpgradeStat big({0, 1000000, 1}, 1 << 30, 1 << 30);
  big.SetSteps(500000);
  EXPECT_EQ(big.Price(), std::numeric_limits<int>::max());
  // Five steps of -50 would bring 100 down to -150; the price is held at the first one.
  UpgradeStat falling({0, 10, 1}, -50, 100);
  falling.SetSteps(5);
  EXPECT_EQ(falling.Price(), 100);
  UpgradeStat free({0, 10, 1}, 0, 0);
  EXPECT_EQ(free.Price(), 1);  // 0 would read as "MAX"
  UpgradeStat stat({0, 10, 1}, 15, 100);
  // NaN fails every ordered comparison, so it can slip through a plain clamp, and converting it to
  // int is undefined. It must load as step 0.
  stat.LoadSaved(std::nanf(""));
  EXPECT_EQ(stat.Steps(), 0);
}
