// The bot's rewarded views in the real program, the points journal it writes and the dump of
// the data directory it leaves: every view's points are in the journal and in the guest
// bucket the dump shows; a sign-in without its password is refused before the run starts.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

// Three records of the same four views are compared: the lines the bot prints, the journal file
// and the guest bucket read back from disk by a second program. The printed total is the yardstick
// for the other two, so no fixed amount per view is assumed.
TEST(RewardedRoundProgramTest, TheViewsPointsAreInTheJournalAndInTheDumpedGuestBucket) {
  vktest::TempDir dir;
  const std::string data = (dir / "data").string(), journal = (dir / "journal.jsonl").string();
  auto run = vktest::RunProgram(
      {"--headless", "--autoplay", "--autoplay-rewarded", "4", "--data-dir", data, "--points-journal", journal});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The capture group takes the granted amount. Only lines marked (guest) match, so a view
  // credited anywhere else lowers the count below four.
  std::regex view("rewarded: view \\d+ granted (\\d+) \\(guest\\)");
  long long shown = 0;
  int views = 0;
  for (std::sregex_iterator it(run.output.begin(), run.output.end(), view), end; it != end; ++it, ++views)
    shown += std::stoll((*it)[1].str());
  EXPECT_EQ(views, 4) << run.output;
  EXPECT_NE(run.output.find("rewarded: done"), std::string::npos) << run.output;

  // The journal holds one JSON object per line. The parse throws on a malformed or blank line,
  // which fails the test.
  long long journalled = 0;
  int lines = 0;
  std::ifstream in(journal);
  for (std::string line; std::getline(in, line); ++lines) {
    auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["event"], "registration") << line;
    EXPECT_EQ(json["went"], "guestBucket") << line;
    journalled += json["granted"].get<long long>();
  }
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(journalled, shown);

  // The dump runs only after the first program has exited, so it can show only what that run left
  // in the data directory.
  auto dump = vktest::RunProgram({"--data-dir", data}, vktest::RunOptions().Program(vktest::BuiltProgram("vorlakin-points-dump")));
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  auto state = nlohmann::json::parse(dump.output);
  EXPECT_TRUE(state["savedAccount"].is_null());
  EXPECT_EQ(state["guestBucket"]["Points"].get<long long>(), shown);
  EXPECT_EQ(state["guestBucket"]["remnant"], false);
  EXPECT_TRUE(state["pendingBucket"].is_null());
  EXPECT_TRUE(state["outbox"].empty());

  // This path under the temporary directory was never created; the dump must report that and exit
  // with a failure instead of printing an empty state.
  auto missing = vktest::RunProgram({"--data-dir", (dir / "nothing").string()}, vktest::RunOptions().Program(vktest::BuiltProgram("vorlakin-points-dump")));
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.output.find("no data directory"), std::string::npos) << missing.output;
}

TEST(RewardedRoundProgramTest, ASignInWithoutItsPasswordIsRefusedWithAClearMessage) {
  // The variable is removed from this process before the start, so a password set in the
  // developer's shell cannot reach the child and let the sign-in go ahead.
  vktest::TempDir dir;
  ::unsetenv("VORLAKIN_AUTOPLAY_PASSWORD");
  auto run = vktest::RunProgram({"--headless", "--autoplay", "--autoplay-rewarded", "1", "--autoplay-sign-in",
                                 "someone@vorlakin.test", "--data-dir", (dir / "data").string()});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.output.find("needs the password in VORLAKIN_AUTOPLAY_PASSWORD"), std::string::npos) << run.output;
}
