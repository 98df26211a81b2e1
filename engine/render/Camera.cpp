/*
 * Keeps the list of switched-on cameras and turns a camera's pose and lens into a CameraView for
 * screen maths. OnEnable and OnDisable edit the list, and main searches it afresh on each call.
 * The list holds plain pointers, so a camera has to leave it before it is destroyed.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Platform.h"

namespace engine::render {

namespace {
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera* Camera::main() {
  for (Camera* c : Enabled())
    if (c->gameObject() && c->gameObject()->tag == kMainCameraTag) return c;
  return Enabled().empty() ? nullptr : Enabled().front();
}

const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

void Camera::OnEnable() {
  auto& list = Enabled();
  // The search keeps a repeated enable from listing the camera twice.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

// Covers a camera destroyed while still enabled; if it has already left the list, the removal
// finds nothing.
Camera::~Camera() { OnDisable(); }

void Camera::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

CameraView Camera::View() const {
  CameraView v;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.fieldOfView = fieldOfView;
  v.nearClip = nearClipPlane;
  v.farClip = farClipPlane;
  v.background = backgroundColor;
  v.clearColor = clearColor;
  return v;
}

int Camera::pixelWidth() const { return Platform::GetScreenSize().width; }
int Camera::pixelHeight() const { return Platform::GetScreenSize().height; }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return View().WorldToScreen(world, static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight()));
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  return View().ScreenPointToRay(screen, static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight()));
}

}  // namespace engine::render
