/*
 * Turns the positions of two hanging points into placed link objects. Step moves the chain object
 * to the start point, expresses the end as a target in units of the chain's length, and hands it
 * to the rope. PlaceJoints then divides the rope's curve into joints and PlaceLinks sets one link
 * on each pair of neighbours, so the three must run in that order. The curve lies in the object's
 * local x-y plane, which a separate rotation turns toward the end point.
 */
#include "game/view/ChainController.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Templates.h"

namespace game {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kMinLinkSize = 0.001f;
// Compared with squared distances, so it stands for a change of 1e-5.
constexpr float kMoveThreshold = 1e-10f;

double Distance(RopePoint a, RopePoint b) { return std::hypot(b.x - a.x, b.y - a.y); }
}  // namespace

std::vector<RopePoint> PlaceChainJoints(const QuadRope& rope, int numberOfLinks, int quality, double* ropeLength) {
  numberOfLinks = std::max(numberOfLinks, 1);
  // One sample per unit of parameter would step by 1 / 0; two is the fewest that walk.
  quality = std::max(quality, 2);
  const int joints = numberOfLinks + 1;
  std::vector<RopePoint> out(static_cast<size_t>(joints));
  out[0] = rope.At(0);
  const double length = rope.GetCurveRectified();
  if (ropeLength) *ropeLength = length;
  // Divides the measured length rather than 1, because the sag search brings the curve only close
  // to length 1.
  const double segment = length / numberOfLinks;
  const double step = 1.0 / (quality - 1);

  double a = 0;
  RopePoint p = out[0];
  for (int j = 1; j < joints - 1; ++j) {
    double sum = 0;
    // The curve is at least as long as its chords, so the walk always reaches a segment's
    // length; the bound only protects against a degenerate curve that does not move.
    for (int guard = 0; guard < 1000000; ++guard) {
      const RopePoint q = rope.At(a + step);
      const double piece = Distance(p, q);
      if (sum + piece >= segment || piece <= 0) {
        // The joint falls inside this chord, at the fraction still needed: with segment 0.1, sum
        // 0.07 and piece 0.06, f is 0.5. The parameter advances by the same fraction, so the next
        // joint's walk resumes from here.
        const double f = piece > 0 ? (segment - sum) / piece : 0;
        p = {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f};
        a += step * f;
        break;
      }
      sum += piece;
      a += step;
      p = q;
    }
    out[static_cast<size_t>(j)] = p;
  }
  // Taken from the rope directly, so that the errors gathered by walking chords do not shift the
  // chain's end.
  out[static_cast<size_t>(joints - 1)] = rope.GetTarget();
  return out;
}

void ChainController::OnStart() {
  // Computed once, so a later change of _linkRotationAxis has no effect on the links.
  _linkRotationAxisRotation = Quat::AngleAxis(90, _linkRotationAxis);
  _ropeLength = 1;
  if (!engine::Templates::Has(_linkTemplate))
    engine::Log::Error("ChainController '" + gameObject()->name + "': link template \"" + _linkTemplate +
                       "\" is not registered");
}

void ChainController::OnLateUpdate() { Step(); }

void ChainController::Step() {
  engine::GameObject* start = _startChain.Get();
  engine::GameObject* end = _endChain.Get();
  if (!start || !end) {
    // _reported is never reset, so a chain logs this once in its lifetime and not every frame.
    if (!_reported) engine::Log::Error("ChainController '" + gameObject()->name + "': hanging points are missing");
    _reported = true;
    return;
  }
  // Fewer than one link leaves no curve to divide.
  if (_numberOfLinks < 1) _numberOfLinks = 1;
  _linkJoints = _numberOfLinks + 1;
  // _scale divides the target below, so the link size must stay above zero.
  if (_linkSize <= 0) _linkSize = kMinLinkSize;
  _scale = _linkSize * static_cast<float>(_numberOfLinks);

  engine::Transform& self = transform();
  const Vec3 startPos = start->transform().position();
  const Vec3 endPos = end->transform().position();
  // Done every step, ahead of the movement checks: when both points move together the links are
  // carried along without being placed again.
  self.SetPosition(startPos);

  const Vec3 worldScale = self.lossyScale();
  // A flattened chain object has no size to divide by: nothing sensible can be drawn.
  if (worldScale.x == 0 || worldScale.y == 0 || worldScale.z == 0) return;
  // With equal x and z the horizontal direction would be zero and give the rotation nothing to
  // turn toward, hence the small nudge.
  const float ex = endPos.x == startPos.x ? endPos.x + 1e-5f : endPos.x;
  const float ez = endPos.z == startPos.z ? endPos.z + 1e-5f : endPos.z;
  const float dx = (ex - startPos.x) / worldScale.x;
  const float dz = (ez - startPos.z) / worldScale.z;
  const float dy = (endPos.y - startPos.y) / worldScale.y;

  // Horizontal distance and height in chain lengths: 30 links of 0.15 give a _scale of 4.5, so an
  // end 2.7 across and 0.9 down becomes about (0.6, -0.2). A new link count or size changes _scale
  // and thereby the target, which is what triggers a new placement.
  const Vec2 target(std::sqrt(dx * dx + dz * dz) / _scale, dy / _scale);
  if ((target - _lastTarget).SqrLength() >= kMoveThreshold) {
    _lastTarget = target;
    // A target farther than 1 is pulled back to length 1, so an overstretched chain stops short of
    // its end point.
    _quadRope.SetTarget({target.x, target.y}, _tluResolution, TluPrecision);
    PlaceJoints();
    PlaceLinks();
  }
  const Vec3 horizontal(dx, 0, dz);
  if ((horizontal - _lastTrgRot).SqrLength() >= kMoveThreshold) {
    _lastTrgRot = horizontal;
    // Turns local x toward the end horizontally; the height difference is already in the curve.
    self.SetRotation(Quat::FromToRotation(Vec3::Right(), horizontal));
  }
}

void ChainController::PlaceJoints() {
  double length = 1;
  _linkPositions = PlaceChainJoints(_quadRope, _numberOfLinks, _quality, &length);
  _ropeLength = static_cast<float>(length);
}

void ChainController::PlaceLinks() {
  engine::Transform& self = transform();
  // Links are rebuilt when their number changes and otherwise reused. Every child of the chain
  // object is destroyed here, whoever added it.
  if (!_linksMade || _linksTransforms.size() != static_cast<size_t>(_numberOfLinks)) {
    std::vector<engine::Transform*> children = self.children();
    for (engine::Transform* child : children) engine::DestroyImmediate(&child->gameObject());
    _linksTransforms.clear();
    for (int i = 0; i < _numberOfLinks; ++i) {
      engine::GameObject* link = engine::Templates::Instantiate(_linkTemplate, &self, {}, Quat::Identity(), false);
      if (link) link->transform().SetLocalScale(Vec3::One());
      // A failed instantiation still takes its slot, which keeps link i matched to joint i and the
      // count equal to _numberOfLinks.
      _linksTransforms.emplace_back(link);
    }
    _linksMade = true;
  }
  for (size_t i = 0; i < _linksTransforms.size(); ++i) {
    engine::GameObject* link = _linksTransforms[i].Get();
    if (!link || i + 1 >= _linkPositions.size()) continue;
    const RopePoint p = _linkPositions[i], next = _linkPositions[i + 1];
    link->transform().SetLocalPosition(Vec3(static_cast<float>(p.x * _scale), static_cast<float>(p.y * _scale), 0));
    // Points from the next joint back to this one; _linkForward is turned onto it.
    const Vec3 toward(static_cast<float>(p.x - next.x), static_cast<float>(p.y - next.y), 0);
    Quat rotation = Quat::FromToRotation(_linkForward, toward);
    // The quarter turn is multiplied on the right, so it acts in the link's own space before the
    // link is aimed. Links 0, 2, 4 and so on get it, which sets neighbours crosswise.
    if (i % 2 == 0) rotation = rotation * _linkRotationAxisRotation;
    link->transform().SetLocalRotation(rotation);
  }
}

}  // namespace game
