/*
 * Draws the predicted flight as a dotted line that ends at the first voxel it meets, with a marker
 * there. Setup fixes the number of points from length and step and must run before ShowTrajectory,
 * which refills the same buffer on each call.
 */
#include "game/level/slingshot/TrajectoryRenderer.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game/level/slingshot/TrajectoryMath.h"

namespace game {

using engine::Vec3;

engine::render::LineRenderer* TrajectoryRenderer::Line() const { return _lineRenderer.Get(); }

void TrajectoryRenderer::Setup() {
  _lineRenderer = GetComponent<engine::render::LineRenderer>();
  if (!(_step > 0))
    engine::Log::Error(fmt::format("trajectory: the preview step {} is not above 0; no preview is drawn", _step));
  const int n = PreviewPointCount(_length, _step);
  _points.assign(static_cast<size_t>(n), Vec3{});
  if (engine::render::LineRenderer* line = _lineRenderer.Get()) {
    line->SetPositionCount(0);
    line->SetWidth(_width, _width);
    // The texture repeats in proportion to the full point count; a line cut short by a voxel does
    // not change this scale.
    if (const engine::render::MaterialPtr& m = line->material())
      m->SetMainTextureScale({_frequencyDotted * static_cast<float>(n), 1});
  }
  shown_ = 0;
}

void TrajectoryRenderer::ShowTrajectory(Vec3 origin, Vec3 velocity, float spread) {
  engine::GameObject* aim = _aim.Get();
  if (!_aimPoint && aim) aim->transform().SetLocalScale(Vec3::One() * AimScale(spread));
  engine::render::LineRenderer* line = _lineRenderer.Get();
  if (line && line->material())
    line->material()->SetMainTextureOffset(
        {static_cast<float>(std::fmod(engine::Time::timeAsDouble(), 10.0)) * _speed, 0});
  const int n = static_cast<int>(_points.size());
  shown_ = n;
  const Vec3 gravity = engine::Physics::gravity();
  for (int i = 0; i < n; ++i) {
    _points[static_cast<size_t>(i)] = PreviewPoint(origin, velocity, gravity, _step, i);
    if (CheckVoxel(_points[static_cast<size_t>(i)])) {
      // A hit at point 7 shows 8 points, the touching one included.
      shown_ = i + 1;
      break;
    }
  }
  if (line) {
    line->SetPositions(std::vector<Vec3>(_points.begin(), _points.begin() + shown_));
  }
}

// This also moves and switches the marker, so after the loop the marker reflects the last point
// tested: on at a hit, off when the whole path is clear.
bool TrajectoryRenderer::CheckVoxel(Vec3 point) {
  engine::GameObject* aim = _aim.Get();
  if (!engine::Physics::CheckSphere(point, 0.3f, _layerVoxel, true)) {
    if (aim) aim->SetActive(false);
    return false;
  }
  if (aim) {
    Vec3 at = point;
    // Without _aimPoint the marker stands one unit back along its own forward axis.
    if (!_aimPoint) at -= aim->transform().forward().Normalized();
    aim->transform().SetPosition(at);
    aim->SetActive(true);
  }
  return true;
}

void TrajectoryRenderer::Hide() {
  shown_ = 0;
  if (engine::render::LineRenderer* line = _lineRenderer.Get()) line->SetPositionCount(0);
  if (engine::GameObject* aim = _aim.Get()) aim->SetActive(false);
}

}  // namespace game
