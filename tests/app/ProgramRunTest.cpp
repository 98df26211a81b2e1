// The program runner the program tests share: its extra environment and its real-time cap.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/ProgramRun.h"

TEST(ProgramRunTest, TheChildSeesTheExtraEnvironmentOverItsOwn) {
  auto run = vktest::RunProgram({"-c", "echo \"$VK_RUN_A $VK_RUN_B\"; exit 3"},
                                vktest::RunOptions().Program("/bin/sh").Environment({"VK_RUN_A=one", "VK_RUN_B=two", "VK_RUN_A=three"}));
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, "three two\n");
}

// A child that hangs (and one that ignores SIGTERM, with a grandchild holding the output open)
// is stopped at the cap, and what it printed is kept.
TEST(ProgramRunTest, AHungChildIsStoppedAtTheCap) {
  for (const char* script : {"echo started; sleep 60", "trap '' TERM; echo started; sleep 60 & wait"}) {
    SCOPED_TRACE(script);
    const auto start = std::chrono::steady_clock::now();
    auto run = vktest::RunProgram({"-c", script}, vktest::RunOptions().Program("/bin/sh").TimeLimit(std::chrono::seconds(1)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(run.output, "started\n");
    EXPECT_LT(took, std::chrono::seconds(20));
  }
}
