// Euler degrees to a rotation in the engine's order (Z, then X, then Y) in one step: the
// product of the three half-angle rotations written out, for the debris that turns every frame.
#pragma once
#include <cmath>

#include "engine/Math.h"

namespace game {

inline engine::Quat QuatFromEuler(engine::Vec3 degrees) {
  const float h = engine::kDeg2Rad * 0.5f;
  const float sx = std::sin(degrees.x * h), cx = std::cos(degrees.x * h);
  const float sy = std::sin(degrees.y * h), cy = std::cos(degrees.y * h);
  const float sz = std::sin(degrees.z * h), cz = std::cos(degrees.z * h);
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
