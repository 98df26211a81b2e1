/*
 * Tests the trigger grid alone, with no engine or scene objects. Entries are spheres with an owner
 * number, a layer and an on/off flag; sweeps, overlaps and raycasts report entry ids, which are
 * turned back into owners or centres through Get. A sweep gives each contact as u, the fraction of
 * the path covered. Output vectors are cleared before reuse, so each size counts one query.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/TriggerGrid.h"

using namespace engine;
using namespace engine::physics;

namespace {

// Sorts the owners, so comparisons do not depend on the order in which a sweep reports its hits.
std::vector<std::uint32_t> Owners(const TriggerGrid& grid, const std::vector<TriggerGrid::SweepHit>& hits) {
  std::vector<std::uint32_t> out;
  for (auto& h : hits) out.push_back(grid.Get(h.entry).owner);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(PhysicsGrid, SweepFindsEntriesOnThePathWithTheirFirstContact) {
  TriggerGrid grid(0.5f);
  for (int i = 0; i < 10; ++i) grid.Add({float(i), 0, 0}, 0.1f, std::uint32_t(i), 0, true);
  grid.Add({3, 1, 0}, 0.1f, 100, 0, true);  // beside the path
  std::vector<TriggerGrid::SweepHit> hits;
  // The path is 10.5 long. For the entry at x = 3 contact comes at 2.85, so u = 3.85 / 10.5 =
  // 0.367. Even the last entry, touched at 8.85, lies before the end.
  grid.Sweep({-1, 0, 0}, {9.5f, 0, 0}, 0.05f, kAllLayers, hits);
  EXPECT_EQ(Owners(grid, hits), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (auto& h : hits) {
    const float x = grid.Get(h.entry).center.x;
    EXPECT_NEAR(-1 + 10.5f * h.u, x - 0.15f, 1e-4f);  // first contact is one radius sum short of the centre
  }
}

TEST(PhysicsGrid, SweepStartingInsideAnEntryMeetsItAtZeroAndANearMissIsNoContact) {
  TriggerGrid grid;
  grid.Add({0, 0, 0}, 0.5f, 1, 0, true);
  grid.Add({2, 0.31f, 0}, 0.2f, 2, 0, true);  // passes 0.01 beside the path of a radius-0.1 sphere
  std::vector<TriggerGrid::SweepHit> hits;
  grid.Sweep({0.2f, 0, 0}, {4, 0, 0}, 0.1f, kAllLayers, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(grid.Get(hits[0].entry).owner, 1u);
  // The start is 0.2 from the centre, inside the radius sum 0.6, so contact is at the very
  // beginning of the path.
  EXPECT_EQ(hits[0].u, 0.0f);
}

TEST(PhysicsGrid, LongDiagonalSweepVisitsEachEntryOnce) {
  TriggerGrid grid(0.25f);
  std::uint32_t id = 0;
  for (int i = 0; i < 200; ++i) grid.Add({i * 0.5f, i * 0.5f, i * 0.25f}, 0.1f, id++, 0, true);
  std::vector<TriggerGrid::SweepHit> hits;
  // Runs through all 200 centres, the last at (99.5, 99.5, 49.75), crossing many cells of 0.25 on
  // the way.
  grid.Sweep({-1, -1, -0.5f}, {101, 101, 50.5f}, 0.05f, kAllLayers, hits);
  EXPECT_EQ(hits.size(), 200u);
  auto owners = Owners(grid, hits);
  // The count alone could hide one entry reported twice and another missed. unique only drops
  // neighbouring equals, which works because Owners sorts.
  EXPECT_EQ(std::unique(owners.begin(), owners.end()), owners.end());
}

TEST(PhysicsGrid, MovedEntryIsFoundWhereItWentAndNotWhereItWas) {
  TriggerGrid grid(0.5f);
  auto a = grid.Add({0, 0, 0}, 0.1f, 7, 0, true);
  auto b = grid.Add({0.1f, 0, 0}, 0.1f, 8, 0, true);
  // Takes a out of the cell it shares with b. Its id stays valid after the move.
  grid.Move(a, {10, 0, 0});
  std::vector<TriggerGrid::EntryId> found;
  grid.Overlap({0, 0, 0}, 0.05f, kAllLayers, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], b);
  found.clear();
  grid.Overlap({10, 0, 0}, 0.05f, kAllLayers, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], a);
  // The entry left behind in the first cell is still reachable after the swap inside the cell.
  grid.Move(b, {0.2f, 0, 0});
  found.clear();
  grid.Overlap({0.2f, 0, 0}, 0.01f, kAllLayers, found);
  EXPECT_EQ(found.size(), 1u);
}

TEST(PhysicsGrid, SwitchedOffOrOtherLayerEntriesAreNotFound) {
  TriggerGrid grid;
  auto a = grid.Add({0, 0, 0}, 0.1f, 1, 3, true);
  // Same place and size but another layer, so it must stay findable while the first entry is off.
  grid.Add({0, 0, 0}, 0.1f, 2, 4, true);
  grid.SetEnabled(a, false);
  std::vector<TriggerGrid::EntryId> found;
  grid.Overlap({0, 0, 0}, 0.1f, LayerBit(3), found);
  EXPECT_TRUE(found.empty());
  EXPECT_FALSE(grid.AnyOverlap({0, 0, 0}, 0.1f, LayerBit(3)));
  EXPECT_TRUE(grid.AnyOverlap({0, 0, 0}, 0.1f, LayerBit(4)));
  EXPECT_FALSE(grid.Raycast({-5, 0, 0}, {1, 0, 0}, 10, LayerBit(3)).has_value());
  grid.SetEnabled(a, true);
  EXPECT_TRUE(grid.AnyOverlap({0, 0, 0}, 0.1f, LayerBit(3)));
  EXPECT_EQ(grid.Layers(), LayerBit(3) | LayerBit(4));
}

TEST(PhysicsGrid, RaycastReturnsTheNearestEntryEvenWhenABigOneSitsInAnotherCell) {
  TriggerGrid grid(0.5f);
  grid.Add({6, 0, 0}, 0.1f, 1, 0, true);
  grid.Add({8, 3, 0}, 3.5f, 2, 0, true);  // centre far off the ray, surface reaches it at x ~ 6.2
  // The nearest entry is added last, so insertion order cannot give the right answer by chance.
  grid.Add({4, 0, 0}, 0.1f, 3, 0, true);
  auto hit = grid.Raycast({0, 0, 0}, {1, 0, 0}, 100, kAllLayers);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(grid.Get(hit->entry).owner, 3u);
  EXPECT_NEAR(hit->hit.distance, 3.9f, 1e-4f);
  EXPECT_NEAR(hit->hit.normal.x, -1, 1e-4f);
  // Beyond maxDistance nothing counts; starting inside a sphere does not hit it.
  EXPECT_FALSE(grid.Raycast({0, 0, 0}, {1, 0, 0}, 3.8f, kAllLayers).has_value());
  // From x = 4 the sphere around the start is skipped. The next surfaces are at 5.9 and about 6.2,
  // so the small one wins narrowly.
  auto fromInside = grid.Raycast({4, 0, 0}, {1, 0, 0}, 100, kAllLayers);
  ASSERT_TRUE(fromInside.has_value());
  EXPECT_EQ(grid.Get(fromInside->entry).owner, 1u);
}

TEST(PhysicsGrid, RemovedEntriesAreGoneAndTheirIdsReused) {
  TriggerGrid grid;
  auto a = grid.Add({0, 0, 0}, 0.1f, 1, 5, true);
  grid.Remove(a);
  EXPECT_EQ(grid.Count(), 0u);
  // The layer mask loses a layer once its last entry is gone.
  EXPECT_EQ(grid.Layers(), 0u);
  EXPECT_FALSE(grid.AnyOverlap({0, 0, 0}, 1, kAllLayers));
  auto b = grid.Add({1, 0, 0}, 0.1f, 2, 0, true);
  // An id kept after Remove may come to name a different entry, as here, so callers must drop it.
  EXPECT_EQ(a, b);
  EXPECT_EQ(grid.Get(b).owner, 2u);
}

TEST(PhysicsGrid, FarAwayQueriesAndNonFiniteCoordinatesAreHarmless) {
  TriggerGrid grid;
  grid.Add({0, 0, 0}, 0.1f, 1, 0, true);
  std::vector<TriggerGrid::SweepHit> hits;
  grid.Sweep({1e9f, 0, 0}, {2e9f, 0, 0}, 1, kAllLayers, hits);
  EXPECT_TRUE(hits.empty());
  // Every ordered comparison with NaN is false, and turning NaN into an integer is undefined in
  // C++; the query is expected to answer false.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(grid.AnyOverlap({nan, 0, 0}, 1, kAllLayers));
}
