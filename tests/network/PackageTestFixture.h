// A headless engine with fresh stores in a temporary data directory and test network settings:
// the package's per-run state starts empty for every test, and a new run reopens the same stores.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"

namespace testsupport {

class PackageTest : public ::testing::Test {
 protected:
  PackageTest() { NewRun(); }
  ~PackageTest() override { engine_.reset(); }

  // Ends this run and starts a new one on the same stores (one engine at a time).
  engine::TestEngine& NewRun() {
    engine_.reset();
    engine_.emplace();
    EXPECT_TRUE(engine::Stores::Open(dataDir_.Path()));
    return *engine_;
  }
  // A new run on emptied stores, as on a fresh install.
  engine::TestEngine& NewInstall() {
    engine_.reset();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_.Path(), ec)) std::filesystem::remove_all(entry.path(), ec);
    return NewRun();
  }
  engine::TestEngine& Engine() { return *engine_; }

  vktest::TempDir dataDir_;
  ScopedNetworkSettings settings_{TestNetworkConfig()};
  std::optional<engine::TestEngine> engine_;
};

}  // namespace testsupport
