// The dotted preview of a pull: the ballistic path from the pouch, drawn as a scrolling dotted
// line that stops at the first voxel it would touch, with the aim marker there.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class Transform;
namespace render {
class LineRenderer;
}
}  // namespace engine

namespace game {

class TrajectoryRenderer : public engine::Component {
 public:
  // Scene data.
  bool _aimPoint = false;  // false: the marker is scaled by the spread and set back along its forward
  engine::Ref<engine::GameObject> _aim;
  engine::physics::LayerMask _layerVoxel = 0;
  float _length = 1.2f;  // seconds of flight previewed
  float _step = 0.04f;   // seconds between points
  float _speed = -2;     // the dots' scrolling speed
  float _width = 0.3f;
  float _frequencyDotted = 40;

  void OnCreate() override { Setup(); }
  // The point count from the length and the step (a step of 0 or less is reported and draws
  // nothing), the line's width and the dots' tiling. Again after scene data changed.
  void Setup();
  void ShowTrajectory(engine::Vec3 origin, engine::Vec3 velocity, float spread);
  // A voxel trigger within 0.3 of the point: the marker goes there and shows.
  bool CheckVoxel(engine::Vec3 point);
  void Hide();

  const std::vector<engine::Vec3>& Points() const { return _points; }
  int Shown() const { return shown_; }
  engine::render::LineRenderer* Line() const;

 private:
  engine::Ref<engine::render::LineRenderer> _lineRenderer;
  std::vector<engine::Vec3> _points;
  int shown_ = 0;
};

}  // namespace game
