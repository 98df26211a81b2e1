/*
 * Runs the level's wallet and coin flight adapters against a fake state machine and checks what
 * game states do to them. The wallet test seeds the save store, moves from Setup to GameSave to
 * GameComplete and records each change notice on the way. The flight test registers the flight
 * with real tick sets, credits coins through a wallet and expects GameFail to close the shared
 * coin asset.
 */
#include <gtest/gtest.h>

#include "tests/support/SkinTestSupport.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "game/installer/LevelAdapters.h"
#include "game/installer/TickSets.h"

using game::GameState;

namespace {
class InstallerAdaptersTest : public ::testing::Test {
 protected:
  engine::TestEngine engine;
  vktest::FakeStateMachine states;
};
}  // namespace

TEST_F(InstallerAdaptersTest, WalletLoadsAtSetupEmptiesAtAWinAndSavesWhenLeaving) {
  engine::Stores::Save().SetInt("CointsValueKey", 70);
  game::LevelWallet wallet(states, engine::Stores::Save());
  std::vector<int> seen;
  wallet.OnCoinsChanged().Add([&](int c) { seen.push_back(c); });
  states.SetState(GameState::Setup);
  EXPECT_EQ(wallet.Coins(), 70);
  wallet.Controller().AddCoins(9);
  states.SetState(GameState::GameSave);
  EXPECT_EQ(engine::Stores::Save().GetInt("CointsValueKey"), 79);
  states.SetState(GameState::GameComplete);
  EXPECT_EQ(wallet.Coins(), 0);
  EXPECT_EQ(engine::Stores::Save().GetInt("CointsValueKey"), 0);
  EXPECT_EQ(seen, (std::vector<int>{70, 79, 0}));
  // Once destroyed, the wallet must ignore the next Setup, so the notices stay at three: 70
  // loaded, 79 after adding 9, and 0 at the win.
  wallet.Destroy();
  states.SetState(GameState::Setup);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(InstallerAdaptersTest, CoinFlightTicksCreditsAndClearsAtTheEnd) {
  auto asset = std::make_shared<game::CoinsAsset>();
  game::LevelCoinFlight flight(asset);
  game::LevelWallet wallet(states, engine::Stores::Save());
  game::TickSets ticks;
  engine::Canvas* canvas = engine::Ui::CreateCanvas();
  auto* icon = engine::Ui::CreateElement("Icon", &canvas->transform());
  flight.Setup(ticks, states, engine::RectTransform::Of(icon), wallet, *canvas);
  EXPECT_TRUE(ticks.Contains(flight));
  flight.AddCoin(20);
  EXPECT_EQ(wallet.Coins(), 20);
  EXPECT_EQ(flight.LevelCoinsReward(), 20);
  ticks.TickPass();
  states.SetState(GameState::GameFail);
  EXPECT_TRUE(asset->Closed());
}
