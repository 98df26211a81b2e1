/*
 * Pins the numbers and names of the game states, and shows that one object can serve several tick
 * kinds, each found by dynamic_cast from their common base.
 */
#include <gtest/gtest.h>

#include "game/GameState.h"
#include "game/Tick.h"

using namespace game;

namespace {
// A ticker of two kinds is still one registrant: the updater tells its kinds apart by testing
// them in order.
struct Both : ITick, ITickLate {
  int ticks = 0, lates = 0;
  void Tick() override { ++ticks; }
  void TickLate() override { ++lates; }
};
}  // namespace

TEST(GameStateTest, ValuesAndNames) {
  const std::vector<std::pair<GameState, int>> values = {
      {GameState::None, 0},     {GameState::Setup, 1},        {GameState::Tutorial, 2}, {GameState::GameLoop, 3},
      {GameState::GameFail, 4}, {GameState::GameComplete, 5}, {GameState::GameSave, 6},
  };
  for (const auto& [state, value] : values) EXPECT_EQ(static_cast<int>(state), value) << ToString(state);
  EXPECT_STREQ(ToString(GameState::GameComplete), "GameComplete");
  // A number outside the enum still gets a printable name.
  EXPECT_STREQ(ToString(static_cast<GameState>(42)), "Unknown");
}

TEST(GameStateTest, OneTickerMayImplementSeveralKinds) {
  Both both;
  // This conversion compiles only while both kinds share a single ITickable base; two separate
  // copies would make it ambiguous.
  ITickable& registrant = both;
  EXPECT_NE(dynamic_cast<ITick*>(&registrant), nullptr);
  EXPECT_EQ(dynamic_cast<ITickFixed*>(&registrant), nullptr);
  EXPECT_NE(dynamic_cast<ITickLate*>(&registrant), nullptr);
  dynamic_cast<ITick&>(registrant).Tick();
  EXPECT_EQ(both.ticks, 1);
}
