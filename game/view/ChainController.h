// A chain of link objects hung between two points: a parabola of fixed length that sags as
// the points come closer and hangs straight toward the end when they are farther apart than
// the chain is long (the slingshot's two bands are such chains). The links are placed after
// each frame's updates, and only when the points moved.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "game/view/QuadRope.h"

namespace game {

// The joints of a chain in its own plane, in units of the chain's length: joint 0 at the
// origin, the last at the rope's target, and between them points spaced one link length
// apart along the curve, found by walking it in parameter steps of 1 / (quality - 1).
std::vector<RopePoint> PlaceChainJoints(const QuadRope& rope, int numberOfLinks, int quality, double* ropeLength);

class ChainController : public engine::Component {
 public:
  using QuadRope = game::QuadRope;
  static constexpr int TluPrecision = 16;

  // Scene data.
  engine::Ref<engine::GameObject> _startChain;
  engine::Ref<engine::GameObject> _endChain;
  std::string _linkTemplate;  // the engine template that makes one link
  engine::Vec3 _linkForward{0, -1, 0};
  engine::Vec3 _linkRotationAxis{0, 1, 0};
  int _numberOfLinks = 30;
  float _linkSize = 0.15f;
  int _quality = 15;
  int _tluResolution = 128;

  void SetCountLink(int count) { _numberOfLinks = count; }
  float GetRopeUnitLength() const { return _ropeLength; }

  // Read by tests and by the slingshot's band drawing.
  const std::vector<engine::Ref<engine::GameObject>>& Links() const { return _linksTransforms; }
  const std::vector<RopePoint>& LinkPositions() const { return _linkPositions; }
  const QuadRope& Rope() const { return _quadRope; }
  float Scale() const { return _scale; }
  int LinkJoints() const { return _linkJoints; }

  void OnStart() override;
  void OnLateUpdate() override;
  // One chain step; what the after-frame hook runs.
  void Step();

 private:
  void PlaceJoints();
  void PlaceLinks();

  std::vector<engine::Ref<engine::GameObject>> _linksTransforms;
  bool _linksMade = false;
  std::vector<RopePoint> _linkPositions;
  int _linkJoints = 0;
  float _scale = 0;
  float _ropeLength = 1;
  engine::Vec2 _lastTarget{};
  engine::Vec3 _lastTrgRot{};
  engine::Quat _linkRotationAxisRotation{};
  QuadRope _quadRope;
  bool _reported = false;
};

}  // namespace game
