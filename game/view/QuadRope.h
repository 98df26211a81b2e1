// A rope of length 1 hung from (0, 0) to a target point, modelled as a parabola whose sag d
// is chosen so that its arc length is 1. Searching d is costly, so the sags of a grid of
// targets are computed once into a table shared by every rope, and a rope reads its sag by
// blending four table entries. Everything here is double precision: the arc length's closed
// form loses all its digits to cancellation in single precision for narrow, deep curves.
#pragma once
#include <vector>

namespace game {

struct RopePoint {
  double x = 0, y = 0;
  bool operator==(const RopePoint&) const = default;
};

class QuadRope {
 public:
  // Keeps the target (scaled to length 1 when it lies beyond the rope's reach, which then
  // hangs straight toward it with a sag of 1e-5) and reads its sag from the table, building the
  // table first when it is missing or smaller than lutResolution.
  void SetTarget(RopePoint target, int lutResolution, int precision);
  // The curve point at parameter a (0 at the origin, 1 at the target; beyond 1 it extrapolates).
  RopePoint At(double a) const { return At(a, _target, _distanceYAxis); }
  static RopePoint At(double a, RopePoint target, double sag);
  RopePoint GetTarget() const { return _target; }
  double Sag() const { return _distanceYAxis; }
  // Arc length of the curve from the origin to the target.
  double GetCurveRectified() const { return GetCurveRectified(_target, _distanceYAxis); }
  static double GetCurveRectified(RopePoint target, double sag);
  // The antiderivative of the arc-length integrand at x (target.x > 0, sag != 0).
  static double Integrate(double x, RopePoint target, double sag);

  // The sag that gives length 1 for target, by a bisection of `precision` steps from 0.5.
  static double CalculateDistanceYAxis(RopePoint target, int precision);
  // The table's sag at (target.x, |target.y|).
  static double CalculateDistanceYAxis(RopePoint target);
  static void GenerateLut(int side, int precision);
  static double FilteredLut(double x, double y);
  static int LutSide() { return lut_side; }
  static void ClearLut();

 private:
  RopePoint _target;
  double _distanceYAxis = 0.5;

  static inline int lut_side = 0;
  static inline std::vector<double> lut;
};

}  // namespace game
