/*
 * Checks the projection maths of a camera in a portrait viewport of fixed size, and how the main
 * camera is chosen. Points go from world to screen, viewport or clip space and back, and results
 * are compared with hand-worked values or with a second route through the camera. Screen x and y
 * are in pixels with y growing upwards, and z is the distance ahead of the camera.
 */
#include <gtest/gtest.h>

#include "tests/support/ExpectNear.h"

#include "tests/support/TestEngine.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Viewport.h"

using namespace engine;

namespace {

using vktest::ExpectNear;

class CameraTest : public ::testing::Test {
 protected:
  Camera* MakeCamera(Vec3 position, Vec3 eulerDegrees, const char* name = "Camera") {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    go->transform().SetEulerAngles(eulerDegrees);
    return go->AddComponent<Camera>();
  }
  // Declared before the engine, so the size is in place when the engine starts and is restored
  // only after it has gone.
  ScopedViewportSize size{{1080, 1920}};
  TestEngine engine;
};

}  // namespace

TEST_F(CameraTest, PointAheadIsAtTheCentreAndRightIsRight) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  // The centre of 1080 by 1920 is 540, 960, and the point is 10 units ahead of the camera.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {540, 960, 10});
  Vec3 right = cam->WorldToScreenPoint({1, 0, 0});
  Vec3 up = cam->WorldToScreenPoint({0, 1, 0});
  EXPECT_GT(right.x, 540);
  EXPECT_NEAR(right.y, 960, 1e-3);
  EXPECT_GT(up.y, 960);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);  // behind
}

TEST_F(CameraTest, WorldToScreenRoundTripsThroughScreenToWorldAndRays) {
  Camera* cam = MakeCamera({3, 5, -8}, {25, -30, 0});
  cam->fieldOfView = 50;
  const Vec3 points[] = {{0, 0, 0}, {1.5f, 2, 3}, {-4, 0.5f, 6}, {2, -1, -2}};
  for (Vec3 p : points) {
    Vec3 s = cam->WorldToScreenPoint(p);
    // Only a point in front of the camera can be taken back from its screen position.
    ASSERT_GT(s.z, 0);
    ExpectNear(cam->ScreenToWorldPoint(s), p);
    Ray ray = cam->ScreenPointToRay({s.x, s.y});
    EXPECT_NEAR(ray.direction.Length(), 1, 1e-4);
    // The point lies on the ray.
    Vec3 toPoint = p - ray.origin;
    // The dot product is the distance along the ray only because the direction has unit length, as
    // checked above.
    Vec3 along = ray.GetPoint(Vec3::Dot(toPoint, ray.direction));
    ExpectNear(along, p, 2e-3f);
  }
}

TEST_F(CameraTest, MatricesAgreeWithTheDirectProjection) {
  Camera* cam = MakeCamera({1, 2, -6}, {10, 20, 5});
  Vec3 p{0.5f, -0.25f, 2};
  Vec3 ndc = cam->viewProjectionMatrix().MultiplyPoint(p);
  Vec3 v = cam->WorldToViewportPoint(p);
  // Clip coordinates run from -1 to 1 and viewport ones from 0 to 1, so -1 maps to 0, 0 to 0.5 and
  // 1 to 1.
  EXPECT_NEAR((ndc.x + 1) / 2, v.x, 1e-4);
  EXPECT_NEAR((ndc.y + 1) / 2, v.y, 1e-4);
  EXPECT_GT(ndc.z, -1);
  EXPECT_LT(ndc.z, 1);
}

TEST_F(CameraTest, AspectFollowsTheViewportAndOrthographicMapsUnits) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  EXPECT_NEAR(cam->aspect(), 1080.0f / 1920.0f, 1e-6);
  {
    // Lasts for this block only; the orthographic checks below need the portrait aspect again.
    ScopedViewportSize wide({800, 400});
    EXPECT_NEAR(cam->aspect(), 2.0f, 1e-6);
    EXPECT_EQ(cam->pixelWidth(), 800);
  }
  cam->orthographic = true;
  cam->orthographicSize = 5;
  // The orthographic size is half the visible height, so y = 5 lies on the top edge.
  ExpectNear(cam->WorldToViewportPoint({0, 5, 0}), {0.5f, 1, 10});
  Ray r = cam->ScreenPointToRay({0, 0});
  ExpectNear(r.direction, {0, 0, 1});
  // The bottom left corner is at x = -5 * 0.5625 = -2.8125 and y = -5. The ray starts 0.3 ahead of
  // the camera.
  ExpectNear(r.origin, {-5 * 1080.0f / 1920.0f, -5, -10 + 0.3f});
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedOneAndForgetsDisabledCameras) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({}, {}, "first");
  Camera* tagged = MakeCamera({}, {}, "tagged");
  // With no tagged camera, an enabled untagged one is used instead.
  EXPECT_EQ(Camera::main(), first);
  tagged->gameObject()->tag = Camera::kMainCameraTag;
  EXPECT_EQ(Camera::main(), tagged);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  first->depth = 5;
  tagged->gameObject()->SetActive(true);
  auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  // The list goes by depth: first, now at 5, comes after tagged although tagged was enabled again
  // later.
  EXPECT_EQ(all[0], tagged);
  DestroyImmediate(tagged->gameObject());
  EXPECT_EQ(Camera::main(), first);
}
