#include <gtest/gtest.h>

#include "engine/render/CameraView.h"

namespace engine::render {
namespace {

TEST(RenderCamera, WorldToScreenKeepsRightOnTheRightAndUpAtTheTop) {
  CameraView cam = CameraView::LookingAt({0, 0, -10}, {0, 0, 0});
  const float w = 540, h = 960;
  Vec3 centre = cam.WorldToScreen({0, 0, 0}, w, h);
  EXPECT_NEAR(centre.x, 270, 1e-3f);
  EXPECT_NEAR(centre.y, 480, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  EXPECT_GT(cam.WorldToScreen({1, 0, 0}, w, h).x, 270) << "+x is the camera's right";
  EXPECT_GT(cam.WorldToScreen({0, 1, 0}, w, h).y, 480) << "+y is up";
  EXPECT_LT(cam.WorldToScreen({0, 0, -20}, w, h).z, 0) << "behind the camera";
}

TEST(RenderCamera, ScreenRaysPassThroughTheWorldPointsTheyShow) {
  CameraView cam = CameraView::LookingAt({3, 6, -14}, {0, 2, 0});
  cam.fieldOfView = 50;
  const float w = 540, h = 960;
  for (Vec3 p : {Vec3{0, 2, 0}, Vec3{-2, 0.5f, 1}, Vec3{4, 5, 3}}) {
    Vec3 s = cam.WorldToScreen(p, w, h);
    Ray r = cam.ScreenPointToRay({s.x, s.y}, w, h);
    EXPECT_NEAR(r.direction.Length(), 1, 1e-4f);
    Vec3 closest = r.GetPoint(Vec3::Dot(p - r.origin, r.direction));
    EXPECT_LT(Vec3::Distance(closest, p), 1e-3f);
  }
  Ray centre = cam.ScreenPointToRay({w / 2, h / 2}, w, h);
  EXPECT_GT(Vec3::Dot(centre.direction, cam.rotation * Vec3::Forward()), 0.9999f);
}

}  // namespace
}  // namespace engine::render
