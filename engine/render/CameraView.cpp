/*
 * Turns a camera's pose and lens into view and projection matrices, and uses their product to map
 * world points to pixels.
 */
#include "engine/render/CameraView.h"

#include <algorithm>

namespace engine::render {

Mat4 CameraView::View() const {
  // Inverse of the camera's pose, then z negated: our cameras look along +z, GL's along -z.
  Mat4 world = Mat4::TRS(position, rotation, Vec3::One());
  Mat4 flip;
  flip.m[10] = -1;
  return flip * world.Inverse();
}

Mat4 CameraView::Projection(float aspect) const {
  if (aspect <= 0) aspect = 1;
  if (orthographic)
    return Mat4::Ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize, orthographicSize,
                       nearClip, farClip);
  return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip);
}

Mat4 CameraView::ViewProjection(float width, float height) const {
  return Projection(height > 0 ? width / height : 1.0f) * View();
}

Vec3 CameraView::WorldToScreen(Vec3 world, float width, float height) const {
  Vec4 clip = ViewProjection(width, height) * Vec4{world.x, world.y, world.z, 1};
  // Measured along the view direction from the pose, so it stays in world units whatever the
  // projection.
  float depth = Vec3::Dot(world - position, rotation * Vec3::Forward());
  // In perspective, w is zero for a point level with the camera; this avoids dividing by it.
  float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  // Maps -1..1 to the screen: 0 on an 800 pixel width lands at 400.
  return {(clip.x / w * 0.5f + 0.5f) * width, (clip.y / w * 0.5f + 0.5f) * height, depth};
}

CameraView CameraView::LookingAt(Vec3 eye, Vec3 target, Vec3 up) {
  CameraView v;
  v.position = eye;
  v.rotation = Quat::LookRotation(target - eye, up);
  return v;
}

}  // namespace engine::render
