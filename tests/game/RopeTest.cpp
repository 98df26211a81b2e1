/*
 * Checks the curve of a hanging rope and the chain of objects laid along it. The early tests take
 * the curve alone: its points, its length, the search for the sag that makes it one unit long, and
 * the lookup table that answers in place of the search. The later ones place joints along the
 * curve, then run a ChainController in a test engine: move the two end points, run a step, read
 * the links and joints back. The table is static and outlives a test, so tests that check how it
 * is built clear it first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Templates.h"
#include "tests/support/TestEngine.h"
#include "game/view/ChainController.h"
#include "game/view/QuadRope.h"

using namespace game;
using engine::GameObject;
using engine::Vec3;

namespace {
// Arc length by summing the chords of a fine polyline over the curve.
double NumericLength(RopePoint target, double sag, int steps = 200000) {
  // Chords are never longer than the arc they span, so this sum approaches the true length from
  // below and gets closer as the steps grow. It uses nothing but At, which makes it an independent
  // check on the closed formula.
  double sum = 0;
  RopePoint p = QuadRope::At(0, target, sag);
  for (int i = 1; i <= steps; ++i) {
    RopePoint q = QuadRope::At(double(i) / steps, target, sag);
    sum += std::hypot(q.x - p.x, q.y - p.y);
    p = q;
  }
  return sum;
}
}  // namespace

// The curve starts at the origin and ends on the target, while the sag is measured at the middle.
// For the target (0.6, 0.2) the straight line is at 0.1 halfway, so a sag of 0.3 puts the curve at
// -0.2 there.
TEST(QuadRopeTest, CurvePoints) {
  const RopePoint t{0.6, 0.2};
  EXPECT_EQ(QuadRope::At(0, t, 0.3), (RopePoint{0, 0}));
  const RopePoint end = QuadRope::At(1, t, 0.3);
  EXPECT_DOUBLE_EQ(end.x, 0.6);
  EXPECT_DOUBLE_EQ(end.y, 0.2);
  const RopePoint mid = QuadRope::At(0.5, t, 0.3);
  EXPECT_DOUBLE_EQ(mid.y, 0.1 - 0.3);  // d below the straight line
}

TEST(QuadRopeTest, LengthsAgreeWithNumericalIntegration) {
  struct Case {
    RopePoint target;
    double sag;
  };
  // The cases lean on the edges of a closed formula: a sag of zero or nearly zero, a target
  // straight above or almost so, a negative sag that bows upward, a target below the origin, and
  // one 2 units away.
  const std::vector<Case> cases = {
      {{0.5, 0}, 0.2},     {{0.3, 0.4}, 0.1},  {{0.9, -0.2}, 0.05}, {{0.2, 0.1}, 0.45},
      {{0.01, 0}, 0.48},   {{1e-4, 0.3}, 0.4}, {{0.7, 0.7}, 1e-5},  {{0.5, 0.1}, -0.2},
      {{2.0, 0}, 0.01},    {{0.0, 0.5}, 0.3},  {{0.8, 0.1}, 0},     {{0.05, -0.9}, 0.02},
  };
  for (const auto& c : cases) {
    const double closed = QuadRope::GetCurveRectified(c.target, c.sag);
    const double numeric = NumericLength(c.target, c.sag);
    // The tolerance is absolute up to length 1 and relative beyond it: a curve about 2 long may be
    // off by about 2e-7.
    EXPECT_NEAR(closed, numeric, 1e-7 * std::max(1.0, numeric)) << c.target.x << "," << c.target.y << " d=" << c.sag;
  }
}

TEST(QuadRopeTest, SearchFindsTheSagOfUnitLength) {
  // These targets are all nearer than 1 unit, the farthest being (0.9, 0.1) at about 0.906. A
  // curve of unit length therefore has slack to use up, and its sag must be above zero.
  for (RopePoint t : {RopePoint{0.5, 0}, RopePoint{0.3, 0.4}, RopePoint{0.9, 0.1}, RopePoint{0.05, 0.2}}) {
    const double d = QuadRope::CalculateDistanceYAxis(t, 40);
    EXPECT_NEAR(QuadRope::GetCurveRectified(t, d), 1.0, 1e-5) << t.x << "," << t.y;
    EXPECT_GT(d, 0);
  }
  // With 0 or a negative number as the second argument the answer for this target is exactly 0.5,
  // so a useless value still gives a finite sag.
  EXPECT_EQ(QuadRope::CalculateDistanceYAxis({0.5, 0}, 0), 0.5);
  EXPECT_EQ(QuadRope::CalculateDistanceYAxis({0.5, 0}, -3), 0.5);
}

TEST(QuadRopeTest, TableLookupBlendsFourEntries) {
  QuadRope::ClearLut();
  // The second 16 has to match the 16 given to CalculateDistanceYAxis below. The entries are
  // compared almost bit for bit, and another precision would give slightly different sags.
  QuadRope::GenerateLut(16, 16);
  EXPECT_EQ(QuadRope::LutSide(), 16);
  // On a grid point the blend is the entry itself; column 0 stands for tx = 1 / side.
  EXPECT_DOUBLE_EQ(QuadRope::FilteredLut(4.0 / 16, 2.0 / 16), QuadRope::CalculateDistanceYAxis({0.25, 0.125}, 16));
  EXPECT_DOUBLE_EQ(QuadRope::FilteredLut(0, 0), QuadRope::CalculateDistanceYAxis({1.0 / 16, 0}, 16));
  const double a = QuadRope::FilteredLut(4.0 / 16, 2.0 / 16), b = QuadRope::FilteredLut(5.0 / 16, 2.0 / 16);
  // The point 4.5 / 16 lies halfway between two columns and exactly on a row, so the blend of four
  // entries comes down to the plain average of two.
  EXPECT_NEAR(QuadRope::FilteredLut(4.5 / 16, 2.0 / 16), (a + b) / 2, 1e-12);
  // Leaves no 16-wide table behind for the tests that follow.
  QuadRope::ClearLut();
}

TEST(QuadRopeTest, SetTargetReadsTheTableAndClampsUnreachableTargets) {
  QuadRope::ClearLut();
  QuadRope rope;
  // The table is empty here, so this call has to build it with the side asked for, 128.
  rope.SetTarget({0.4, -0.3}, 128, ChainController::TluPrecision);
  EXPECT_EQ(QuadRope::LutSide(), 128);
  EXPECT_NEAR(rope.GetCurveRectified(), 1.0, 5e-3);  // the table's blend is close to unit length
  // The target (3, 4) is 5 units away and a rope of length 1 can't reach it. It is pulled back
  // along its own direction to (3/5, 4/5), and the sag becomes 1e-5, which is almost straight but
  // not zero.
  rope.SetTarget({3, 4}, 128, ChainController::TluPrecision);
  EXPECT_NEAR(rope.GetTarget().x, 0.6, 1e-12);
  EXPECT_NEAR(rope.GetTarget().y, 0.8, 1e-12);
  EXPECT_EQ(rope.Sag(), 1e-5);
  EXPECT_NEAR(rope.GetCurveRectified(), 1.0, 1e-6);
  // A smaller resolution keeps the table; a larger one rebuilds it.
  rope.SetTarget({0.4, 0}, 64, 16);
  EXPECT_EQ(QuadRope::LutSide(), 128);
}

TEST(ChainJointsTest, JointsAreSpacedOneLinkApartAlongTheCurve) {
  QuadRope rope;
  rope.SetTarget({0.5, 0.1}, 128, 16);
  double length = 0;
  auto joints = PlaceChainJoints(rope, 10, 200, &length);
  // Ten links have eleven joints, since both ends count. The first joint is exactly the origin and
  // the last exactly the target.
  ASSERT_EQ(joints.size(), 11u);
  EXPECT_EQ(joints.front(), (RopePoint{0, 0}));
  EXPECT_EQ(joints.back(), rope.GetTarget());
  EXPECT_NEAR(length, rope.GetCurveRectified(), 1e-12);
  // Spacing is measured along the curve, so a chord is a little shorter than a link.
  for (size_t i = 1; i + 1 < joints.size(); ++i) {
    // The loop leaves out the last chord, the one that ends on the target itself. The lower bound
    // of 0.9 links would catch joints that bunch up.
    const double chord = std::hypot(joints[i].x - joints[i - 1].x, joints[i].y - joints[i - 1].y);
    EXPECT_LE(chord, length / 10 + 1e-9);
    EXPECT_GT(chord, 0.9 * length / 10);
  }
  // On a straight rope chords and links agree.
  rope.SetTarget({3, 0}, 128, 16);
  // The target (3, 0) is pulled back to (1, 0), so four links share one unit and the joints stand
  // 0.25 apart.
  auto straight = PlaceChainJoints(rope, 4, 15, &length);
  for (size_t i = 1; i < straight.size(); ++i) EXPECT_NEAR(straight[i].x - straight[i - 1].x, 0.25, 1e-6);
  // Too few samples or links are clamped instead of dividing by zero.
  EXPECT_EQ(PlaceChainJoints(rope, 0, 1, nullptr).size(), 2u);
}

namespace {
// Holds a chain of ten links of 0.1 with its two end points, all at the default position until a
// test moves them. Nothing is placed until a test runs a step, so settings changed before the
// first step are the ones it sees.
class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template adds nothing to a link, because these tests read transforms alone. It must be
    // registered under the name given to _linkTemplate below.
    engine::Templates::Register("Link", [](GameObject&) {});
    start = GameObject::Create("start");
    end = GameObject::Create("end");
    auto* holder = GameObject::Create("chain");
    chain = holder->AddComponent<ChainController>();
    chain->_startChain = start;
    chain->_endChain = end;
    chain->_linkTemplate = "Link";
    chain->_numberOfLinks = 10;
    chain->_linkSize = 0.1f;  // a chain 1 unit long
  }
  // There is no range check here, so a test asserts the number of links before it calls this.
  Vec3 LinkWorld(int i) { return chain->Links()[static_cast<size_t>(i)]->transform().position(); }
  engine::TestEngine engine;
  GameObject* start = nullptr;
  GameObject* end = nullptr;
  ChainController* chain = nullptr;
};
}  // namespace

TEST_F(ChainTest, EndStraightBelowHangsVertically) {
  start->transform().SetPosition({1, 2, 3});
  // The end has the same x and z as the start, so there is no horizontal direction to lay the
  // curve along. Every link must still keep x = 1 and z = 3, and none may rise above the start,
  // although the chain is twice as long as the 0.5 drop.
  end->transform().SetPosition({1, 1.5f, 3});
  engine.Step();
  ASSERT_EQ(chain->Links().size(), 10u);
  EXPECT_EQ(chain->transform().position(), Vec3(1, 2, 3));
  for (int i = 0; i < 10; ++i) {
    const Vec3 p = LinkWorld(i);
    EXPECT_NEAR(p.x, 1, 1e-3) << i;
    EXPECT_NEAR(p.z, 3, 1e-3) << i;
    EXPECT_LE(p.y, 2.0f + 1e-4f);
  }
  EXPECT_NEAR(chain->GetRopeUnitLength(), 1.0, 0.02);
}

TEST_F(ChainTest, EndOutOfReachGivesAStraightChainOfFullLength) {
  start->transform().SetPosition({0, 0, 0});
  end->transform().SetPosition({3, 0, 4});  // 5 units away, the chain is 1 long
  engine.Step();
  ASSERT_EQ(chain->Links().size(), 10u);
  // Joints are given in the flat plane of the rope, in units of the chain's length: x runs toward
  // the end point and y is height. The far joint is therefore (1, 0), whatever the direction in
  // the world.
  const auto& joints = chain->LinkPositions();
  ASSERT_EQ(joints.size(), 11u);
  EXPECT_NEAR(joints.back().x, 1, 1e-6);
  EXPECT_NEAR(joints.back().y, 0, 1e-6);
  for (int i = 0; i < 10; ++i) {
    const Vec3 p = LinkWorld(i);
    // The direction to the end is (0.6, 0, 0.8). Link i sits on its first joint, 0.1 * i along it,
    // which gives 0.06 * i in x and 0.08 * i in z.
    EXPECT_NEAR(p.x, 0.06f * i, 1e-3) << i;
    EXPECT_NEAR(p.z, 0.08f * i, 1e-3) << i;
    EXPECT_NEAR(p.y, 0, 1e-3) << i;
  }
}

TEST_F(ChainTest, EndAtStartHangsInANarrowDeepCurve) {
  start->transform().SetPosition({0, 1, 0});
  end->transform().SetPosition({0, 1, 0});
  engine.Step();
  ASSERT_EQ(chain->Links().size(), 10u);
  double lowest = 0;
  for (const auto& j : chain->LinkPositions()) {
    // With both points in one place the horizontal distance is zero, and a division by it would
    // show up here as an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(j.x) && std::isfinite(j.y));
    lowest = std::min(lowest, j.y);
  }
  // A rope that goes down and comes back to the same point reaches at most half its length, 0.5 in
  // these units.
  EXPECT_LT(lowest, -0.4);  // about half the length below the points
}

TEST_F(ChainTest, ZeroLinkSizeBecomesTinyAndZeroLinksBecomeOne) {
  chain->_linkSize = 0;
  chain->_numberOfLinks = 0;
  start->transform().SetPosition({0, 0, 0});
  // The end is half a link away once the size has been raised to 0.001, so the chain can still
  // reach it.
  end->transform().SetPosition({0.0005f, 0, 0});
  engine.Step();
  EXPECT_EQ(chain->_linkSize, 0.001f);
  EXPECT_EQ(chain->_numberOfLinks, 1);
  EXPECT_EQ(chain->Links().size(), 1u);
  // The scale is the length of the whole chain, here 1 link * 0.001.
  EXPECT_FLOAT_EQ(chain->Scale(), 0.001f);
}

TEST_F(ChainTest, ZeroWorldScaleSkipsTheStep) {
  // One axis at zero is enough to skip the step. No links or joints are made, and the chain
  // recovers on the next step after the scale is restored.
  chain->transform().SetLocalScale({1, 0, 1});
  end->transform().SetPosition({0.3f, -0.2f, 0});
  engine.Step();
  EXPECT_TRUE(chain->Links().empty());
  EXPECT_TRUE(chain->LinkPositions().empty());
  chain->transform().SetLocalScale({1, 1, 1});
  engine.Step();
  EXPECT_EQ(chain->Links().size(), 10u);
}

TEST_F(ChainTest, LinksAreMadeOnlyWhenTheirCountChanges) {
  end->transform().SetPosition({0.5f, 0, 0});
  engine.Step();
  // This must be a copy. A reference to the chain's own list would be compared with itself below
  // and would match even if the links had been remade.
  auto first = chain->Links();
  end->transform().SetPosition({0.4f, -0.1f, 0});
  engine.Step();
  EXPECT_EQ(chain->Links(), first);  // moved, not remade
  // Still points: nothing is placed again.
  const auto joints = chain->LinkPositions();
  engine.Step();
  EXPECT_EQ(chain->LinkPositions(), joints);
  chain->SetCountLink(4);
  engine.Step();
  EXPECT_EQ(chain->Links().size(), 4u);
  // The child count shows that the ten old links have left the chain object too, not just its
  // list.
  EXPECT_EQ(chain->transform().childCount(), 4);
}

TEST_F(ChainTest, NeighbouringLinksStandAtRightAngles) {
  end->transform().SetPosition({0.6f, 0, 0});
  engine.Step();
  const auto& links = chain->Links();
  // Link 0 is turned about its axis by 90 degrees more than link 1.
  const Vec3 side0 = links[0]->transform().rotation() * Vec3(1, 0, 0);
  const Vec3 side1 = links[1]->transform().rotation() * Vec3(1, 0, 0);
  // The tolerance is wide because neighbouring links also lean differently along the curve, so
  // their sides are not exactly perpendicular.
  EXPECT_NEAR(std::fabs(Vec3::Dot(side0, side1)), 0, 0.2);
  // Each link's axis points from the next joint back to its own.
  const Vec3 axis = links[3]->transform().localRotation() * chain->_linkForward;
  const auto& j = chain->LinkPositions();
  const Vec3 toward = Vec3(float(j[3].x - j[4].x), float(j[3].y - j[4].y), 0).Normalized();
  EXPECT_NEAR((axis - toward).Length(), 0, 1e-4);
}

TEST_F(ChainTest, MissingPointsAreReportedOnce) {
  chain->_endChain.Reset();
  // The missing point is met on each of the three frames, so a report without a memory would be
  // logged three times.
  engine.StepFrames(3);
  EXPECT_EQ(engine.log().Count(engine::LogLevel::Error), 1u);
}

#include "engine/render/MeshRenderer.h"
#include "game/view/SlingshotBand.h"

TEST(SlingshotBandTest, TwoBandsHangFromTheForkTipsToThePouch) {
  engine::TestEngine engine;
  RegisterSlingshotBandTemplate();
  auto* slingshot = GameObject::Create("slingshot");
  auto* left = GameObject::Create("forkLeft", &slingshot->transform());
  auto* right = GameObject::Create("forkRight", &slingshot->transform());
  auto* pouch = GameObject::Create("pouch", &slingshot->transform());
  left->transform().SetPosition({-0.3f, 1, 0});
  right->transform().SetPosition({0.3f, 1, 0});
  pouch->transform().SetPosition({0, 0.9f, 0});
  ChainController* a = MakeSlingshotBand(&slingshot->transform(), left, pouch);
  ChainController* b = MakeSlingshotBand(&slingshot->transform(), right, pouch);
  engine.Step();
  // Each band runs from (±0.3, 1) to (0, 0.9), a distance of sqrt(0.09 + 0.01), or about 0.32.
  for (ChainController* band : {a, b}) {
    ASSERT_EQ(band->Links().size(), static_cast<size_t>(kBandLinks));
    EXPECT_NE(band->Links()[0]->GetComponentInChildren<engine::render::MeshRenderer>(), nullptr);
    // At rest the 0.6-long band is slack over 0.32 and sags below both ends.
    double lowest = 0;
    for (const auto& j : band->LinkPositions()) lowest = std::min(lowest, j.y);
    // Joint heights are in units of the band's length, so they are multiplied by the scale to
    // compare them with a world distance.
    EXPECT_LT(lowest * band->Scale(), -0.1);
  }
  // Pulled back past its length, each band is straight toward the pouch.
  pouch->transform().SetPosition({0, 0.9f, -2});
  engine.Step();
  const auto& j = a->LinkPositions();
  // On a straight line through the origin every joint has the same y / x as the last. The loop
  // starts at 1 because joint 0 is the origin and would divide zero by zero.
  for (size_t i = 1; i < j.size(); ++i) EXPECT_NEAR(j[i].y / j[i].x, j.back().y / j.back().x, 1e-4);
  EXPECT_FALSE(engine.log().Contains(engine::LogLevel::Error, ""));
}
