// The command line of every program: --data-dir, --clock-offset and --help built in, plus the
// flags, whole numbers and strings a program registers. Errors name the option at fault.
#pragma once
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CommandLine {
 public:
  struct Result {
    enum class Status { Ok, Help, Error };
    Status status = Status::Ok;
    std::string message;  // the error, naming the option
    bool Ok() const { return status == Status::Ok; }
  };

  explicit CommandLine(std::string program, std::string summary = {});

  // Names are given without the leading "--". Registering a name twice keeps the first.
  void AddFlag(const std::string& name, const std::string& help);
  void AddInt(const std::string& name, const std::string& valueName, const std::string& help, long long def = 0,
              long long min = std::numeric_limits<int>::min(), long long max = std::numeric_limits<int>::max());
  void AddString(const std::string& name, const std::string& valueName, const std::string& help,
                 const std::string& def = {});

  Result Parse(const std::vector<std::string>& args);  // the arguments after the program name
  Result Parse(int argc, const char* const* argv);
  // For main(): parses, prints the usage (--help, to out) or the error (to err), and returns
  // the exit code when the program should stop there: 0 after --help, 2 after an error.
  std::optional<int> ParseOrExit(int argc, const char* const* argv);
  std::optional<int> ParseOrExit(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

  bool Flag(const std::string& name) const;
  long long Int(const std::string& name) const;
  std::string String(const std::string& name) const;
  bool Given(const std::string& name) const;  // set on the command line, not defaulted

  std::filesystem::path DataDir() const;  // --data-dir, else DefaultDataDir()
  std::chrono::seconds ClockOffset() const;
  void InstallClock() const;  // the system clock shifted by --clock-offset becomes Clock::Current
  std::string Usage() const;

 private:
  enum class Kind { Flag, Int, String };
  struct Option {
    std::string name, valueName, help;
    Kind kind = Kind::Flag;
    std::string text;  // the value as given, or the default
    long long number = 0, min = 0, max = 0;
    bool given = false;
  };
  void Add(Option option);
  Result SetValue(Option& option, const std::string& value);
  const Option* Find(const std::string& name, Kind kind) const;

  std::string program_, summary_;
  std::vector<Option> options_;
  std::map<std::string, size_t> index_;
};

}  // namespace engine
