/*
 * Pins down the small helper functions for number text, containers, random choices, layer masks,
 * vectors, circles and colours, mostly through tables of inputs and results. The helpers are
 * independent of each other, so the tests can be read in any order. A test engine is created where
 * a helper needs the run's random source or layer names, and queued draws make the random results
 * exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include "tests/support/TestEngine.h"
#include "game/utils/Extension.h"
#include "game/utils/ExtensionDraw.h"
#include "game/utils/ExtensionList.h"
#include "game/utils/ExtensionSprite.h"
#include "game/utils/ExtensionString.h"
#include "game/utils/ExtensionVector.h"
#include "engine/physics/Physics.h"
#include "game/utils/LayerMaskExtension.h"

using namespace game;
using engine::Vec2;
using engine::Vec3;

TEST(FormatNumberTest, Table) {
  // Below 10,000 the value is rounded to one decimal, so 1255 gives 1.3K and 9999 gives 10K, while
  // the halfway value 1050 goes down to 1K. From 10,000 up digits are cut, so 99999 stays 99.9K
  // and 999999 stays 999K instead of reaching the next unit early. Billions keep two decimals,
  // also cut: 2147483647, the largest 32-bit int, gives 2.14B.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "0"},           {-42, "-42"},         {999, "999"},         {1000, "1K"},
      {1049, "1K"},       {1050, "1K"},         {1099, "1.1K"},       {1255, "1.3K"},
      {9999, "10K"},      {10000, "10K"},       {12345, "12.3K"},     {99999, "99.9K"},
      {100000, "100K"},  {100499, "100K"},     {101000, "101K"},     {999999, "999K"},
      {1000000, "1M"},    {2500000, "2.5M"},    {10000000, "10M"},    {123456789, "123M"},
      {999999999, "999M"}, {1000000000, "1B"},  {1234567890, "1.23B"}, {2147483647, "2.14B"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(ExtensionString::FormatNumber(n), text) << n;
}

TEST(ExtensionListTest, EmptyCollectionsGiveNothing) {
  engine::TestEngine engine;
  std::vector<int> empty;
  EXPECT_FALSE(ExtensionList::Dequeue(empty));
  EXPECT_FALSE(ExtensionList::Peek(empty));
  EXPECT_FALSE(ExtensionList::Last(empty));
  EXPECT_FALSE(ExtensionList::Trim(empty));
  EXPECT_FALSE(ExtensionList::GetRandomItem(empty));
  // An empty collection must not use up a random draw, or the draws that follow would shift.
  EXPECT_EQ(engine.random().Draws(), 0);
  std::map<std::string, int> map;
  EXPECT_FALSE(ExtensionList::KeyByValue(map, 3));
}

TEST(ExtensionListTest, Operations) {
  engine::TestEngine engine;
  std::vector<int> list{4, 7, 9, 7};
  EXPECT_EQ(*ExtensionList::Peek(list), 4);
  EXPECT_EQ(*ExtensionList::Last(list), 7);
  // Trim removes the first element equal to the last one, which stands earlier.
  EXPECT_EQ(*ExtensionList::Trim(list), 7);
  // The rest keep their order; the last element itself stays.
  EXPECT_EQ(list, (std::vector<int>{4, 9, 7}));
  EXPECT_EQ(*ExtensionList::Dequeue(list), 4);
  EXPECT_EQ(list, (std::vector<int>{9, 7}));

  std::deque<Vec3> queue{{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(*ExtensionList::Dequeue(queue), Vec3(1, 2, 3));
  EXPECT_EQ(queue.size(), 1u);

  const int array[] = {10, 20, 30};
  // Queued draws are used in order and serve as indices here: 2 picks 30, then 0 picks 10.
  engine.random().QueueInt(2);
  engine.random().QueueInt(0);
  EXPECT_EQ(*ExtensionList::GetRandomItem(array), 30);
  EXPECT_EQ(*ExtensionList::GetRandomItem(array), 10);

  std::map<std::string, int> map{{"a", 1}, {"b", 2}, {"c", 2}};
  // Both b and c hold 2. A std::map is walked in key order, so the first match is b.
  EXPECT_EQ(*ExtensionList::KeyByValue(map, 2), "b");
}

TEST(RandomBoolTest, DrawsFromOneToOptionsLessOne) {
  {
    engine::TestEngine engine;
    engine.UseSeededRandom(7);
    // With two options the only possible draw is 1, and the result is whether the draw is below
    // the first argument. 1 < 1 is false and 1 < 2 is true, so all 50 rounds agree whatever the
    // seed.
    for (int i = 0; i < 50; ++i) {
      EXPECT_FALSE(Extension::RandomBool(1, 2));
      EXPECT_TRUE(Extension::RandomBool(2, 2));
    }
  }
  // Created after the block above has closed, so the two engines do not overlap. With one option
  // or fewer there is no range to draw from, and the answer is false without a draw, even for a
  // first argument of 5.
  engine::TestEngine scripted;
  EXPECT_FALSE(Extension::RandomBool(5, 1));
  EXPECT_FALSE(Extension::RandomBool(5, 0));
  EXPECT_FALSE(Extension::RandomBool(5, -3));
  EXPECT_EQ(scripted.random().Draws(), 0);
  // The boundary for 4: a draw of 3 is below it and counts, a draw of 4 does not.
  scripted.random().QueueInt(3);
  EXPECT_TRUE(Extension::RandomBool(4, 10));
  scripted.random().QueueInt(4);
  EXPECT_FALSE(Extension::RandomBool(4, 10));
}

TEST(LayerMaskTest, Table) {
  struct Case {
    std::uint32_t mask;
    int layer;
    bool included;
  };
  // Layer numbers wrap at 32, so 33 means bit 1, 32 means bit 0 and -1 means bit 31.
  const std::vector<Case> cases = {
      {0b10, 1, true}, {0b10, 33, true}, {0b10, 0, false}, {0x80000000u, -1, true}, {0x80000000u, 31, true},
      {0, -1, false},  {1, 32, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LayerMaskExtension::Includes(c.mask, c.layer), c.included) << c.mask << " " << c.layer;
    // The signed overload has to agree for the same bits, including 0x80000000, which is a
    // negative number there.
    EXPECT_EQ(LayerMaskExtension::Includes(static_cast<std::int32_t>(c.mask), c.layer), c.included);
  }
  EXPECT_EQ(LayerMaskExtension::Inverse(0x0000FFFFu), 0xFFFF0000u);
  EXPECT_EQ(LayerMaskExtension::Inverse(std::int32_t{0}), -1);
  EXPECT_EQ(LayerMaskExtension::Combined(0b01u, 0b10u), 0b11u);
  engine::TestEngine run;  // layer names are the run's
  EXPECT_TRUE(LayerMaskExtension::Includes(1u, std::string("Default")));
  // An unknown name is layer -1, which selects bit 31.
  EXPECT_TRUE(LayerMaskExtension::Includes(0x80000000u, std::string("NoSuchLayer")));
  EXPECT_FALSE(LayerMaskExtension::Includes(0x7FFFFFFFu, std::string("NoSuchLayer")));
  ASSERT_TRUE(engine::Layers::SetName(30, "UtilsTestLayer"));
  EXPECT_TRUE(LayerMaskExtension::Includes(1u << 30, std::string("UtilsTestLayer")));
  engine::Layers::SetName(30, "");
  // With no layers to check, "all" holds even for an empty mask and "any" fails even for a full
  // one.
  EXPECT_TRUE(LayerMaskExtension::IncludesAll(0u, std::vector<int>{}));
  EXPECT_FALSE(LayerMaskExtension::IncludesAny(~0u, std::vector<int>{}));
  EXPECT_TRUE(LayerMaskExtension::IncludesAll(0b110u, std::vector<int>{1, 2}));
  EXPECT_FALSE(LayerMaskExtension::IncludesAll(0b110u, std::vector<int>{1, 3}));
  EXPECT_TRUE(LayerMaskExtension::IncludesAny(0b110u, std::vector<int>{0, 2}));
  // "Nope" resolves to bit 31, which this mask lacks, so the match comes from Default on bit 0.
  EXPECT_TRUE(LayerMaskExtension::IncludesAny(1u, std::vector<std::string>{"Nope", "Default"}));
}

TEST(ExtensionVectorTest, Angles) {
  EXPECT_FLOAT_EQ(ExtensionVector::Angle(Vec2(0, 1)), 90);
  // For a Vec3 the angle is taken in the x-z plane and y is ignored: (-1, 5, 0) points along -x,
  // hence 180.
  EXPECT_FLOAT_EQ(ExtensionVector::Angle(Vec3(-1, 5, 0)), 180);
  EXPECT_FLOAT_EQ(ExtensionVector::Angle(Vec3(0, 0, -2)), -90);
  // The angle runs from the second point to the first; swapped, the same points would give -135.
  EXPECT_FLOAT_EQ(ExtensionVector::Direction(Vec2(1, 1), Vec2(0, 0)), 45);
}

TEST(ExtensionVectorTest, CrossTable) {
  struct Case {
    Vec2 a, b, c, d;
    bool hit;
    Vec2 at;
  };
  // The last column is read only for hits, so the misses leave it empty. Horizontal, vertical and
  // zero-length input is listed because a line's slope is 0, infinite or undefined there.
  const std::vector<Case> cases = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},      // diagonals
      {{0, 1}, {5, 1}, {2, -3}, {2, 4}, true, {2, 1}},     // horizontal A-B: the special branch
      {{1, 0}, {1, 5}, {0, 3}, {4, 3}, true, {1, 3}},      // vertical A-B
      {{0, 0}, {1, 1}, {0, 1}, {1, 2}, false, {}},         // parallel
      {{0, 1}, {5, 1}, {0, 3}, {4, 3}, false, {}},         // both horizontal
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, false, {}},         // the same line
      {{0, 0}, {0, 0}, {0, 1}, {1, 2}, false, {}},         // no line through A, B
  };
  for (const auto& c : cases) {
    auto r = ExtensionVector::Cross(c.a, c.b, c.c, c.d);
    // ASSERT, because the lines below read through r and must not run without a value.
    ASSERT_EQ(r.has_value(), c.hit);
    if (c.hit) {
      EXPECT_NEAR(r->x, c.at.x, 1e-5);
      EXPECT_NEAR(r->y, c.at.y, 1e-5);
    }
  }
  // The Vec3 form works on x and z and returns y as 0: the heights 7, -1 and 3 have no effect, and
  // the diagonals meet at (1, 1).
  auto r3 = ExtensionVector::Cross(Vec3(0, 7, 0), Vec3(2, 7, 2), Vec3(0, -1, 2), Vec3(2, 3, 0));
  ASSERT_TRUE(r3);
  EXPECT_NEAR(r3->x, 1, 1e-5);
  EXPECT_EQ(r3->y, 0);
  EXPECT_NEAR(r3->z, 1, 1e-5);
  EXPECT_FALSE(ExtensionVector::Cross(Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(0, 0, 1), Vec3(1, 0, 2)));
}

TEST(ExtensionVectorTest, Sides) {
  // n = (-d.z, d.y, d.x) for a segment along x is (0, 0, 1): sides are told apart along z.
  EXPECT_TRUE(ExtensionVector::IsPointsOnDifferentSides({0, 0, 0}, {1, 0, 0}, {0.5f, 0, 1}, {0.5f, 0, -1}));
  EXPECT_FALSE(ExtensionVector::IsPointsOnDifferentSides({0, 0, 0}, {1, 0, 0}, {0.5f, 0, 1}, {0.5f, 0, 2}));
  // A point on the line itself has a dot product of 0, which does not count as a different side.
  EXPECT_FALSE(ExtensionVector::IsPointsOnDifferentSides({0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 2}));
  EXPECT_TRUE(ExtensionVector::AreLineSegmentsIntersectingDotProduct({0, 0, 0}, {2, 0, 0}, {1, 0, -1}, {1, 0, 1}));
  // The points (3, 0, -1) and (3, 0, 1) do lie on both sides of the x axis, but the first segment
  // ends at x = 2, so both its ends are on one side of the second. The sides have to be tested
  // both ways round.
  EXPECT_FALSE(ExtensionVector::AreLineSegmentsIntersectingDotProduct({0, 0, 0}, {2, 0, 0}, {3, 0, -1}, {3, 0, 1}));
}

TEST(ExtensionDrawTest, CircleSizesItsOwnPoints) {
  std::vector<Vec3> points;  // too small: the call sizes it
  ExtensionDraw::CirclePoints(points, 2, 0.5f);
  ASSERT_EQ(points.size(), 361u);
  // Index is degrees, starting on +z and turning toward +x: x is r sin and z is r cos, so 90 gives
  // (2, 0).
  EXPECT_NEAR(points[0].x, 0, 1e-6);
  EXPECT_NEAR(points[0].z, 2, 1e-6);
  EXPECT_NEAR(points[90].x, 2, 1e-6);
  EXPECT_NEAR(points[90].z, 0, 1e-6);
  EXPECT_NEAR(points[360].x, points[0].x, 1e-5);
  EXPECT_NEAR(points[360].z, points[0].z, 1e-5);
  for (const auto& p : points) EXPECT_EQ(p.y, 0.5f);
  std::vector<Vec3> big(500);
  // A buffer that is too large is cut down as well, so no stale points remain after the circle.
  ExtensionDraw::CirclePoints(big, 1, 0);
  EXPECT_EQ(big.size(), 361u);
}

TEST(ExtensionSpriteTest, OpacityKeepsColour) {
  // Being constexpr, this line compiles only while SetOpacity can be evaluated at compile time.
  constexpr engine::Color c = ExtensionSprite::SetOpacity({0.1f, 0.2f, 0.3f, 1}, 0.25f);
  EXPECT_EQ(c, (engine::Color{0.1f, 0.2f, 0.3f, 0.25f}));
}
