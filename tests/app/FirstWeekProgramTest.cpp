// The real program over a player's first week (scripts/first-week): four headless autoplay
// launches over one data directory at 0, 1, 3 and 7 days, the stand-in server told between
// them; the script checks each launch's log and UI dump and fails with what it missed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

TEST(FirstWeekProgramTest, NotificationsPromptsAndTheVersionGateOverFourLaunches) {
  const std::string source = VK_SOURCE_DIR;
  ASSERT_NE(std::getenv("VK_BIN_DIR"), nullptr);
  vktest::TempDir shots;
  // Four launches take well under a minute; the cap stops a hung one inside ctest's own limit.
  vktest::ProgramRun run = vktest::RunProgram({source + "/scripts/first-week", shots.Path().string()},
                                              vktest::RunOptions().Program("/bin/bash").TimeLimit(std::chrono::seconds(170)));
  EXPECT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("first-week: passed"), std::string::npos) << run.output;
  for (const char* file : {"notifications.png", "card.png", "day0-ui.json", "day7-ui.json"})
    EXPECT_TRUE(std::filesystem::exists(shots.Path() / file)) << file;
}
