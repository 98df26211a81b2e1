// A camera: where the world is seen from (its object's position and rotation, looking along
// its forward +z with +x to its right), its lens and its background. Screen points are pixels
// of the viewport from the bottom-left corner, y up; their z is the distance in front of the
// camera along its forward axis (negative behind it).
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/camera/Ray.h"

namespace engine {

enum class CameraClear { SolidColor, DepthOnly, Nothing };

class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  CameraClear clearFlags = CameraClear::SolidColor;
  int depth = 0;                // cameras draw in increasing depth
  std::uint32_t cullingMask = ~0u;  // layers drawn

  // The camera marked "MainCamera" that was enabled first; with none marked, the first enabled
  // camera; null when no camera is enabled.
  static Camera* main();
  // Enabled cameras in drawing order: by depth, then by the order they were enabled.
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // World to GL eye space (which looks along -z), and eye space to clip space.
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;  // x, y in 0..1 across the view
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // The ray from the near plane through a screen point.
  Ray ScreenPointToRay(Vec2 screen) const;
  Ray ViewportPointToRay(Vec2 viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  Vec3 CameraSpaceToViewport(Vec3 local) const;
  Vec3 ViewportToCameraSpace(Vec3 viewport) const;
  std::uint64_t enableOrder_ = 0;
};

}  // namespace engine
