// A headless engine with fresh in-memory stores and test network settings: the package's
// per-run state starts empty for every test.
#pragma once
#include <gtest/gtest.h>

#include <optional>

#include "engine/Stores.h"
#include "engine/TestEngine.h"
#include "TestNetworkSettings.h"

namespace testsupport {

class PackageTest : public ::testing::Test {
 protected:
  PackageTest() {
    engine::Stores::Reset();
    engine_.emplace();
  }
  ~PackageTest() override {
    engine_.reset();
    engine::Stores::Reset();
  }

  // Ends this run and starts a new one on the same stores (one engine at a time).
  engine::TestEngine& NewRun() {
    engine_.reset();
    return engine_.emplace();
  }
  engine::TestEngine& Engine() { return *engine_; }

  ScopedNetworkSettings settings_{TestNetworkConfig()};
  std::optional<engine::TestEngine> engine_;
};

}  // namespace testsupport
