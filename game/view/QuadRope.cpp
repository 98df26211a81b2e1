#include "game/view/QuadRope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

constexpr double kStraightSag = 1e-5;
constexpr int kDefaultPrecision = 16;

bool Approximately(double a, double b) {
  const double smallest = std::numeric_limits<float>::denorm_min();
  return std::fabs(b - a) < std::max(1e-6 * std::max(std::fabs(a), std::fabs(b)), smallest * 8);
}

// u + s without cancellation: for u < 0, u + sqrt(t4 + u^2) = t4 / (sqrt(t4 + u^2) - u).
double UPlusS(double u, double s, double t4) { return u >= 0 ? u + s : t4 / (s - u); }

// Length of a curve whose target has no horizontal extent: y(a) = 4d a^2 + (ty - 4d) a, so
// the length is the integral of |y'(a)| over [0, 1], y' linear.
double VerticalLength(double ty, double d) {
  const double b = ty - 4 * d;  // y'(0)
  const double e = ty + 4 * d;  // y'(1)
  if ((b >= 0) == (e >= 0)) return std::fabs(b + e) / 2;
  return (b * b + e * e) / (2 * std::fabs(e - b));
}

}  // namespace

RopePoint QuadRope::At(double a, RopePoint target, double sag) {
  const double w = 2 * a - 1;
  return {target.x * a, target.y * a + sag * (w * w - 1)};
}

double QuadRope::Integrate(double x, RopePoint target, double sag) {
  const double tx = target.x, ty = target.y;
  const double tx2 = tx * tx;
  const double t4 = tx2 * tx2;
  const double u = -8 * sag * x - tx * (ty - 4 * sag);
  const double s = std::sqrt(t4 + u * u);
  const double arg = UPlusS(u, s, t4);
  const double logTerm = arg > 0 && std::isfinite(arg) ? tx2 * std::log(arg) : 0.0;
  return (u * s / tx2 + logTerm) / (-16 * sag);
}

double QuadRope::GetCurveRectified(RopePoint target, double sag) {
  if (!(target.x > 1e-12)) return VerticalLength(target.y, sag);
  // A vanishing sag is a straight line; the closed form would divide by zero.
  if (std::fabs(sag) < 1e-12) return std::hypot(target.x, target.y);
  return Integrate(target.x, target, sag) - Integrate(0, target, sag);
}

double QuadRope::CalculateDistanceYAxis(RopePoint target, int precision) {
  if (precision < 1) return 0.5;
  double d = 0.5;
  double step = 0.25;
  for (int i = 0; i < precision; ++i) {
    const double length = GetCurveRectified(target, d);
    if (Approximately(length, 1.0)) break;
    d += length > 1 ? -step : step;
    step *= 0.5;
  }
  return d;
}

void QuadRope::GenerateLut(int side, int precision) {
  if (side < 1) return;
  lut_side = side;
  lut.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0.0);
  for (int k = 0; k < side; ++k) {
    const double ty = double(k) / side;
    // Column 0 stands for a target with no horizontal extent, which the curve cannot
    // represent; the narrowest representable column takes its place.
    lut[static_cast<size_t>(k) * side] = CalculateDistanceYAxis({1.0 / side, ty}, precision);
    for (int j = 1; j < side; ++j)
      lut[static_cast<size_t>(k) * side + j] = CalculateDistanceYAxis({double(j) / side, ty}, precision);
  }
}

double QuadRope::FilteredLut(double x, double y) {
  if (lut_side < 1) return CalculateDistanceYAxis({x, y}, kDefaultPrecision);
  const int side = lut_side;
  const double fx = side * x, fy = side * y;
  auto clampIndex = [side](double v) { return std::clamp(static_cast<int>(v), 0, side - 1); };
  const int x0 = clampIndex(std::floor(fx)), x1 = clampIndex(std::ceil(fx));
  const int y0 = clampIndex(std::floor(fy)), y1 = clampIndex(std::ceil(fy));
  const double h = std::fmod(fx, 1.0), v = std::fmod(fy, 1.0);
  auto T = [side](int j, int k) { return lut[static_cast<size_t>(k) * side + j]; };
  const double top = T(x0, y0) + h * (T(x1, y0) - T(x0, y0));
  const double bottom = T(x0, y1) + h * (T(x1, y1) - T(x0, y1));
  return top + v * (bottom - top);
}

double QuadRope::CalculateDistanceYAxis(RopePoint target) { return FilteredLut(target.x, std::fabs(target.y)); }

void QuadRope::SetTarget(RopePoint target, int lutResolution, int precision) {
  if (lut_side < 1 || lut_side < lutResolution) GenerateLut(lutResolution, precision);
  _target = target;
  const double length = std::hypot(target.x, target.y);
  if (length > 1) {
    _target = {target.x / length, target.y / length};
    _distanceYAxis = kStraightSag;
  } else {
    _distanceYAxis = CalculateDistanceYAxis(target);
  }
}

void QuadRope::ClearLut() {
  lut_side = 0;
  lut.clear();
}

}  // namespace game
