// Euler degrees to a rotation in the engine's order (Z, then X, then Y) in one step: the
// product of the three half-angle rotations written out, for the debris that turns every frame.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/Math.h"

namespace game {

// Sine and cosine of an angle in degrees, to float precision, without the library call: the
// angle is folded into [-45, 45] degrees around a multiple of 90 and the short series taken
// there. Debris turns every frame, so this runs three times per flying voxel.
inline void SinCosDegrees(float degrees, float& s, float& c) {
  // Rounded to the nearest quarter turn by truncation (no library call).
  const float scaled = degrees * (1.0f / 90.0f);
  const long long quarter = static_cast<long long>(scaled + std::copysign(0.5f, scaled));
  const float x = (degrees - static_cast<float>(quarter) * 90.0f) * engine::kDeg2Rad;
  const float x2 = x * x;
  const float sn = x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880)))));
  const float cs = 1.0f + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320 + x2 * (-1.0f / 3628800)))));
  // The quarter turns modulo 4 (negative ones included) swap and negate the two, chosen by bit
  // masks: the quadrants of tumbling debris are random, and branches on them mispredict.
  const auto q = static_cast<std::uint32_t>(quarter & 3);
  const std::uint32_t swap = 0u - (q & 1u);
  const std::uint32_t sb = std::bit_cast<std::uint32_t>(sn), cb = std::bit_cast<std::uint32_t>(cs);
  const std::uint32_t sinBits = (sb & ~swap) | (cb & swap), cosBits = (cb & ~swap) | (sb & swap);
  s = std::bit_cast<float>(sinBits ^ ((q & 2u) << 30));
  c = std::bit_cast<float>(cosBits ^ (((q + 1u) & 2u) << 30));
}

inline engine::Quat QuatFromEuler(engine::Vec3 degrees) {
  float sx, cx, sy, cy, sz, cz;
  SinCosDegrees(degrees.x * 0.5f, sx, cx);
  SinCosDegrees(degrees.y * 0.5f, sy, cy);
  SinCosDegrees(degrees.z * 0.5f, sz, cz);
  // qy * qx, then times qz.
  const float ax = cy * sx, ay = sy * cx, az = -sy * sx, aw = cy * cx;
  return {ax * cz + ay * sz, ay * cz - ax * sz, aw * sz + az * cz, aw * cz - az * sz};
}

}  // namespace game

namespace game {

// Translation, rotation from Euler degrees and scale as one matrix, as Mat4::TRS builds it
// (column-major), for a rotation that is already of unit length.
inline engine::Mat4 PoseMatrix(engine::Vec3 t, engine::Vec3 degrees, engine::Vec3 s) {
  const engine::Quat q = QuatFromEuler(degrees);
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  engine::Mat4 r;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x, r.m[1] = (2 * (xy + wz)) * s.x, r.m[2] = (2 * (xz - wy)) * s.x, r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y, r.m[5] = (1 - 2 * (xx + zz)) * s.y, r.m[6] = (2 * (yz + wx)) * s.y, r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z, r.m[9] = (2 * (yz - wx)) * s.z, r.m[10] = (1 - 2 * (xx + yy)) * s.z, r.m[11] = 0;
  r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z, r.m[15] = 1;
  return r;
}

}  // namespace game
