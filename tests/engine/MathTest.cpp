#include <gtest/gtest.h>

#include "engine/Math.h"

using namespace engine;

TEST(Math, NormalizeKeepsNearZeroAtZero) {
  EXPECT_EQ(Vec3(1e-7f, 0, 0).Normalized(), Vec3::Zero());
  EXPECT_NEAR(Vec3(3, 4, 0).Normalized().Length(), 1.0f, 1e-6f);
}

TEST(Math, EulerRoundTrip) {
  struct Case { Vec3 deg; };
  for (Case c : {Case{{10, 20, 30}}, Case{{0, 90, 0}}, Case{{45, 0, 0}}, Case{{350, 270, 5}}}) {
    Quat q = Quat::Euler(c.deg);
    Quat back = Quat::Euler(q.EulerAngles());
    EXPECT_LT(Quat::Angle(q, back), 0.05f) << c.deg.x << "," << c.deg.y << "," << c.deg.z;
  }
}

TEST(Math, EulerOrderIsZThenXThenY) {
  // Yaw 90 turns forward (+z) to right (+x); pitch 90 turns forward to down.
  Vec3 f = Quat::Euler(0, 90, 0) * Vec3::Forward();
  EXPECT_NEAR(f.x, 1, 1e-5f);
  Vec3 d = Quat::Euler(90, 0, 0) * Vec3::Forward();
  EXPECT_NEAR(d.y, -1, 1e-5f);
}

TEST(Math, FromToAndAxisAngle) {
  Quat q = Quat::FromToRotation(Vec3::Up(), Vec3::Right());
  Vec3 r = q * Vec3::Up();
  EXPECT_NEAR(r.x, 1, 1e-5f);
  Quat opposite = Quat::FromToRotation(Vec3::Up(), Vec3::Down());
  EXPECT_NEAR((opposite * Vec3::Up()).y, -1, 1e-5f);
  EXPECT_NEAR(Quat::Angle(Quat::AngleAxis(30, Vec3::Up()), Quat::Identity()), 30, 1e-3f);
}

TEST(Math, MoveTowardsLerpSlerp) {
  EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), Vec3(3, 0, 0));
  EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), Vec3(1, 0, 0));
  EXPECT_EQ(Vec3::Lerp({0, 0, 0}, {10, 0, 0}, 2), Vec3(10, 0, 0));
  Vec3 s = Vec3::Slerp({1, 0, 0}, {0, 0, 1}, 0.5f);
  EXPECT_NEAR(s.Length(), 1, 1e-5f);
  EXPECT_NEAR(s.x, std::sqrt(0.5f), 1e-5f);
}

TEST(Math, RoundHalfToEven) {
  EXPECT_EQ(math::RoundToInt(0.5f), 0);
  EXPECT_EQ(math::RoundToInt(1.5f), 2);
  EXPECT_EQ(math::RoundToInt(2.5f), 2);
  EXPECT_EQ(math::RoundToInt(-0.5f), 0);
}

TEST(Math, MatrixInverseAndTrs) {
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
  Vec3 p = m.MultiplyPoint({1, 1, 1});
  Vec3 back = m.Inverse().MultiplyPoint(p);
  EXPECT_NEAR(back.x, 1, 1e-4f);
  EXPECT_NEAR(back.y, 1, 1e-4f);
  EXPECT_NEAR(back.z, 1, 1e-4f);
}

TEST(Math, LookAtPutsWorldRightOnTheRight) {
  // A camera at the origin looking along +z: world +x is to its right, +y up, ahead is -z in GL view space.
  Mat4 view = Mat4::LookAt({0, 0, 0}, {0, 0, 1}, Vec3::Up());
  Vec3 right = view.MultiplyPoint({1, 0, 5});
  Vec3 up = view.MultiplyPoint({0, 1, 5});
  EXPECT_GT(right.x, 0);
  EXPECT_GT(up.y, 0);
  EXPECT_LT(right.z, 0);
  // Agrees with the rotation the transforms use for the same view direction.
  Vec3 rotRight = Quat::LookRotation({0, 0, 1}) * Vec3::Right();
  EXPECT_NEAR(rotRight.x, 1, 1e-5f);
}
