/*
 * Covers parsing of built-in and registered options, the messages for bad input, the help text and
 * the clock shift. A parser is first given its options, then parses the arguments, and only then
 * are values read or the clock installed. Parse() reports a status and message, while
 * ParseOrExit() prints them and returns an exit code, or nothing when the program should go on.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "engine/CommandLine.h"
#include "engine/Stores.h"

using namespace engine;
using Status = CommandLine::Result::Status;

namespace {
// Registers one option of each kind. The integer has a default of 0 and a range of 0 to 1000000,
// which the range error below quotes. The data directory, clock offset and help options are built
// in and need no registration.
CommandLine MakeLine() {
  CommandLine cl("vorlakin-test", "A test program.");
  cl.AddFlag("headless", "run without a window");
  cl.AddInt("frames", "N", "stop after N frames", 0, 0, 1000000);
  cl.AddString("level", "NAME", "start at this level", "first");
  return cl;
}
}  // namespace

TEST(CommandLine, ReadsBuiltInAndRegisteredOptions) {
  CommandLine cl = MakeLine();
  // Mixes the two spellings, a separate value and one after an equals sign, with a space in a
  // path, signed numbers and text outside ASCII.
  auto r = cl.Parse({"--data-dir", "/tmp/vk data", "--clock-offset=-3600", "--headless", "--frames", "+60",
                     "--level=Ёлка"});
  ASSERT_TRUE(r.Ok()) << r.message;
  EXPECT_EQ(cl.DataDir(), std::filesystem::path("/tmp/vk data"));
  EXPECT_EQ(cl.ClockOffset(), std::chrono::seconds(-3600));
  EXPECT_TRUE(cl.Flag("headless"));
  EXPECT_EQ(cl.Int("frames"), 60);
  EXPECT_EQ(cl.String("level"), "Ёлка");
  EXPECT_TRUE(cl.Given("level"));
}

TEST(CommandLine, DefaultsWhenNotGiven) {
  CommandLine cl = MakeLine();
  ASSERT_TRUE(cl.Parse(std::vector<std::string>{}).Ok());
  EXPECT_EQ(cl.DataDir(), DefaultDataDir());
  EXPECT_EQ(cl.ClockOffset(), std::chrono::seconds(0));
  EXPECT_FALSE(cl.Flag("headless"));
  EXPECT_EQ(cl.Int("frames"), 0);
  EXPECT_EQ(cl.String("level"), "first");
  // Given() tells a default apart from the same value passed explicitly.
  EXPECT_FALSE(cl.Given("level"));
}

TEST(CommandLine, BadArgumentsAreClearErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  };
  // Messages are matched by fragment. The twenty-digit offset doesn't fit in 64 bits and is
  // refused as a number, while the thirteen-digit one parses and fails the range check. A bare
  // "--" is an error, not an end-of-options mark.
  const Case cases[] = {
      {{"--nope"}, "unknown option '--nope'"},
      {{"--data-dir"}, "--data-dir needs a value (DIR)"},
      {{"--data-dir="}, "--data-dir needs a non-empty DIR"},
      {{"--frames"}, "--frames needs a value (N)"},
      {{"--frames", "ten"}, "--frames needs a whole number, not 'ten'"},
      {{"--frames", "10x"}, "needs a whole number"},
      {{"--frames", ""}, "needs a whole number"},
      {{"--frames", "-1"}, "--frames must be between 0 and 1000000"},
      {{"--clock-offset", "99999999999999999999"}, "--clock-offset needs a whole number"},
      {{"--clock-offset", "9999999999999"}, "--clock-offset must be between"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"-x"}, "unexpected argument '-x'"},
      {{"--"}, "unexpected argument '--'"},
  };
  for (const Case& c : cases) {
    // A new parser for each case, so no value or error carries over from the one before.
    CommandLine cl = MakeLine();
    auto r = cl.Parse(c.args);
    EXPECT_EQ(r.status, Status::Error) << c.fragment;
    EXPECT_NE(r.message.find(c.fragment), std::string::npos) << r.message;
  }
}

TEST(CommandLine, HelpListsEveryOptionAndExitsZero) {
  CommandLine cl = MakeLine();
  // The unknown option after --help must not turn the request for help into an error.
  const char* argv[] = {"vorlakin-test", "--frames", "3", "--help", "--nope"};
  std::ostringstream out, err;
  EXPECT_EQ(cl.ParseOrExit(5, argv, out, err), 0);
  EXPECT_TRUE(err.str().empty());
  // Help has to list built-in and registered options alike, with their value names.
  for (const char* s : {"Usage: vorlakin-test [options]", "A test program.", "--data-dir DIR", "--clock-offset SECONDS",
                        "--help", "--headless", "--frames N", "--level NAME", "stop after N frames"})
    EXPECT_NE(out.str().find(s), std::string::npos) << s;
  EXPECT_EQ(cl.Parse({"-h"}).status, Status::Help);
}

TEST(CommandLine, ErrorsExitNonZeroWithAHint) {
  CommandLine cl = MakeLine();
  const char* argv[] = {"vorlakin-test", "--clock-offset"};
  std::ostringstream out, err;
  // Errors return 2 and go to the error stream only, leaving normal output empty.
  EXPECT_EQ(cl.ParseOrExit(2, argv, out, err), 2);
  EXPECT_TRUE(out.str().empty());
  EXPECT_NE(err.str().find("vorlakin-test: option --clock-offset needs a value"), std::string::npos);
  EXPECT_NE(err.str().find("--help"), std::string::npos);

  const char* good[] = {"vorlakin-test", "--headless"};
  // No exit code means the arguments were fine and the program should carry on.
  EXPECT_EQ(cl.ParseOrExit(2, good, out, err), std::nullopt);
}

TEST(CommandLine, InstallClockShiftsUtc) {
  CommandLine cl = MakeLine();
  ASSERT_TRUE(cl.Parse({"--clock-offset", "86400"}).Ok());
  auto previous = Clock::Current();
  cl.InstallClock();
  auto diff = Clock::UtcNow() - std::chrono::system_clock::now();
  // Restored before the checks, so the shifted clock is gone whatever they find. The offset of
  // 86400 s is 24 h, and an hour either way leaves ample room for slow runs.
  Clock::SetCurrent(previous);
  EXPECT_GT(diff, std::chrono::hours(23));
  EXPECT_LT(diff, std::chrono::hours(25));
}
