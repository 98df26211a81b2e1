// A camera on an object: its pose is the object's, its lens and background are fields. The
// scene renderer draws through the main camera: the first switched-on camera tagged
// "MainCamera", else the first switched-on camera. Screen points are pixels of the screen
// the platform reports, from the bottom-left corner.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/render/CameraView.h"

namespace engine::render {

inline constexpr const char* kMainCameraTag = "MainCamera";

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  bool clearColor = true;

  // Null when no camera is switched on.
  static Camera* main();
  // Switched-on cameras, in the order they were switched on.
  static const std::vector<Camera*>& allCameras();

  CameraView View() const;
  int pixelWidth() const;
  int pixelHeight() const;
  Vec3 WorldToScreenPoint(Vec3 world) const;  // z: distance in front of the camera
  Ray ScreenPointToRay(Vec2 screen) const;

  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::render
