// The real program, headless: each launch boots to the first level through the between-levels
// scene and counts one attempt and one play in the save file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Spawn.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"

TEST(ProgramLevelTest, EachLaunchReachesTheFirstLevelAndCountsIt) {
  const char* binDir = std::getenv("VK_BIN_DIR");
  ASSERT_NE(binDir, nullptr) << "VK_BIN_DIR names the folder holding the built programs";
  vktest::TempDir dir;
  const std::string data = (dir / "data").string();
  for (int launch = 1; launch <= 2; ++launch) {
    std::string error;
    const pid_t pid = engine::SpawnProcess(
        {std::string(binDir) + "/vorlakin", "--headless", "--frames", "300", "--data-dir", data}, error);
    ASSERT_GT(pid, 0) << error;
    // 0 only when the boot went all the way, which now waits for the first level.
    EXPECT_EQ(engine::WaitForProcess(pid), 0) << "launch " << launch;
    engine::SaveFile save(dir / "data" / "save.json");
    EXPECT_EQ(save.GetInt("CurrentUserGameLevel", 1), 1);
    EXPECT_EQ(save.GetInt("CurrentUserGameLevelAttempt", 0), launch);
    EXPECT_EQ(save.GetInt("CurrentUserLevelCount", 0), launch);
  }
}
