/*
 * Keeps the run's list of enabled cameras and maps points between world, camera, viewport and
 * screen space. Screen conversions pass through viewport coordinates, and two private helpers
 * apply or undo the lens. The enabled list stays in enabling order, which main() relies on. Point
 * conversions keep z as the distance along forward, whereas the matrices use an eye space that
 * looks along -z.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/camera/Viewport.h"

namespace engine {

namespace {
// Cameras disable themselves on destruction, so the list never holds a dead one.
struct CameraRun {
  std::vector<Camera*> enabled;
  std::uint64_t enableCounter = 0;
};
std::vector<Camera*>& Enabled() { return RunState<CameraRun>().enabled; }
constexpr float kMinDepth = 1e-6f;
}  // namespace

void Camera::OnEnable() {
  // Enabling again gives a new number, which puts the camera behind others of the same depth.
  enableOrder_ = ++RunState<CameraRun>().enableCounter;
  Enabled().push_back(this);
}

void Camera::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera* Camera::main() {
  auto& list = Enabled();
  for (Camera* c : list)
    if (c->gameObject()->tag == kMainCameraTag) return c;
  return list.empty() ? nullptr : list.front();
}

std::vector<Camera*> Camera::allCameras() {
  // A copy, so sorting by depth leaves intact the enabling order that main() needs.
  std::vector<Camera*> out = Enabled();
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->enableOrder_ < b->enableOrder_;
  });
  return out;
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(Viewport::Width())); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(Viewport::Height())); }

float Camera::aspect() const {
  Vec2 s = Viewport::Size();
  return s.x / s.y;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = gameObject()->transform();
  // Unit scale keeps the object's own scale from stretching the view.
  Mat4 toWorld = Mat4::TRS(t.position(), t.rotation(), Vec3::One());
  Mat4 flipZ;
  // Turns forward +z into GL's -z: a point 5 units ahead ends at z = -5.
  flipZ.m[10] = -1;
  return flipZ * toWorld.Inverse();
}

Mat4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic)
    return Mat4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, nearClipPlane,
                       farClipPlane);
  return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vec3 Camera::CameraSpaceToViewport(Vec3 local) const {
  float a = aspect();
  float nx, ny;
  if (orthographic) {
    nx = local.x / (orthographicSize * a);
    ny = local.y / orthographicSize;
  } else {
    // At 90 degrees f is 1; with aspect 2, the point (1, 1, 2) gives nx 0.25 and ny 0.5, so
    // viewport (0.625, 0.75, 2). Behind the camera the negative z mirrors x and y, so callers need
    // the returned z to tell.
    float f = 1.0f / std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // A point in the camera's own plane has no projection; nudge it rather than divide by zero.
    float z = std::fabs(local.z) < kMinDepth ? std::copysign(kMinDepth, local.z) : local.z;
    nx = local.x / z * (f / a);
    ny = local.y / z * f;
  }
  return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, local.z};
}

Vec3 Camera::ViewportToCameraSpace(Vec3 viewport) const {
  float a = aspect();
  float nx = viewport.x * 2 - 1;
  float ny = viewport.y * 2 - 1;
  if (orthographic) return {nx * orthographicSize * a, ny * orthographicSize, viewport.z};
  // Undoes the division by depth: at 90 degrees and aspect 2, (0.625, 0.75, 2) returns to (1, 1,
  // 2). At z = 0 the whole view collapses onto the camera's position.
  float h = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  return {nx * viewport.z * h * a, ny * viewport.z * h, viewport.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Transform& t = gameObject()->transform();
  Vec3 local = t.rotation().Inverse() * (world - t.position());
  return CameraSpaceToViewport(local);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  Vec2 s = Viewport::Size();
  return {v.x * s.x, v.y * s.y, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Transform& t = gameObject()->transform();
  return t.position() + t.rotation() * ViewportToCameraSpace(viewport);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec2 s = Viewport::Size();
  return ViewportToWorldPoint({screen.x / s.x, screen.y / s.y, screen.z});
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  const Transform& t = gameObject()->transform();
  Vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  // Orthographic rays run parallel; perspective rays fan out from the camera's position through
  // the near point.
  Vec3 dir = orthographic ? t.forward() : (nearPoint - t.position()).Normalized();
  // With a perspective near plane at 0 the near point is the camera's position, which leaves no
  // direction to use.
  if (dir.SqrLength() == 0) dir = t.forward();
  return Ray{nearPoint, dir};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Vec2 s = Viewport::Size();
  return ViewportPointToRay({screen.x / s.x, screen.y / s.y});
}

}  // namespace engine
