// The coin wallet and the coins' flight to the HUD icon.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "game/level/coins/CoinFlight.h"
#include "game/level/coins/CoinsController.h"

using engine::Vec3;
using game::CoinFlight;
using game::CoinsController;

namespace {

// Each test gets its own save file in a temporary folder, so no coins carry over from one test to
// the next. The folder is declared first and so outlives the file object that uses it.
class LevelCoinsTest : public ::testing::Test {
 protected:
  vktest::TempDir dir;
  engine::SaveFile save{dir / "save.json"};
};

}  // namespace

TEST_F(LevelCoinsTest, LoadSetsTheWalletFromTheSaveFile) {
  save.SetInt("CointsValueKey", 40);
  CoinsController wallet(save);
  std::vector<int> seen;
  auto c = wallet.OnCoinsChanged().Connect([&](int coins) { seen.push_back(coins); });
  wallet.AddCoins(5);
  // The 5 coins were never saved, so loading replaces them with the 40 from the file. It also
  // notifies each time, even when the second load changes nothing.
  wallet.Load();
  wallet.Load();  // again: still the saved value, never the sum
  EXPECT_EQ(wallet.Coins(), 40);
  EXPECT_EQ(seen, (std::vector<int>{5, 40, 40}));
  // A negative balance in the file is read as an empty wallet.
  save.SetInt("CointsValueKey", -7);
  wallet.Load();
  EXPECT_EQ(wallet.Coins(), 0);
}

TEST_F(LevelCoinsTest, TheWalletSaturatesAndNeverGoesBelowZero) {
  CoinsController wallet(save);
  wallet.AddCoins(std::numeric_limits<int>::max() - 1);
  // A plain sum would overflow the int, so the wallet has to stop at the largest value.
  wallet.AddCoins(10);
  EXPECT_EQ(wallet.Coins(), std::numeric_limits<int>::max());
  wallet.Reduce(std::numeric_limits<int>::max() - 5);
  EXPECT_EQ(wallet.Coins(), 5);
  EXPECT_EQ(save.GetInt("CointsValueKey", -1), 5);  // Reduce saves
  // Taking 50 from 5 empties the wallet; the missing 45 is not kept as a debt.
  wallet.Reduce(50);
  EXPECT_EQ(wallet.Coins(), 0);
  EXPECT_FALSE(wallet.CheckPurchase(1));
  EXPECT_TRUE(wallet.CheckPurchase(0));
  // The smallest int has no positive counterpart, so simply negating it would overflow. The wallet
  // must treat it as a very large credit and stop at the maximum.
  wallet.Reduce(std::numeric_limits<int>::min());  // a negative reduction saturates too
  EXPECT_EQ(wallet.Coins(), std::numeric_limits<int>::max());
  wallet.AddCoins(3);
  wallet.Save();
  EXPECT_EQ(save.GetInt("CointsValueKey", -1), std::numeric_limits<int>::max());
}

TEST_F(LevelCoinsTest, ThreeCoinsArrivingInOneFrameCreditNineWithBoundedBumps) {
  CoinsController wallet(save);
  std::vector<CoinFlight::CoinId> returned;
  game::CoinFlightSettings settings;
  settings.valueAddScale = 0.5f;
  settings.maxScale = 2.0f;
  // The flight gives a coin back through this callback when it is done with it, which lets the
  // test see which coins ended and in what order.
  CoinFlight flight(settings, [&](CoinFlight::CoinId id) { returned.push_back(id); });
  flight.Setup(&wallet);
  Vec3 icon{500, 900, 0};
  // These start 10, 20 and 30 units from the icon, close enough to arrive within a single tick.
  // The coin added next starts over 1000 units away and has to stay in flight.
  for (CoinFlight::CoinId id : {1, 2, 3}) flight.Add(id, icon + Vec3{10.0f * static_cast<float>(id), 0, 0});
  flight.Add(4, {0, 0, 0});
  flight.Tick(1.0f / 60, icon);
  EXPECT_EQ(returned, (std::vector<CoinFlight::CoinId>{1, 2, 3}));
  // Each arrival credits 3 coins, and the level's reward counts the same 9.
  EXPECT_EQ(wallet.Coins(), 9);
  EXPECT_EQ(flight.LevelCoinsReward(), 9);
  // The limit applies to the length of the scale, not to each axis: (1, 1, 1) is already about
  // 1.73 long, so one bump of 0.5 would pass 2.
  EXPECT_NEAR(flight.IconScale().Length(), 2.0f, 1e-5f);  // each bump clamped to the longest scale
  ASSERT_EQ(flight.Coins().size(), 1u);
  // The far coin curves in over the next frames.
  for (int f = 0; f < 120 && !flight.Coins().empty(); ++f) flight.Tick(1.0f / 60, icon);
  EXPECT_EQ(wallet.Coins(), 12);
}

TEST_F(LevelCoinsTest, AfterTheLevelEndsCoinsReturnUncredited) {
  CoinsController wallet(save);
  std::vector<CoinFlight::CoinId> returned;
  CoinFlight flight({}, [&](CoinFlight::CoinId id) { returned.push_back(id); });
  flight.Setup(&wallet);
  flight.Add(7, {0, 0, 0});
  flight.Add(8, {10, 10, 0});
  // Hands back the coins in flight in the order they were added, pays nothing for them and closes
  // the flight to new ones.
  flight.Clear();
  EXPECT_EQ(returned, (std::vector<CoinFlight::CoinId>{7, 8}));
  EXPECT_FALSE(flight.Add(9, {0, 0, 0}));  // a coin spawned after the end goes straight back
  EXPECT_EQ(returned.back(), 9u);
  // A full second would be time to arrive, so an unchanged wallet shows that nothing is left in
  // flight.
  flight.Tick(1.0f, {0, 0, 0});
  EXPECT_EQ(wallet.Coins(), 0);
  flight.AddCoin(20);  // the fail screen's consolation coins still count
  EXPECT_EQ(wallet.Coins(), 20);
  flight.Setup(&wallet);  // the next level opens it again
  EXPECT_TRUE(flight.Add(10, {0, 0, 0}));
}

TEST_F(LevelCoinsTest, TheIconsScaleSettlesEvenAfterALongFrame) {
  CoinFlight flight({}, nullptr);
  // Neither a callback nor a wallet is needed here, because no coin is added and only the icon's
  // scale is tested.
  flight.Setup(nullptr);
  flight.SetIconScale({2, 2, 2});
  flight.Tick(1.0f, {0, 0, 0});  // a factor of 5 unclamped would throw it to -3
  EXPECT_EQ(flight.IconScale(), Vec3::One());
  flight.SetIconScale({2, 2, 2});
  flight.Tick(0.1f, {0, 0, 0});
  // With the factor of 5 per second, 0.1 s covers half the way from 2 back to 1, which gives 1.5.
  EXPECT_NEAR(flight.IconScale().x, 1.5f, 1e-6f);
}

#include "game/IGameState.h"
#include "game/Tick.h"
#include "game/level/coins/CoinsAsset.h"
#include "tests/support/TestEngine.h"

namespace {

struct States : game::IGameStateChanger {
  engine::Event<game::GameState> changed;
  game::GameState state = game::GameState::None;
  engine::Event<game::GameState>& OnStateChanged() override { return changed; }
  game::GameState CurrentState() const override { return state; }
  void SetState(game::GameState s) override {
    // The state is stored before the notice goes out, so a listener that asks for CurrentState
    // gets the new one.
    state = s;
    changed.Raise(s);
  }
};

// Records who registered and never ticks them, so the test can check the registration by itself.
struct Ticks : game::IUpdater {
  std::vector<game::ITickable*> added;
  void AddTo(game::ITickable& t) override { added.push_back(&t); }
  void RemoveFrom(game::ITickable&) override {}
};

}  // namespace

TEST_F(LevelCoinsTest, TheWalletFollowsTheLevelsStates) {
  States states;
  save.SetInt("CointsValueKey", 30);
  game::CoinsController wallet(save, &states);
  states.SetState(game::GameState::Setup);
  EXPECT_EQ(wallet.Coins(), 30);
  wallet.AddCoins(12);
  EXPECT_EQ(save.GetInt("CointsValueKey", -1), 30);  // crediting does not save
  states.SetState(game::GameState::GameSave);
  EXPECT_EQ(save.GetInt("CointsValueKey", -1), 42);
  states.SetState(game::GameState::GameComplete);
  EXPECT_EQ(wallet.Coins(), 0);
  EXPECT_EQ(save.GetInt("CointsValueKey", -1), 0);
  wallet.Destroy();
  // These 5 coins are in the wallet but must not reach the file: after Destroy the GameSave below
  // is no longer heard, and the saved 0 stays.
  wallet.AddCoins(5);
  states.SetState(game::GameState::GameSave);
  EXPECT_EQ(save.GetInt("CointsValueKey", -1), 0);
}

TEST_F(LevelCoinsTest, TheCoinAssetTicksWithTheLevelAndClearsAtItsEnd) {
  engine::TestEngine engine;
  States states;
  Ticks ticks;
  CoinsController wallet(save);
  engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  engine::GameObject* icon = engine::GameObject::Create("Icon", &canvasObject->transform());
  auto& rect = engine::RectTransform::Require(*icon);
  game::CoinsAsset coins;
  // Setup registers the asset for ticks and for state changes, so it needs the canvas and the icon
  // to exist already.
  coins.Setup(ticks, states, &rect, &wallet, canvas);
  ASSERT_EQ(ticks.added.size(), 1u);
  EXPECT_EQ(ticks.added[0], static_cast<game::ITickable*>(&coins));
  engine::GameObject* coin = engine::GameObject::Create("Coin");
  coins.AddCoinsToList(coin);
  // The coin is moved under the canvas, which puts it in the same hierarchy as the icon it flies
  // to.
  EXPECT_EQ(coin->transform().parent(), &canvasObject->transform());
  states.SetState(game::GameState::GameFail);
  EXPECT_TRUE(coins.Closed());
  // GameFail both closes the asset and empties it; the one coin still under way is gone from the
  // list without being credited.
  EXPECT_EQ(coins.InFlight(), 0u);
  coins.AddCoin(17);  // the fail screen's consolation coins
  EXPECT_EQ(wallet.Coins(), 17);
  // Coins added directly still count towards the level's reward after closing. The total is
  // exactly 17, so the cleared coin paid nothing.
  EXPECT_EQ(coins.LevelCoinsReward(), 17);
}
