// The lobby's upgrade buttons: prices, "MAX", usable only when affordable, and paying the shown
// price only once the slingshot applied the upgrade.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/level/coins/ButtonUpgrade.h"
#include "game/level/coins/CoinsController.h"
#include "game/level/slingshot/GunController.h"

using engine::GameObject;

namespace {

class LevelButtonTest : public ::testing::Test {
 protected:

  // Builds a button the way the lobby has it, with the price text on a child object. The key and
  // the text must be in place before Setup, which fills in the first price. The one wallet is
  // passed twice because Setup takes it in two roles.
  game::ButtonUpgrade* Button(const std::string& key) {
    GameObject* go = GameObject::Create("Upgrade" + key);
    engine::RectTransform::Require(*go);
    go->AddComponent<engine::Button>();
    GameObject* price = GameObject::Create("Price", &go->transform());
    auto* b = go->AddComponent<game::ButtonUpgrade>();
    b->_key = key;
    b->_priceText = price->AddComponent<engine::Text>();
    b->Setup(&wallet, &wallet, gun);
    return b;
  }
  std::string PriceText(game::ButtonUpgrade* b) { return b->_priceText->text; }
  bool Usable(game::ButtonUpgrade* b) { return b->GetButton()->interactable(); }

  // Comes before the wallet and the slingshot because members are built in this order and both use
  // the running engine.
  engine::TestEngine engine;
  game::CoinsController wallet{engine::Stores::Save()};
  game::GunController* gun = GameObject::Create("Slingshot")->AddComponent<game::GunController>();
};

}  // namespace

TEST_F(LevelButtonTest, TheShownPriceIsPaidOnceTheSlingshotAppliedTheUpgrade) {
  game::ButtonUpgrade* power = Button("_power");
  game::ButtonUpgrade* size = Button("_size");
  // Only the power button is connected to the slingshot. The size button is there to show that its
  // state follows the shared wallet too.
  gun->Setup(&power->OnClickUpgradeButton, nullptr, nullptr, nullptr);
  EXPECT_EQ(PriceText(power), "100$");
  EXPECT_FALSE(Usable(power));  // the wallet is still empty
  wallet.AddCoins(250);
  EXPECT_TRUE(Usable(power));
  EXPECT_TRUE(Usable(size));
  power->GetButton()->Press();
  // The shown 100 is taken from 250. The step raises the power to 2.5 and the price by 15 to 115.
  EXPECT_EQ(wallet.Coins(), 150);
  EXPECT_FLOAT_EQ(gun->Power(), 2.5f);
  EXPECT_EQ(PriceText(power), "115$");
  EXPECT_EQ(engine::Stores::Save().GetInt("CointsValueKey", -1), 150);  // paying saves
  power->GetButton()->Press();
  // 150 less 115 leaves 35, and the next step costs 130.
  EXPECT_EQ(wallet.Coins(), 35);
  EXPECT_FALSE(Usable(power));  // 130 is more than 35
  EXPECT_FALSE(Usable(size));
  power->ClickButtonUpgrade();  // a click from code buys nothing it cannot pay
  EXPECT_EQ(wallet.Coins(), 35);
  EXPECT_FLOAT_EQ(gun->Power(), 3.0f);
}

TEST_F(LevelButtonTest, WithoutAnUpgradeListenerNothingIsCharged) {
  game::ButtonUpgrade* ammo = Button("_ammo");
  gun->Setup(nullptr, nullptr, nullptr, nullptr);
  wallet.AddCoins(500);
  // The button is affordable and the press goes through, but nobody applies the upgrade or calls
  // back, so neither coins nor ammo change.
  ammo->GetButton()->Press();
  EXPECT_EQ(wallet.Coins(), 500);
  EXPECT_EQ(gun->Ammo(), 2);
  // A listener that calls back twice is charged once.
  engine::ScopedConnection twice = ammo->OnClickUpgradeButton.Connect(
      [&](const std::string&, const std::function<void(int)>& done) {
        done(115);
        done(130);
      });
  ammo->GetButton()->Press();
  // One charge of the shown 100 brings 500 to 400. The numbers passed to the callback are the next
  // prices, not the amount to pay.
  EXPECT_EQ(wallet.Coins(), 400);
}

TEST_F(LevelButtonTest, TheLastStepShowsMaxAndStaysUnusable) {
  game::ButtonUpgrade* accuracy = Button("_accuracy");
  gun->Setup(&accuracy->OnClickUpgradeButton, nullptr, nullptr, nullptr);
  wallet.AddCoins(100000);
  for (int i = 0; i < 10; ++i) accuracy->GetButton()->Press();
  EXPECT_EQ(PriceText(accuracy), "MAX");
  EXPECT_FALSE(Usable(accuracy));
  // The ten prices run from 100 to 235 in steps of 15 and add up to 1675, which leaves 98325. An
  // eleventh charge would break this sum.
  EXPECT_EQ(wallet.Coins(), 100000 - (100 + 235) * 10 / 2);
  // A change of coins refreshes the button. Being able to pay must not bring back a price or make
  // it usable after the last step.
  wallet.AddCoins(5);
  EXPECT_EQ(PriceText(accuracy), "MAX");
  EXPECT_FALSE(Usable(accuracy));
  accuracy->Destroy();
  wallet.AddCoins(5);  // no longer listening
}
