/*
 * Registered options sit in a vector, in the order they were added, with a map from name to
 * position beside it, so the usage text keeps that order while lookups go by name. Parsing walks
 * the arguments left to right, writes each value into its option's record and stops at the first
 * error or request for help. The getters read the same records, so programs register first, parse
 * next and read last; before parsing they see the defaults.
 */
#include "engine/CommandLine.h"

#include <charconv>
#include <iostream>
#include <sstream>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Stores.h"

namespace engine {

namespace {
// Counts every year as 366 days: 100 * 366 * 86400 = 3,162,240,000 seconds. That is beyond a
// 32-bit int, hence the LL and the explicit range given to AddInt in place of its int-sized
// default limits.
constexpr long long kMaxClockOffset = 100LL * 366 * 24 * 3600;  // a century either way

CommandLine::Result Error(std::string message) { return {CommandLine::Result::Status::Error, std::move(message)}; }
}  // namespace

CommandLine::CommandLine(std::string program, std::string summary)
    : program_(std::move(program)), summary_(std::move(summary)) {
  AddString("data-dir", "DIR", "where the save file and the preferences are kept (default: " +
                                   DefaultDataDir().string() + ")");
  AddInt("clock-offset", "SECONDS", "shift the UTC clock by this many seconds", 0, -kMaxClockOffset, kMaxClockOffset);
  AddFlag("help", "show this help and exit");
}

void CommandLine::Add(Option option) {
  if (index_.count(option.name)) {
    Log::Error("Command-line option --" + option.name + " registered twice");
    return;
  }
  // The size before the push is the position the new option will take. The name must be read here,
  // as the next line moves the option away.
  index_[option.name] = options_.size();
  options_.push_back(std::move(option));
}

void CommandLine::AddFlag(const std::string& name, const std::string& help) {
  Add({name, {}, help, Kind::Flag, {}, 0, 0, 0, false});
}

void CommandLine::AddInt(const std::string& name, const std::string& valueName, const std::string& help, long long def,
                         long long min, long long max) {
  Add({name, valueName, help, Kind::Int, std::to_string(def), def, min, max, false});
}

void CommandLine::AddString(const std::string& name, const std::string& valueName, const std::string& help,
                            const std::string& def) {
  Add({name, valueName, help, Kind::String, def, 0, 0, 0, false});
}

// Checks the value completely before storing it, so a rejected value leaves the option as it was.
// For a whole number, text keeps what was typed ("+5") and number holds the parsed 5.
CommandLine::Result CommandLine::SetValue(Option& option, const std::string& value) {
  if (option.kind == Kind::Int) {
    long long n = 0;
    // from_chars accepts a minus sign but no plus, so one leading plus is stepped over: "+5" is
    // read from the 5. "+-5" and a lone "+" keep their plus and are therefore refused.
    const char* begin = value.data() + (value.size() > 1 && value[0] == '+' && value[1] != '-' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, value.data() + value.size(), n);
    // from_chars stops quietly at the first character it can't use, so "12x" would pass as 12
    // without the end check. A number too large for long long is reported through ec.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
      return Error("option --" + option.name + " needs a whole number, not '" + value + "'");
    if (n < option.min || n > option.max)
      return Error("option --" + option.name + " must be between " + std::to_string(option.min) + " and " +
                   std::to_string(option.max));
    option.number = n;
  } else if (value.empty()) {
    return Error("option --" + option.name + " needs a non-empty " + option.valueName);
  }
  option.text = value;
  option.given = true;
  return {};
}

// Options handled before an error keep their new values. When one is given twice, the later value
// replaces the earlier.
CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h") return {Result::Status::Help, {}};
    // The size test also turns away an empty argument and a bare "--", so at least one character
    // follows the dashes.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) return Error("unexpected argument '" + arg + "'");
    size_t eq = arg.find('=');
    // Only the first '=' splits, so a value may contain more of them. For "--data-dir=a=b", eq is
    // 10, the name is the 8 characters from position 2, and the value is "a=b".
    std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    auto it = index_.find(name);
    if (it == index_.end()) return Error("unknown option '--" + name + "'");
    Option& option = options_[it->second];
    if (option.kind == Kind::Flag) {
      if (eq != std::string::npos) return Error("option --" + name + " takes no value");
      // Help ends parsing at once: a mistake after it goes unreported, while one before it has
      // already been returned as the error.
      if (name == "help") return {Result::Status::Help, {}};
      option.given = true;
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, which lets "--clock-offset -60" pass a
      // negative number. Advancing i keeps the loop from reading it again as an option.
      value = args[++i];
    } else {
      return Error("option --" + name + " needs a value (" + option.valueName + ")");
    }
    if (Result r = SetValue(option, value); !r.Ok()) return r;
  }
  return {};
}

CommandLine::Result CommandLine::Parse(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to skip the program name. A std::string can't be built from a null pointer, so a
  // null entry becomes an empty argument.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return Parse(args);
}

std::optional<int> CommandLine::ParseOrExit(int argc, const char* const* argv) {
  return ParseOrExit(argc, argv, std::cout, std::cerr);
}

std::optional<int> CommandLine::ParseOrExit(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Result r = Parse(argc, argv);
  if (r.status == Result::Status::Help) {
    out << Usage();
    return 0;
  }
  if (r.status == Result::Status::Error) {
    err << program_ << ": " << r.message << "\nTry '" << program_ << " --help' for the options.\n";
    return 2;
  }
  return std::nullopt;
}

// A wrong name or a wrong type is a mistake in the program, not in the user's input, so it is
// logged and the typed getters fall back to false, 0 or an empty string.
const CommandLine::Option* CommandLine::Find(const std::string& name, Kind kind) const {
  auto it = index_.find(name);
  if (it == index_.end() || options_[it->second].kind != kind) {
    Log::Error("Command-line option --" + name + " was not registered with this type");
    return nullptr;
  }
  return &options_[it->second];
}

bool CommandLine::Flag(const std::string& name) const {
  const Option* o = Find(name, Kind::Flag);
  return o && o->given;
}

long long CommandLine::Int(const std::string& name) const {
  const Option* o = Find(name, Kind::Int);
  return o ? o->number : 0;
}

std::string CommandLine::String(const std::string& name) const {
  const Option* o = Find(name, Kind::String);
  return o ? o->text : std::string();
}

// Works for an option of any type and, unlike the typed getters, logs nothing for an unknown name.
bool CommandLine::Given(const std::string& name) const {
  auto it = index_.find(name);
  return it != index_.end() && options_[it->second].given;
}

std::filesystem::path CommandLine::DataDir() const {
  // The default directory appears only in the option's help text, not as its value, so String
  // alone would return an empty path when the option is absent.
  return Given("data-dir") ? std::filesystem::path(String("data-dir")) : DefaultDataDir();
}

std::chrono::seconds CommandLine::ClockOffset() const { return std::chrono::seconds(Int("clock-offset")); }

// Call this after parsing; earlier, the offset is still the default 0.
void CommandLine::InstallClock() const { Clock::SetCurrent(std::make_shared<SystemClock>(ClockOffset())); }

std::string CommandLine::Usage() const {
  std::ostringstream out;
  out << "Usage: " << program_ << " [options]\n";
  if (!summary_.empty()) out << summary_ << "\n";
  out << "\nOptions:\n";
  std::vector<std::string> heads;
  size_t width = 0;
  for (const auto& o : options_) {
    heads.push_back("--" + o.name + (o.valueName.empty() ? "" : " " + o.valueName));
    width = std::max(width, heads.back().size());
  }
  // Pads each head to the longest plus two spaces. With only the built-in options the longest is
  // "--clock-offset SECONDS" at 22 characters, so "--data-dir DIR" at 14 gets 10 spaces.
  for (size_t i = 0; i < options_.size(); ++i)
    out << "  " << heads[i] << std::string(width - heads[i].size() + 2, ' ') << options_[i].help << "\n";
  return out.str();
}

}  // namespace engine
