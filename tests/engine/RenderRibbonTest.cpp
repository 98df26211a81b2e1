/*
 * Checks the strip that BuildRibbon makes from a RibbonLine and a camera position: two vertices
 * per point, spread across both the line and the view. The tests read positions, colours, texture
 * coordinates and batches from the StreamGeometry, which the call appends to.
 */
#include <gtest/gtest.h>

#include "engine/render/RibbonLine.h"

namespace engine::render {
namespace {

// Points run along +x from the origin, so the expected side vectors have no x part. Both ends
// share one width, which keeps it constant along the line.
RibbonLine Straight(int points, float spacing) {
  RibbonLine l;
  for (int i = 0; i < points; ++i) l.points.push_back({static_cast<float>(i) * spacing, 0, 0});
  l.startWidth = l.endWidth = 0.3f;
  return l;
}

TEST(RenderRibbon, TwoVerticesPerPointAcrossTheViewAtTheLineWidth) {
  RibbonLine l = Straight(5, 1);
  l.startColor = Color{1, 0, 0, 1};
  l.endColor = Color{0, 0, 1, 1};
  StreamGeometry g;
  Vec3 camera{2, 0, -10};
  BuildRibbon(l, camera, g);
  ASSERT_EQ(g.Vertices().size(), 10u);
  EXPECT_EQ(g.Indices().size(), 4u * 6u);
  for (size_t i = 0; i < 5; ++i) {
    Vec3 a = g.Vertices()[2 * i].position, b = g.Vertices()[2 * i + 1].position;
    EXPECT_NEAR(Vec3::Distance(a, b), 0.3f, 1e-5f);
    // The pair's offset must be at right angles to the view direction and to the line.
    Vec3 side = (a - b).Normalized();
    EXPECT_NEAR(Vec3::Dot(side, (camera - l.points[i]).Normalized()), 0.0f, 1e-5f) << "faces the camera";
    EXPECT_NEAR(Vec3::Dot(side, Vec3::Right()), 0.0f, 1e-5f) << "across the line";
  }
  EXPECT_EQ(g.Vertices().front().color, (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(g.Vertices().back().color, (Rgba8{0, 0, 255, 255}));
}

TEST(RenderRibbon, TextureModesAndMaterialTiling) {
  struct Case {
    LineTextureMode mode;
    // The u at the last point. Tile divides the length of 4 * 0.5 = 2 by the width, giving about
    // 6.67 repeats; PerSegment adds 1 for each segment.
    float lastU;
  };
  // Four segments of length 0.5, width 0.3.
  for (Case c : {Case{LineTextureMode::Stretch, 1.0f}, Case{LineTextureMode::Tile, 2.0f / 0.3f},
                 Case{LineTextureMode::PerSegment, 4.0f}}) {
    RibbonLine l = Straight(5, 0.5f);
    l.textureMode = c.mode;
    StreamGeometry g;
    BuildRibbon(l, {0, 5, 0}, g);
    ASSERT_EQ(g.Vertices().size(), 10u);
    EXPECT_NEAR(g.Vertices().front().uv.x, 0.0f, 1e-5f);
    EXPECT_NEAR(g.Vertices().back().uv.x, c.lastU, 1e-4f);
  }
  auto m = std::make_shared<Material>("Dotted", Shading::Unlit, BlendMode::Alpha);
  m->SetMainTextureScale({40 * 5, 1});
  m->SetMainTextureOffset({1.5f, 0});
  RibbonLine l = Straight(5, 1);
  l.material = m;
  StreamGeometry g;
  BuildRibbon(l, {0, 5, 0}, g);
  ASSERT_EQ(g.Batches().size(), 1u);
  // The material's tiling travels with the batch as 40 * 5 = 200.
  EXPECT_EQ(g.Batches()[0].uvScale, Vec2(200, 1));
  EXPECT_EQ(g.Batches()[0].uvOffset, Vec2(1.5f, 0));
}

TEST(RenderRibbon, NothingForShortHiddenOrDegenerateLines) {
  StreamGeometry g;
  BuildRibbon(Straight(1, 1), {0, 0, -5}, g);
  RibbonLine off = Straight(4, 1);
  off.enabled = false;
  BuildRibbon(off, {0, 0, -5}, g);
  EXPECT_TRUE(g.Empty());

  // Repeated points and a camera on the line's axis still give finite vertices.
  RibbonLine odd;
  odd.points = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  // The first segment has no length and the view runs parallel to the line, so plain normalising
  // of either cross product would divide by zero.
  BuildRibbon(odd, {5, 0, 0}, g);
  for (const auto& v : g.Vertices()) {
    EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
  }
}

TEST(RenderRibbon, LocalPointsFollowTheTransform) {
  RibbonLine l = Straight(2, 1);
  // The transform lifts the points to y = 10, and the camera at that height makes the width
  // vertical: 10 + 0.3 / 2 = 10.15.
  l.worldSpace = false;
  l.transform = Mat4::TRS({0, 10, 0}, Quat::Identity(), Vec3::One());
  StreamGeometry g;
  BuildRibbon(l, {0, 10, -5}, g);
  EXPECT_NEAR(g.Vertices()[0].position.y, 10.15f, 1e-4f);
}

}  // namespace
}  // namespace engine::render
