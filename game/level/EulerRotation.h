// Euler degrees to a rotation in the engine's order (Z, then X, then Y) in one step, and to
// pose matrices four at a time: the product of the three half-angle rotations written out,
// for the debris that turns every frame.
#pragma once
#include <cmath>
#include <cstdint>

#include "engine/Math.h"

namespace game {

namespace simd {
// Four lanes with the compiler's vector extensions: plain SSE or NEON, no intrinsics.
using F4 = float __attribute__((vector_size(16)));
using U4 = std::uint32_t __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
}  // namespace simd

// Sine and cosine of four angles in degrees, to float precision, without the library call:
// each angle is folded into [-45, 45] degrees around a multiple of 90 and the short series
// taken there. Debris turns every frame, so this runs three times per flying voxel.
inline void SinCosDegrees4(simd::F4 degrees, simd::F4& s, simd::F4& c) {
  using simd::F4;
  using simd::I4;
  using simd::U4;
  const F4 scaled = degrees * (1.0f / 90.0f);
  // Rounded to the nearest quarter turn: half away from zero added, then truncated.
  const U4 sign = (U4)(scaled) & 0x80000000u;
  const F4 half = F4{} + 0.5f;
  const U4 halfBits = (U4)(half) | sign;
  const I4 quarter = __builtin_convertvector(scaled + (F4)(halfBits), I4);
  const F4 x = (degrees - __builtin_convertvector(quarter, F4) * 90.0f) * engine::kDeg2Rad;
  const F4 x2 = x * x;
  const F4 sn = x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880)))));
  const F4 cs = 1.0f + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320 + x2 * (-1.0f / 3628800)))));
  // The quarter turns modulo 4 (negative ones included) swap and negate the two, chosen by bit
  // masks rather than branches: the quadrants of tumbling debris are random.
  const U4 q = (U4)(quarter) & 3u;
  const U4 swap = 0u - (q & 1u);
  const U4 sb = (U4)(sn), cb = (U4)(cs);
  const U4 sinBits = ((sb & ~swap) | (cb & swap)) ^ ((q & 2u) << 30);
  const U4 cosBits = ((cb & ~swap) | (sb & swap)) ^ (((q + 1u) & 2u) << 30);
  s = (F4)(sinBits);
  c = (F4)(cosBits);
}

inline void SinCosDegrees(float degrees, float& s, float& c) {
  simd::F4 s4, c4;
  SinCosDegrees4(simd::F4{} + degrees, s4, c4);
  s = s4[0];
  c = c4[0];
}

// Translation, rotation from Euler degrees (the engine's order: Z, then X, then Y) and scale
// as one matrix each, as Mat4::TRS builds it (column-major), for four poses at once.
inline void PoseMatrices4(const engine::Vec3* t, const engine::Vec3* degrees, engine::Vec3 scale, engine::Mat4* out) {
  using simd::F4;
  F4 sx, cx, sy, cy, sz, cz;
  SinCosDegrees4(F4{degrees[0].x, degrees[1].x, degrees[2].x, degrees[3].x} * 0.5f, sx, cx);
  SinCosDegrees4(F4{degrees[0].y, degrees[1].y, degrees[2].y, degrees[3].y} * 0.5f, sy, cy);
  SinCosDegrees4(F4{degrees[0].z, degrees[1].z, degrees[2].z, degrees[3].z} * 0.5f, sz, cz);
  // qy * qx, then times qz.
  const F4 ax = cy * sx, ay = sy * cx, az = -sy * sx, aw = cy * cx;
  const F4 qx = ax * cz + ay * sz, qy = ay * cz - ax * sz, qz = aw * sz + az * cz, qw = aw * cz - az * sz;
  const F4 xx = qx * qx, yy = qy * qy, zz = qz * qz;
  const F4 xy = qx * qy, xz = qx * qz, yz = qy * qz;
  const F4 wx = qw * qx, wy = qw * qy, wz = qw * qz;
  const F4 m0 = (1 - 2 * (yy + zz)) * scale.x, m1 = (2 * (xy + wz)) * scale.x, m2 = (2 * (xz - wy)) * scale.x;
  const F4 m4 = (2 * (xy - wz)) * scale.y, m5 = (1 - 2 * (xx + zz)) * scale.y, m6 = (2 * (yz + wx)) * scale.y;
  const F4 m8 = (2 * (xz + wy)) * scale.z, m9 = (2 * (yz - wx)) * scale.z, m10 = (1 - 2 * (xx + yy)) * scale.z;
  for (int k = 0; k < 4; ++k) {
    float* r = out[k].m;
    r[0] = m0[k], r[1] = m1[k], r[2] = m2[k], r[3] = 0;
    r[4] = m4[k], r[5] = m5[k], r[6] = m6[k], r[7] = 0;
    r[8] = m8[k], r[9] = m9[k], r[10] = m10[k], r[11] = 0;
    r[12] = t[k].x, r[13] = t[k].y, r[14] = t[k].z, r[15] = 1;
  }
}

inline engine::Quat QuatFromEuler(engine::Vec3 degrees) {
  float sx, cx, sy, cy, sz, cz;
  SinCosDegrees(degrees.x * 0.5f, sx, cx);
  SinCosDegrees(degrees.y * 0.5f, sy, cy);
  SinCosDegrees(degrees.z * 0.5f, sz, cz);
  const float ax = cy * sx, ay = sy * cx, az = -sy * sx, aw = cy * cx;
  return {ax * cz + ay * sz, ay * cz - ax * sz, aw * sz + az * cz, aw * cz - az * sz};
}

// One pose matrix, as PoseMatrices4 builds them.
inline engine::Mat4 PoseMatrix(engine::Vec3 t, engine::Vec3 degrees, engine::Vec3 s) {
  const engine::Vec3 ts[4] = {t, t, t, t}, ds[4] = {degrees, degrees, degrees, degrees};
  engine::Mat4 out[4];
  PoseMatrices4(ts, ds, s, out);
  return out[0];
}

}  // namespace game
