/*
 * Records rectangles and images into a DrawList2D and inspects the resulting geometry on the CPU,
 * covering batching, alpha and clip stacks, slicing, fills, transforms and texture offsets. Begin
 * sets the target size and empties the list, so it comes before the drawing calls and can be
 * repeated to reuse the list. Quad corners run bottom-left, bottom-right, top-right, top-left, and
 * the vertex indices in the checks depend on that order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/DrawList2D.h"
#include "engine/render/GeneratedArt.h"

namespace engine::render {
namespace {

// Starts inverted so that the first vertex replaces both corners; with no vertices, min stays
// above max.
struct Bounds {
  Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};
Bounds BoundsOf(const StreamGeometry& g, size_t firstVertex = 0) {
  Bounds b;
  for (size_t i = firstVertex; i < g.Vertices().size(); ++i) {
    Vec3 p = g.Vertices()[i].position;
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  return b;
}

TEST(RenderUi2D, ElementsSharingATextureShareADrawAndOrderIsKept) {
  DrawList2D list;
  list.Begin(540, 960);
  Sprite panel = GeneratedArt::GetSprite(ArtKind::Panel);
  Sprite coin = GeneratedArt::GetSprite(ArtKind::Coin);
  ImageStyle style;
  list.DrawImage(&panel, {0, 0, 100, 100}, {}, style);
  list.DrawImage(&panel, {100, 0, 100, 100}, {}, style);
  list.DrawImage(&coin, {0, 0, 10, 10}, {}, style);
  list.DrawImage(&panel, {0, 0, 10, 10}, {}, style);
  // The first two panels merge into one run of 2 * 6 = 12 indices. The last panel cannot join
  // them, because moving it ahead of the coin would change what covers what.
  const auto& batches = list.Geometry().Batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].indexCount, 12u);
  EXPECT_EQ(batches[1].texture, coin.texture);
  EXPECT_EQ(batches[2].texture, panel.texture);
  EXPECT_EQ(list.ElementCount(), 4u);
  list.Begin(540, 960);
  EXPECT_TRUE(list.Geometry().Empty());
}

TEST(RenderUi2D, AlphaGroupsMultiplyAndClipsIntersect) {
  DrawList2D list;
  list.Begin(100, 100);
  list.PushAlpha(0.5f);
  list.PushAlpha(0.5f);
  list.DrawRect({0, 0, 10, 10}, Color{1, 1, 1, 1});
  list.PopAlpha();
  list.DrawRect({0, 0, 10, 10}, Color{1, 1, 1, 0.5f});
  list.PopAlpha();
  list.PushAlpha(0);
  list.DrawRect({0, 0, 10, 10}, Color::White());  // invisible: skipped
  list.PopAlpha();
  const auto& v = list.Geometry().Vertices();
  ASSERT_EQ(v.size(), 8u);
  // Both rectangles end at a quarter of full alpha, 0.25 * 255 = 63.75, rounded to 64: the first
  // through two nested groups, the second through one group and its own colour.
  EXPECT_EQ(v[0].color.a, 64);
  EXPECT_EQ(v[4].color.a, 64);

  list.PushClip({10, 10, 50, 50});
  list.PushClip({30, 0, 100, 40.5f});
  list.DrawRect({0, 0, 5, 5}, Color::White());
  list.PopClip();
  list.PopClip();
  list.DrawRect({0, 0, 5, 5}, Color::White());
  const auto& b = list.Geometry().Batches();
  ASSERT_EQ(b.size(), 3u);  // unclipped, clipped, unclipped again
  EXPECT_FALSE(b[0].clip.has_value());
  ASSERT_TRUE(b[1].clip.has_value());
  // The clips overlap from 30 to 60 in x and from 10 to 40.5 in y. The fractional top is rounded
  // outwards, so the height is 31 and the partly covered row is kept.
  EXPECT_EQ(*b[1].clip, (PixelRect{30, 10, 30, 31}));
  EXPECT_FALSE(b[2].clip.has_value());
}

TEST(RenderUi2D, SlicedImagesKeepTheirBordersAndShrinkThemWhenSmall) {
  DrawList2D list;
  list.Begin(1000, 1000);
  Sprite panel = GeneratedArt::GetSprite(ArtKind::Panel);  // 128 px, 40 px borders
  ImageStyle style;
  style.kind = ImageKind::Sliced;
  list.DrawImage(&panel, {0, 0, 400, 200}, {}, style);
  const auto& v = list.Geometry().Vertices();
  // Nine pieces of four vertices, with the centre as piece 4. Its right edge lies at 400 - 40 =
  // 360, since the border keeps its 40 px.
  ASSERT_EQ(v.size(), 9u * 4u);
  // The bottom-left corner piece: 40 x 40 on screen, the texture's 40 px corner.
  EXPECT_EQ(v[2].position.x, 40.0f);
  EXPECT_EQ(v[2].position.y, 40.0f);
  EXPECT_NEAR(v[2].uv.x, 40.0f / 128.0f, 1e-6f);
  // The centre piece stretches.
  EXPECT_EQ(v[4 * 4 + 2].position.x, 360.0f);

  list.Begin(1000, 1000);
  // The two borders need 80 px but only 40 are there, so each shrinks by half to 20.
  list.DrawImage(&panel, {0, 0, 40, 200}, {}, style);  // narrower than both borders
  Bounds b = BoundsOf(list.Geometry());
  EXPECT_EQ(b.max.x, 40.0f);
  EXPECT_EQ(list.Geometry().Vertices()[2].position.x, 20.0f) << "borders meet in the middle";
}

TEST(RenderUi2D, LinearFillsClipTheImage) {
  struct Case {
    FillMethod method;
    // For horizontal fills 0 starts at the left and 1 at the right; for vertical ones 0 starts at
    // the bottom and 1 at the top.
    int origin;
    float minX, maxX, minY, maxY;
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0, 25, 0, 50},
      {FillMethod::Horizontal, 1, 75, 100, 0, 50},
      {FillMethod::Vertical, 0, 0, 100, 0, 12.5f},
      {FillMethod::Vertical, 1, 0, 100, 37.5f, 50},
  };
  for (const Case& c : cases) {
    DrawList2D list;
    list.Begin(100, 100);
    Sprite s = GeneratedArt::GetSprite(ArtKind::RoundButton);
    ImageStyle style;
    style.kind = ImageKind::Sliced;
    style.fill = c.method;
    style.fillOrigin = c.origin;
    style.fillAmount = 0.25f;
    list.DrawImage(&s, {0, 0, 100, 50}, {}, style);
    // A quarter of the 100 x 50 image is 25 px wide or 12.5 px high. Only the outer bounds are
    // compared, so the number of pieces the slicing makes is left open.
    Bounds b = BoundsOf(list.Geometry());
    EXPECT_FLOAT_EQ(b.min.x, c.minX);
    EXPECT_FLOAT_EQ(b.max.x, c.maxX);
    EXPECT_FLOAT_EQ(b.min.y, c.minY);
    EXPECT_FLOAT_EQ(b.max.y, c.maxY);
  }
  DrawList2D list;
  list.Begin(100, 100);
  ImageStyle empty;
  empty.fill = FillMethod::Horizontal;
  empty.fillAmount = -1;  // clamped to 0: nothing
  list.DrawImage(nullptr, {0, 0, 10, 10}, {}, empty);
  EXPECT_TRUE(list.Geometry().Empty());
}

TEST(RenderUi2D, HorizontalFillMapsTextureCoordinatesWithTheClip) {
  DrawList2D list;
  list.Begin(100, 100);
  Sprite s = GeneratedArt::GetSprite(ArtKind::Coin);
  ImageStyle style;
  style.fill = FillMethod::Horizontal;
  style.fillAmount = 0.5f;
  list.DrawImage(&s, {0, 0, 100, 100}, {}, style);
  const auto& v = list.Geometry().Vertices();
  ASSERT_EQ(v.size(), 4u);
  // Vertex 1 is the bottom-right corner. Its u stops at 0.5, which means the picture is cut and
  // not squeezed into the smaller quad.
  EXPECT_FLOAT_EQ(v[1].uv.x, 0.5f);
}

TEST(RenderUi2D, RadialFillCoversTheRightQuarters) {
  struct Case {
    // The side where the sweep begins: 0 bottom, 1 right, 2 top, 3 left.
    int origin;
    bool clockwise;
    float amount;
    Vec2 inside;   // a point that must be covered
    Vec2 outside;  // a point that must not
  };
  // A 100 x 100 image at the origin; quarters named by where they lie.
  const Case cases[] = {
      {0, true, 0.25f, {25, 25}, {75, 25}},    // from the bottom, clockwise: the bottom-left quarter
      {0, false, 0.25f, {75, 25}, {25, 25}},   // counter-clockwise: bottom-right
      {2, true, 0.25f, {75, 75}, {25, 75}},    // from the top, clockwise: top-right
      {1, true, 0.5f, {50, 25}, {50, 75}},     // from the right, clockwise, half: the bottom half
      {3, true, 0.75f, {25, 75}, {25, 25}},    // from the left, clockwise: all but bottom-left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin << " cw " << c.clockwise << " " << c.amount);
    DrawList2D list;
    list.Begin(100, 100);
    ImageStyle style;
    style.fill = FillMethod::Radial360;
    style.fillOrigin = c.origin;
    style.clockwise = c.clockwise;
    style.fillAmount = c.amount;
    list.DrawImage(nullptr, {0, 0, 100, 100}, {}, style);
    const auto& v = list.Geometry().Vertices();
    const auto& idx = list.Geometry().Indices();
    auto covered = [&](Vec2 p) {
      // Walks the index list in triangles. Writing the bound as t + 2 < size also copes with an
      // empty list, where size - 2 would wrap round.
      for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        Vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, cc = v[idx[t + 2]].position;
        // Twice the signed area of p0, p1 and p: positive when p lies left of the edge, zero when
        // it lies on it.
        auto side = [&](Vec3 p0, Vec3 p1) { return (p1.x - p0.x) * (p.y - p0.y) - (p1.y - p0.y) * (p.x - p0.x); };
        float s0 = side(a, b), s1 = side(b, cc), s2 = side(cc, a);
        // The point is inside when it is on the same side of the three edges. Both signs are
        // accepted because the fan's winding may depend on the sweep direction, and zero counts as
        // covered.
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
      }
      return false;
    };
    EXPECT_TRUE(covered(c.inside));
    EXPECT_FALSE(covered(c.outside));
  }
}

TEST(RenderUi2D, TransformsRotateAndScaleAroundTheGivenPoint) {
  DrawList2D list;
  list.Begin(100, 100);
  // Scaling makes the 10 x 5 rectangle 20 x 10, the quarter turn counter-clockwise maps (x, y) to
  // (-y, x), and the move then gives x from 40 to 50 and y from 50 to 70.
  Affine2D m = Affine2D::TRS({50, 50}, 90, {2, 2});
  list.DrawRect({0, 0, 10, 5}, Color::White(), m);
  Bounds b = BoundsOf(list.Geometry());
  EXPECT_NEAR(b.min.x, 40.0f, 1e-4f);
  EXPECT_NEAR(b.max.x, 50.0f, 1e-4f);
  EXPECT_NEAR(b.min.y, 50.0f, 1e-4f);
  EXPECT_NEAR(b.max.y, 70.0f, 1e-4f);
}

TEST(RenderUi2D, ScrollingImageOffsetsTextureCoordinates) {
  DrawList2D list;
  list.Begin(100, 100);
  ImageStyle style;
  style.uvOffset = {0.25f, 0};
  style.uvScale = {2, 1};
  list.DrawImage(nullptr, {0, 0, 10, 10}, {}, style);
  EXPECT_FLOAT_EQ(list.Geometry().Vertices()[0].uv.x, 0.25f);
  // Scale comes before offset: 1 * 2 + 0.25 = 2.25. The value is kept beyond 1 and not wrapped
  // here.
  EXPECT_FLOAT_EQ(list.Geometry().Vertices()[1].uv.x, 2.25f);
}

}  // namespace
}  // namespace engine::render
