/*
 * Checks the life of a Singleton: made on first use, found if one already stands in the scene, and
 * refused once it has been destroyed. Each test makes its own TestEngine inside its body, because
 * the quitting state belongs to one engine run and must not leak into the next.
 */
#include <gtest/gtest.h>

#include "engine/Find.h"
#include "tests/support/TestEngine.h"
#include "game/services/Singleton.h"

using namespace game;

namespace {
// A minimal component to test with. kTypeName supplies the name that follows "[SINGLETON]" on the
// object made for it.
struct Jukebox : Singleton<Jukebox> {
  static constexpr const char* kTypeName = "Jukebox";
  int plays = 0;
};

class SingletonTest : public ::testing::Test {
 protected:
};
}  // namespace

TEST_F(SingletonTest, MadeOnceOnAPersistentObject) {
  engine::TestEngine engine;
  Jukebox* a = Jukebox::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name, "[SINGLETON]Jukebox");
  EXPECT_EQ(a->gameObject()->scene(), engine.scenes().PersistentData());
  EXPECT_EQ(Jukebox::Instance(), a);
  EXPECT_EQ(engine::FindAllComponents<Jukebox>().size(), 1u);
}

TEST_F(SingletonTest, AnExistingComponentIsAdopted) {
  engine::TestEngine engine;
  // The component is placed before the first call to Instance, which must find it rather than make
  // a second.
  auto* placed = engine::GameObject::Create("placed")->AddComponent<Jukebox>();
  EXPECT_EQ(Jukebox::Instance(), placed);
}

TEST_F(SingletonTest, ADestroyedInstanceIsNeverHandedOut) {
  engine::TestEngine engine;
  Jukebox* a = Jukebox::Instance();
  engine::Destroy(a->gameObject());
  // Pending destruction already counts: callers get nothing.
  EXPECT_EQ(Jukebox::Instance(), nullptr);
  engine.Step();
  // Destroying the instance is taken as the end of the run, so later calls return null instead of
  // creating a new one.
  EXPECT_TRUE(Jukebox::IsApplicationQuitting());
  EXPECT_EQ(Jukebox::Instance(), nullptr);
  EXPECT_EQ(Jukebox::Existing(), nullptr);
  EXPECT_EQ(engine::FindObject("[SINGLETON]Jukebox"), nullptr);
}

TEST_F(SingletonTest, QuittingCreatesNothingForTheRestOfTheRun) {
  {
    engine::TestEngine engine;
    Jukebox* first = Jukebox::Instance();
    ASSERT_NE(first, nullptr);
    engine::Destroy(first->gameObject());
    engine.Step();
    EXPECT_EQ(Jukebox::Instance(), nullptr);
    EXPECT_EQ(engine::FindObject("[SINGLETON]Jukebox"), nullptr);
    engine.Step();
    EXPECT_EQ(Jukebox::Instance(), nullptr);
  }
  // The inner block has ended the first engine by now, and starting another clears the quitting
  // state.
  engine::TestEngine next;  // a new run starts afresh
  EXPECT_NE(Jukebox::Instance(), nullptr);
}
