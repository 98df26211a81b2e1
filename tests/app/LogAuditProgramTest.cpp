// A short autoplay run with every log on, then scripts/log-audit over all it left: no secret,
// token, cookie, body or address with a query in any file outside the stores.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the audit script with an argument vector and collects what it prints.
vktest::ProgramRun RunAudit(const std::vector<std::string>& args) {
  vktest::ProgramRun run = vktest::RunProgram(
      args, vktest::RunOptions().Program(std::string(VK_SOURCE_DIR) + "/scripts/log-audit").TimeLimit(std::chrono::seconds(60)));
  EXPECT_FALSE(run.timedOut) << run.output;
  return run;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

}  // namespace

TEST(LogAuditProgramTest, AnAutoplayRunWithEveryLogOnLeavesNoSecretOutsideTheStores) {
  vktest::TempDir dir;
  const auto data = dir / "data";  // not made yet: the log makes it, privately
  const auto runLog = data / "run.log", analyticsLog = data / "analytics.jsonl", output = dir / "output.txt";
  vktest::ProgramRun run = vktest::RunProgram({"--headless", "--autoplay", "--levels", "1", "--seed", "1",
                                               "--data-dir", data.string(), "--log", runLog.string(),
                                               "--analytics-log", analyticsLog.string(), "--server-control"},
                                              vktest::RunOptions().TimeLimit(std::chrono::seconds(120)));
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  WriteFile(output, run.output);
  struct stat info {};
  ASSERT_EQ(::stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::smatch token;
  ASSERT_TRUE(std::regex_search(run.output, token, std::regex("control-token=([0-9a-f]+)"))) << run.output;

  vktest::ProgramRun audit = RunAudit({"--data-dir", data.string(), "--program-output", output.string()});
  EXPECT_EQ(audit.exitCode, 0) << audit.output;
  std::smatch counts;
  ASSERT_TRUE(std::regex_search(audit.output, counts,
                                std::regex(R"(log-audit: (\d+) files, (\d+) lines audited \((\d+) exempt files\), 0 findings)")))
      << audit.output;
  EXPECT_GE(std::stoi(counts[1]), 5) << audit.output;  // the two logs, the analytics service's, the certificates
  EXPECT_GE(std::stoi(counts[2]), 20) << audit.output;
  EXPECT_GE(std::stoi(counts[3]), 4) << audit.output;  // the stores, server.db, the server's keys

  // The same files with the run's own control token leaked into its log: named, and masked.
  std::ofstream(runLog, std::ios::app) << "info control " << token[1] << "\n";
  vktest::ProgramRun leaked = RunAudit({"--data-dir", data.string(), "--program-output", output.string()});
  EXPECT_EQ(leaked.exitCode, 1) << leaked.output;
  EXPECT_NE(leaked.output.find(runLog.string() + ":"), std::string::npos) << leaked.output;
  EXPECT_NE(leaked.output.find(": token: "), std::string::npos) << leaked.output;
  EXPECT_NE(leaked.output.find("(server control token)"), std::string::npos) << leaked.output;
  EXPECT_EQ(leaked.output.find(token[1].str()), std::string::npos) << "the report shows the token itself";
}
