// Euler degrees to pose matrices four at a time, the rotation in the engine's order (Z, then
// X, then Y) written out, for the debris that turns every frame.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/Math.h"

namespace game {

namespace simd {
// Four lanes with the compiler's vector extensions: plain SSE or NEON, no intrinsics.
using F4 = float __attribute__((vector_size(16)));
using U4 = std::uint32_t __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
}  // namespace simd

// Sine and cosine of four angles in degrees, without the library call:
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
  // Within 4e-7 of the true values at the ends of the interval, far below what a drawn cube shows.
  const F4 sn = x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040))));
  const F4 cs = 1.0f + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320))));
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

namespace simd {
// Lanes i, j, k, l of the eight in a then b.
template <int i, int j, int k, int l>
inline F4 Shuffle(F4 a, F4 b) {
#if defined(__clang__)
  return __builtin_shufflevector(a, b, i, j, k, l);
#else
  return __builtin_shuffle(a, b, I4{i, j, k, l});
#endif
}

// Four vectors of one quantity per voxel in, one vector of the four quantities per voxel out.
inline void Transpose(F4 r0, F4 r1, F4 r2, F4 r3, F4 out[4]) {
  const F4 t0 = Shuffle<0, 4, 1, 5>(r0, r1), t1 = Shuffle<2, 6, 3, 7>(r0, r1);
  const F4 t2 = Shuffle<0, 4, 1, 5>(r2, r3), t3 = Shuffle<2, 6, 3, 7>(r2, r3);
  out[0] = Shuffle<0, 1, 4, 5>(t0, t2);
  out[1] = Shuffle<2, 3, 6, 7>(t0, t2);
  out[2] = Shuffle<0, 1, 4, 5>(t1, t3);
  out[3] = Shuffle<2, 3, 6, 7>(t1, t3);
}
}  // namespace simd

// Translation, rotation from Euler degrees (the engine's order: Z, then X, then Y, so the
// matrix Ry * Rx * Rz) and scale as one matrix each, as Mat4::TRS builds it (column-major),
// for four poses at once.
inline void PoseMatrices4(const engine::Vec3* t, const engine::Vec3* degrees, engine::Vec3 scale, engine::Mat4* out) {
  using simd::F4;
  F4 sx, cx, sy, cy, sz, cz;
  SinCosDegrees4(F4{degrees[0].x, degrees[1].x, degrees[2].x, degrees[3].x}, sx, cx);
  SinCosDegrees4(F4{degrees[0].y, degrees[1].y, degrees[2].y, degrees[3].y}, sy, cy);
  SinCosDegrees4(F4{degrees[0].z, degrees[1].z, degrees[2].z, degrees[3].z}, sz, cz);
  const F4 a = sx * sz, b = sx * cz, zero{};
  // The columns, each scaled by its axis.
  const F4 m0 = (cy * cz + sy * a) * scale.x, m1 = cx * sz * scale.x, m2 = (cy * a - sy * cz) * scale.x;
  const F4 m4 = (sy * b - cy * sz) * scale.y, m5 = cx * cz * scale.y, m6 = (sy * sz + cy * b) * scale.y;
  const F4 m8 = sy * cx * scale.z, m9 = -sx * scale.z, m10 = cy * cx * scale.z;
  F4 column[4];
  simd::Transpose(m0, m1, m2, zero, column);
  for (int k = 0; k < 4; ++k) std::memcpy(out[k].m, &column[k], sizeof column[k]);
  simd::Transpose(m4, m5, m6, zero, column);
  for (int k = 0; k < 4; ++k) std::memcpy(out[k].m + 4, &column[k], sizeof column[k]);
  simd::Transpose(m8, m9, m10, zero, column);
  for (int k = 0; k < 4; ++k) std::memcpy(out[k].m + 8, &column[k], sizeof column[k]);
  for (int k = 0; k < 4; ++k) {
    float* r = out[k].m;
    r[12] = t[k].x, r[13] = t[k].y, r[14] = t[k].z, r[15] = 1;
  }
}

// One pose matrix, as PoseMatrices4 builds them.
inline engine::Mat4 PoseMatrix(engine::Vec3 t, engine::Vec3 degrees, engine::Vec3 s) {
  const engine::Vec3 ts[4] = {t, t, t, t}, ds[4] = {degrees, degrees, degrees, degrees};
  engine::Mat4 out[4];
  PoseMatrices4(ts, ds, s, out);
  return out[0];
}

}  // namespace game
