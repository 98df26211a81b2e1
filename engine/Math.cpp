/*
 * Implements the vector, colour, quaternion and matrix operations that need more than a line.
 * Angles come in and go out in degrees and are converted to radians for the trigonometry. Matrices
 * are column-major, with element (row, column) at m[column * 4 + row], and multiply column
 * vectors. Degenerate input such as a zero axis or a singular matrix mostly gets a fallback result
 * instead of a division by zero. Several rotation builders rest on AngleAxis, and RotateTowards on
 * Angle and Slerp.
 */
#include "engine/Math.h"

#include <cstring>
#include <string>

namespace engine {

// Turns the direction at a steady angular rate and blends the length separately: lengths 2 and 4
// at t = 0.5 give length 3.
Vec3 Vec3::Slerp(Vec3 a, Vec3 b, float t) {
  t = math::Clamp01(t);
  float la = a.Length(), lb = b.Length();
  // A vector of almost no length has no usable direction, so the blend is a straight line.
  if (la < kEpsilon || lb < kEpsilon) return Lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN.
  float d = std::clamp(Dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(d) * t;
  // The part of nb perpendicular to na. Scaled to unit length, it spans with na the plane of the
  // turn; near zero, the two are parallel or opposite.
  Vec3 rel = (nb - na * d);
  float rl = rel.Length();
  Vec3 dir;
  if (rl < kEpsilon) {
    if (d > 0) return Lerp(a, b, t);
    // Opposite directions: turn about any axis perpendicular to a.
    Vec3 axis = Cross(na, Vec3::Right());
    // Here a itself lies along the right axis, so the first cross product vanished.
    if (axis.SqrLength() < kEpsilon) axis = Cross(na, Vec3::Up());
    dir = Quat::AngleAxis(theta * kRad2Deg, axis.Normalized()) * na;
  } else {
    rel = rel / rl;
    dir = na * std::cos(theta) + rel * std::sin(theta);
  }
  return dir * (la + (lb - la) * t);
}

// Accepts the exact lower-case names below, or # with six or eight hex digits in either case. On
// failure out is left as it was.
bool Color::Parse(const char* text, Color& out) {
  if (!text) return false;
  std::string s(text);
  struct Named { const char* name; Color c; };
  static const Named named[] = {
      {"red", {1, 0, 0, 1}},        {"green", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}},
      {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},        {"clear", {0, 0, 0, 0}},
  };
  for (const auto& n : named)
    if (s == n.name) { out = n.c; return true; }
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  // Alpha starts at 255, so six digits give an opaque colour.
  unsigned v[4] = {0, 0, 0, 255};
  // i counts the digits already read, and s[i + 1] and s[i + 2] are the next pair. "#FF8000" fills
  // v with 255, 128, 0 and leaves alpha at 255.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    unsigned byte = 0;
    for (int k = 1; k <= 2; ++k) {
      char c = s[i + static_cast<size_t>(k)];
      byte <<= 4;
      if (c >= '0' && c <= '9') byte |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') byte |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') byte |= static_cast<unsigned>(c - 'A' + 10);
      else return false;
    }
    v[i / 2] = byte;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  if (n.SqrLength() == 0) return Identity();
  // A quaternion stores half the angle: 90 degrees about y gives roughly (0, 0.707, 0, 0.707).
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // Applied Z first, then X, then Y: q = qy * qx * qz.
  return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Vec3 Quat::EulerAngles() const {
  Quat q = Normalized();
  // Inverse of q = qy * qx * qz.
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  // Rounding can carry the sine slightly out of range, and asin would return NaN.
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  ex = std::asin(sinX);
  // Within about 0.8 degrees of x = +-90 the y and z turns share an axis and cannot be told apart.
  // The other branch then sets z to 0 and lets y carry the whole turn.
  if (std::fabs(sinX) < 0.9999f) {
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  } else {
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    ez = 0;
  }
  // Brings an angle into [0, 360): -30 becomes 330. The last test catches a tiny negative angle
  // that rounds to exactly 360 when 360 is added.
  auto wrap = [](float r) {
    float d = r * kRad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrLength() == 0 || b.SqrLength() == 0) return Identity();
  float d = Vec3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity();
  // For opposite directions the cross product gives no axis, so this makes a half turn about some
  // axis perpendicular to a.
  if (d <= -1.0f + 1e-6f) {
    Vec3 axis = Vec3::Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::Cross(a, b);
  // The cross product with 1 + dot is the half-angle quaternion up to scale, so normalizing
  // replaces the trigonometry. From x to y it is (0, 0, 1, 1), which becomes 90 degrees about z.
  Quat q{c.x, c.y, c.z, 1.0f + d};
  return q.Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() == 0) return Identity();
  Vec3 r = Vec3::Cross(up, f).Normalized();
  // When up is parallel to forward it fixes no right axis, so the shortest turn onto f is used and
  // the roll is whatever that gives.
  if (r.SqrLength() == 0) return FromToRotation(Vec3::Forward(), f);
  Vec3 u = Vec3::Cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch solves for a quaternion component known to be large and divides by s, four times
  // that component, which keeps the divisor away from zero. For the identity matrix tr is 3, s is
  // 4 and w is 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = math::Clamp01(t);
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping b when the dot product is negative takes the shorter
  // way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // For nearly equal rotations sin(th) is close to zero and the weights below would lose
  // precision, so a normalized linear blend stands in.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  // For th = 60 degrees and t = 0.5 both weights are sin 30 / sin 60, about 0.577.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

float Quat::Angle(Quat a, Quat b) {
  // The absolute value makes q and -q count as equal. The dot product is the cosine of half the
  // angle between the rotations, hence the doubling below; angles under about 0.16 degrees come
  // out as 0.
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  // Avoids dividing by zero and lands exactly on the target. Otherwise the step is a fraction of
  // the angle: 30 degrees out of 90 gives t = 1/3.
  if (angle == 0) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

// Scales first, then rotates, then translates: each rotation column is multiplied by its own axis
// scale, and the translation fills the fourth column.
Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  q = q.Normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Mat4 r;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = (2 * (xy + wz)) * s.x;
  r.m[2] = (2 * (xz - wy)) * s.x;
  r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = (2 * (yz + wx)) * s.y;
  r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z;
  r.m[9] = (2 * (yz - wx)) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  r.m[15] = 1;
  return r;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 r;
  // Clearing everything leaves m[15] at 0, so m[11] alone makes w = -z. With n = 1 and f = 3, z =
  // -1 maps to depth -1 and z = -3 to depth 1.
  std::memset(r.m, 0, sizeof r.m);
  float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  r.m[0] = t / aspect;
  r.m[5] = t;
  r.m[10] = (f + n) / (n - f);
  r.m[11] = -1;
  r.m[14] = 2 * f * n / (n - f);
  return r;
}

// Maps the box onto -1..1 on each axis: with l = 0 and rt = 800, x = 800 becomes 2 - 1 = 1.
// Elements not written here, m[15] among them, keep what Mat4's default constructor gives.
Mat4 Mat4::Ortho(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.m[0] = 2 / (rt - l);
  r.m[5] = 2 / (t - b);
  r.m[10] = -2 / (f - n);
  r.m[12] = -(rt + l) / (rt - l);
  r.m[13] = -(t + b) / (t - b);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

// A view matrix for a camera at eye looking along +z in its own space toward target.
// The engine's cameras look along their forward (+z); GL looks along -z, so the view flips x and z.
Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
  // The world is left-handed (x right, y up, z forward), GL's view space right-handed
  // looking down -z: the right axis is up x forward, and the view flips z.
  Vec3 f = (target - eye).Normalized();
  Vec3 s = Vec3::Cross(up, f).Normalized();
  Vec3 u = Vec3::Cross(f, s);
  Mat4 r;
  r.m[0] = s.x; r.m[4] = s.y; r.m[8] = s.z;
  r.m[1] = u.x; r.m[5] = u.y; r.m[9] = u.z;
  r.m[2] = -f.x; r.m[6] = -f.y; r.m[10] = -f.z;
  // The translation is minus each row dotted with eye, which puts the eye at the origin; the third
  // is positive because that row already holds -f.
  r.m[12] = -Vec3::Dot(s, eye);
  r.m[13] = -Vec3::Dot(u, eye);
  r.m[14] = Vec3::Dot(f, eye);
  return r;
}

// Column c of the result is this matrix applied to column c of o, so the product applies o first
// and this second.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + rr] * o.m[c * 4 + k];
      r.m[c * 4 + rr] = s;
    }
  return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  Vec4 r = (*this) * Vec4{p.x, p.y, p.z, 1};
  // Divides by w for projective matrices. A w of 0 has no finite point, and x, y, z are returned
  // undivided.
  if (r.w != 0 && r.w != 1) return {r.x / r.w, r.y / r.w, r.z / r.w};
  return {r.x, r.y, r.z};
}

// Leaves out the fourth column, so translation does not affect directions.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Builds the adjugate in inv, then divides it by the determinant.
Mat4 Mat4::Inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // The first column of the matrix times the first row of the adjugate gives the determinant,
  // reusing cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A singular matrix yields a default-constructed Mat4. The limit is absolute, so a uniform scale
  // of 1e-7, with determinant 1e-21, also counts as singular.
  if (std::fabs(det) < 1e-20f) return r;
  float invDet = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
  return r;
}

}  // namespace engine
