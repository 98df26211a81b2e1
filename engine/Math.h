// Maths with one convention for everything above the engine:
// y up, forward +z, right +x; Euler angles in degrees applied Z, then X, then Y (yaw last).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Supplies small value types for vectors, colours, rotations and 4x4 matrices, with scalar helpers
// in namespace math. Plain operators return new values, while compound assignments change the left
// side in place. Orientation is carried as a Quat: multiplying two composes them, and multiplying
// a Vec3 rotates it. Nothing here keeps shared state, so calls need no particular order.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// Compared with plain lengths, not squared ones: Normalized gives zero at or below it, and
// Vec3::MoveTowards snaps to its target under it.
inline constexpr float kEpsilon = 1e-5f;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison per component, so a vector holding NaN does not equal itself. For single
  // floats, math::Approximately allows for rounding.
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrLength() const { return x * x + y * y; }
  // A near-zero vector stays zero instead of becoming NaN.
  Vec2 Normalized() const {
    float l = Length();
    return l > kEpsilon ? Vec2{x / l, y / l} : Vec2{};
  }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  // Does not clamp t, unlike Vec3::Lerp: from (0, 0) to (2, 0) with t = 1.5 it gives (3, 0).
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  static Vec2 ClampMagnitude(Vec2 v, float maxLength) {
    float l = v.Length();
    // Shortens without turning: (3, 4) limited to 2 has l = 5, so it is scaled by 0.4 to (1.2,
    // 1.6). The l > 0 test keeps a zero vector from being divided by its own length.
    return l > maxLength && l > 0 ? v * (maxLength / l) : v;
  }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  // Any index other than 0 or 1 selects z; there is no range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  // A near-zero vector stays zero instead of becoming NaN.
  Vec3 Normalized() const {
    float l = Length();
    return l > kEpsilon ? Vec3{x / l, y / l, z / l} : Vec3{};
  }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Back() { return {0, 0, -1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }
  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, since swapping the operands negates the result. Cross(Right(), Up()) is
  // Forward().
  static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    // A NaN t fails both comparisons and passes through into the result.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float l = d.Length();
    // Returning target itself, not a computed point, lets repeated calls settle exactly: from 0 to
    // 10 along x in steps of 3 gives 3, 6, 9, 10. The kEpsilon test also covers a zero maxDelta,
    // where the division below would otherwise meet a zero length.
    if (l <= maxDelta || l < kEpsilon) return target;
    return current + d / l * maxDelta;
  }
  static Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    float l = v.Length();
    return l > maxLength && l > 0 ? v * (maxLength / l) : v;
  }
  // Unsigned angle in degrees, 0 to 180; a vector of no length gives 0. Multiplying the squared
  // lengths first needs one square root instead of two.
  static float Angle(Vec3 a, Vec3 b) {
    float d = std::sqrt(a.SqrLength() * b.SqrLength());
    if (d < 1e-15f) return 0;
    // Rounding can push the ratio for parallel vectors slightly past 1, where acos would return
    // NaN, hence the clamp.
    return std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
  }
  // Spherical interpolation of directions, lengths interpolated linearly.
  static Vec3 Slerp(Vec3 a, Vec3 b, float t);
  // Works per component, so the result may be neither input: (1, 5, 0) and (3, 2, 0) give (1, 2,
  // 0). With Max it yields the corners of the box around two points.
  static Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vec4&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // Alpha is blended separately and does not weight the other channels: Clear to White at 0.5
  // gives 0.5 in all four.
  static constexpr Color Lerp(Color x, Color y, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // "#rrggbb" or "#rrggbbaa", or a few named colours ("red", "gray", "orange", ...).
  static bool Parse(const char* text, Color& out);
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr bool operator==(const Quat&) const = default;
  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  // The right factor acts first: (a * b) * v equals a * (b * v). Turning about Z, then X, then Y
  // is therefore written Y * X * Z.
  Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates with two cross products instead of a full q * v * inverse(q), which holds only for a
  // unit quaternion. For 90 degrees about y, u is (0, 0.707, 0) and w is 0.707; v = (0, 0, 1)
  // gives t = (1.414, 0, 0), and the sum is (1, 0, 0), so positive yaw turns forward to the right.
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
  }
  // Divides the conjugate by the squared length, so it also inverts quaternions that are not unit
  // length. The cutoff here is on the squared length, while Normalized applies the same number to
  // the length itself.
  Quat Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    if (n < 1e-12f) return Identity();
    return {-x / n, -y / n, -z / n, w / n};
  }
  Quat Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return Identity();
    return {x / n, y / n, z / n, w / n};
  }
  // For unit quaternions, a result of -1 still means the same rotation, because q and -q turn
  // vectors alike.
  static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Euler degrees applied Z, then X, then Y.
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  static Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
  Vec3 EulerAngles() const;  // degrees in [0, 360)
  static Quat FromToRotation(Vec3 from, Vec3 to);
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  static Quat Slerp(Quat a, Quat b, float t);
  static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
  static float Angle(Quat a, Quat b);
};

// Column-major 4x4, as OpenGL expects.
struct Mat4 {
  // The initializer is the identity, which is why Identity() can return {}.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 Identity() { return {}; }
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  static Mat4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up);
  Mat4 operator*(const Mat4& o) const;
  Vec3 MultiplyPoint(Vec3 p) const;   // with the perspective divide
  Vec3 MultiplyVector(Vec3 v) const;  // no translation
  Vec4 operator*(Vec4 v) const;
  Mat4 Inverse() const;
  // Columns are stored one after another, so row 0 of column 3 is m[12], not m[3].
  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }
};

namespace math {
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Tests lo first, and reversed bounds still give one of the two, where std::clamp would be
// undefined.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works on falling ranges: a = 10, b = 0, v = 2 gives -8 / -10 = 0.8. Equal ends give 0
// instead of dividing by zero.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// Rounds half to even, as banking and the engine's own rounding do.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }
// Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The rounded value must fit an
// int.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// floor, unlike truncation, wraps negative input upwards: Repeat(-1, 360) is -1 + 360 = 359.
// length must not be zero.
inline float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
// Folds a sawtooth of twice the length into a triangle wave: with t = 7 and length = 5, Repeat
// leaves 7, and 5 - |7 - 5| gives 3.
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2);
  return length - std::fabs(t - length);
}
// The tolerance is a millionth of the larger magnitude, but at least 0.000008, so values near zero
// can still match. Around 1000 it is about 0.001.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
}  // namespace math

}  // namespace engine
