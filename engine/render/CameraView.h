// What a camera contributes to a frame: its pose, lens and background (see CameraViewOf for
// the Camera component's). World space is y up
// with the camera looking along its forward (+z) and +x to its right; screen points are in
// pixels from the bottom-left corner.
#pragma once
#include "engine/Math.h"

namespace engine::render {

struct CameraView {
  Vec3 position{0, 0, -10};
  Quat rotation = Quat::Identity();
  float fieldOfView = 60;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  float nearClip = 0.3f;
  float farClip = 1000;
  Color background{0.19f, 0.30f, 0.47f, 1};
  bool clearColor = true;

  // World to GL eye space (which looks along -z).
  Mat4 View() const;
  Mat4 Projection(float aspect) const;
  Mat4 ViewProjection(float width, float height) const;

  // Screen pixels (x, y) and, in z, the distance in front of the camera (negative behind it).
  // (Game code asks the Camera component; this serves the renderer's own checks.)
  Vec3 WorldToScreen(Vec3 world, float width, float height) const;

  static CameraView LookingAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::Up());
};

}  // namespace engine::render
