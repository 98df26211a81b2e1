// Camera control for gameplay code: which camera is the main one, its targets, and shakes.
#pragma once
#include <functional>

#include "engine/Transform.h"
#include "game/cameras/CamBase.h"

namespace game {

class IWatcher {
 public:
  using CameraKind = std::function<bool(const CamBase&)>;
  virtual ~IWatcher() = default;
  virtual void SetFollow(const CameraKind& kind, engine::Transform* follow, engine::Transform* aim) = 0;
  virtual void SetMain(const CameraKind& kind) = 0;
  virtual void Shake(float intensity, float duration) = 0;

  // The cameras of type T (subclasses included).
  template <typename T>
  static CameraKind Kind() {
    return [](const CamBase& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  }
  template <typename T>
  void SetFollow(engine::Transform* follow, engine::Transform* aim) {
    SetFollow(Kind<T>(), follow, aim);
  }
  template <typename T>
  void SetMain() {
    SetMain(Kind<T>());
  }
};

}  // namespace game
