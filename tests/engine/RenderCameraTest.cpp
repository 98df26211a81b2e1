/*
 * Checks the view used for drawing against fixed expectations and against the camera component.
 * The first test pins the screen convention with a camera looking along +z; the second converts a
 * component into a view and compares matrices and projected points in perspective and orthographic
 * mode.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Viewport.h"
#include "engine/render/CameraView.h"
#include "engine/render/SceneRenderer.h"

namespace engine::render {
namespace {

TEST(RenderCamera, WorldToScreenKeepsRightOnTheRightAndUpAtTheTop) {
  CameraView cam = CameraView::LookingAt({0, 0, -10}, {0, 0, 0});
  const float w = 540, h = 960;
  Vec3 centre = cam.WorldToScreen({0, 0, 0}, w, h);
  EXPECT_NEAR(centre.x, 270, 1e-3f);
  EXPECT_NEAR(centre.y, 480, 1e-3f);
  // The z result is depth along the view direction: the camera stands at -10, so the origin is 10
  // in front, while a point at -20 lies behind and comes out negative.
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  EXPECT_GT(cam.WorldToScreen({1, 0, 0}, w, h).x, 270) << "+x is the camera's right";
  EXPECT_GT(cam.WorldToScreen({0, 1, 0}, w, h).y, 480) << "+y is up";
  EXPECT_LT(cam.WorldToScreen({0, 0, -20}, w, h).z, 0) << "behind the camera";
}

TEST(RenderCamera, TheDrawnViewIsTheCameraComponentsView) {
  TestEngine engine;
  // The component's matrix takes no size argument, so the viewport is set to the same 540 by 960
  // that is passed to the view below.
  ScopedViewportSize size({540, 960});
  GameObject* go = GameObject::Create("cam");
  go->transform().SetPosition({3, 6, -14});
  go->transform().LookAt({0, 2, 0});
  auto* camera = go->AddComponent<Camera>();
  camera->fieldOfView = 50;
  for (bool ortho : {false, true}) {
    camera->orthographic = ortho;
    CameraView view = CameraViewOf(*camera);
    Mat4 drawn = view.ViewProjection(540, 960), expected = camera->viewProjectionMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(drawn.m[i], expected.m[i], 1e-4f) << "element " << i << " ortho " << ortho;
    for (Vec3 p : {Vec3{0, 2, 0}, Vec3{-2, 0.5f, 1}}) {
      Vec3 a = view.WorldToScreen(p, 540, 960), b = camera->WorldToScreenPoint(p);
      EXPECT_NEAR(a.x, b.x, 1e-2f);
      EXPECT_NEAR(a.y, b.y, 1e-2f);
    }
  }
  camera->clearFlags = CameraClear::DepthOnly;
  EXPECT_FALSE(CameraViewOf(*camera).clearColor);
}

}  // namespace
}  // namespace engine::render
