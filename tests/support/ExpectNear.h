// Vector comparison with a tolerance, for the engine's tests.
#pragma once
#include <gtest/gtest.h>

#include "engine/Math.h"

namespace vktest {

inline void ExpectNear(engine::Vec3 a, engine::Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace vktest
