/*
 * Runs the vorlakin-level command line: RunLevelCommand picks a subcommand by the first argument,
 * and that subcommand splits the rest into file names and options, does its work and returns an
 * exit status. Results go to one stream and complaints to the other. Generate and check carry on
 * after a bad file and remember the failure, while import and preview handle a single pair of
 * files. A wrong command line also prints the usage text.
 */
#include "tools/LevelCommand.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include <fmt/format.h>

#include "engine/FileIo.h"
#include "game/level/VoxelModelFile.h"
#include "tools/LevelPreview.h"
#include "tools/ShapeGenerator.h"
#include "tools/VoxImporter.h"

namespace game {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: vorlakin-level generate [SHAPES.json ...] [--out DIR]\n"
    "       vorlakin-level import IN.vox OUT.json [--name NAME] [--max-voxels N] [--voxel-size S] [--health H]\n"
    "       vorlakin-level check FILE.json ...\n"
    "       vorlakin-level preview FILE.json OUT.png\n"
    "\n"
    "generate  builds level models from shape definitions (default: every file in the source tree's\n"
    "          tools/shapes, written to assets/levels)\n"
    "import    turns a MagicaVoxel .vox file into a level model, scaled down to at most --max-voxels\n"
    "          (default 10000) and sized to fit the podium\n"
    "check     loads level models and reports their figures; exits 1 when one is bad\n"
    "preview   draws the level offscreen (podium, model, slingshot, a shot in flight) as PNG\n";

// Usage errors have their own status, so a script can tell a mistyped command from a bad file.
constexpr int kOk = 0, kBadFile = 1, kUsageError = 2;

// When error is not empty the other fields may be incomplete, so callers look at it before using
// them.
struct Args {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // name without "--", value
  std::string error;
};

// Starts at from, which lets callers skip the command name. The valued list serves twice: it names
// the options that may take the next argument as value, and it is the full set of options
// accepted.
Args Split(const std::vector<std::string>& args, size_t from, std::initializer_list<const char*> valued) {
  Args out;
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A bare "--" and anything with a single dash, such as "-x", count as file names.
    if (a.rfind("--", 0) != 0 || a.size() == 2) {
      out.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    if (auto eq = name.find('='); eq != std::string::npos) {
      // The value is taken first, because the next line shortens name. The split is at the first
      // equals sign: "--out=a=b" gives out and a=b.
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else if (std::find_if(valued.begin(), valued.end(), [&](const char* v) { return name == v; }) != valued.end()) {
      if (i + 1 >= args.size()) {
        out.error = fmt::format("--{} needs a value", name);
        return out;
      }
      // The next argument is taken whatever it looks like and the loop skips it: "--name --health"
      // sets the name to "--health".
      value = args[++i];
    }
    // Checked after the split, so an unknown option is refused in the form "--bogus=1" too.
    if (std::find_if(valued.begin(), valued.end(), [&](const char* v) { return name == v; }) == valued.end()) {
      out.error = fmt::format("unknown option --{}", name);
      return out;
    }
    out.options.emplace_back(name, value);
  }
  return out;
}

// The whole text must be one finite number. from_chars stops at the first character it cannot use,
// so comparing p with end refuses "12x", and since it also reads "inf" and "nan", those are ruled
// out separately.
bool ParseNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// The shared summary that generate, import and check print after a model's name. The share is a
// fraction, so 0.25 appears as 25%.
std::string Figures(const VoxelModel& m) {
  VoxelModelStats s = ComputeStats(m);
  return fmt::format("{} voxels, voxel size {}, footprint radius {:.2f} of {}, height {:.2f}, health {}..{}, fan-out {}, "
                     "{:.0f}% falls with the bottom layer",
                     s.voxels, m.voxelSize, s.footprintRadius, kPodiumRadius, s.height, s.minHealth, s.maxHealth,
                     s.maxFanOut, s.bottomCascadeShare * 100.0f);
}

int Generate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a = Split(args, 1, {"out"});
  if (!a.error.empty()) {
    err << "vorlakin-level generate: " << a.error << "\n" << kUsage;
    return kUsageError;
  }
  fs::path outDir = DefaultLevelsDir();
  // Split lets no option but out through, so the name needs no test; when it is repeated, the last
  // value wins.
  for (auto& [name, value] : a.options) outDir = value;
  std::vector<fs::path> inputs(a.positional.begin(), a.positional.end());
  if (inputs.empty()) {
    std::error_code ec;
    // With ec passed, a folder that cannot be opened gives an empty range instead of an exception,
    // and the test after the loop reports it.
    for (const auto& entry : fs::directory_iterator(DefaultShapesDir(), ec))
      if (entry.path().extension() == ".json") inputs.push_back(entry.path());
    if (ec || inputs.empty()) {
      err << "vorlakin-level generate: no shape definitions in " << DefaultShapesDir().string() << "\n";
      return kBadFile;
    }
    // Directory order is unspecified; sorting makes the output lines come in the same order on
    // each run.
    std::sort(inputs.begin(), inputs.end());
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  // Turns to kBadFile at the first failure and is never reset, so one bad input shows in the exit
  // status although the remaining ones are still built.
  int status = kOk;
  for (const fs::path& in : inputs) {
    engine::FileReadResult read = engine::ReadWholeFile(in);
    if (!read.Ok()) {
      // A failed read with an empty error text means that the file does not exist.
      err << in.string() << ": " << (read.error.empty() ? "no such file" : read.error) << "\n";
      status = kBadFile;
      continue;
    }
    GeneratedModel g = GenerateModelFromText(read.data);
    if (!g.Ok()) {
      for (const std::string& e : g.errors) err << in.string() << ": " << e << "\n";
      status = kBadFile;
      continue;
    }
    // The file name comes from the definition's own output field, not from the name of the input
    // file.
    fs::path target = outDir / (g.output + ".json");
    if (!WriteVoxelModelFile(target, g.model)) {
      err << target.string() << ": could not be written\n";
      status = kBadFile;
      continue;
    }
    out << target.string() << ": " << g.model.name << ": " << Figures(g.model) << "\n";
  }
  return status;
}

int Import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a = Split(args, 1, {"name", "max-voxels", "voxel-size", "health"});
  // An error from Split is kept, since a wrong count may merely follow from it.
  if (a.error.empty() && a.positional.size() != 2) a.error = "expected IN.vox and OUT.json";
  VoxImportOptions options;
  for (auto& [name, value] : a.options) {
    // Stops at the first bad option, so the message names that one and is not overwritten by a
    // later one.
    if (!a.error.empty()) break;
    double v = 0;
    // The name is handled before ParseNumber, because it is the one option whose value is free
    // text.
    if (name == "name") {
      options.name = value;
    } else if (!ParseNumber(value, v)) {
      a.error = fmt::format("--{}: \"{}\" is not a number", name, value);
    } else if (name == "max-voxels") {
      // Comparing with the floor refuses fractions: 2.5 lies in the range but is not whole.
      if (v < 1 || v > static_cast<double>(kMaxModelVoxels) || v != std::floor(v))
        a.error = fmt::format("--max-voxels: {} is not a whole number in [1, {}]", value, kMaxModelVoxels);
      options.maxVoxels = static_cast<size_t>(v);
    } else if (name == "voxel-size") {
      // Zero is excluded for a voxel size, while a health of zero is accepted further down.
      if (!(v > 0 && v <= 1)) a.error = fmt::format("--voxel-size: {} is not in (0, 1]", value);
      options.voxelSize = static_cast<float>(v);
    } else if (name == "health") {
      if (!(v >= 0 && v <= 1e6)) a.error = fmt::format("--health: {} is not in [0, 1000000]", value);
      options.health = static_cast<float>(v);
    }
  }
  if (!a.error.empty()) {
    err << "vorlakin-level import: " << a.error << "\n" << kUsage;
    return kUsageError;
  }
  fs::path in = a.positional[0], target = a.positional[1];
  // Without a name, or with an empty one, the input file's name is used: castle.vox gives
  // "castle".
  if (options.name.empty()) options.name = in.stem().string();
  VoxImportResult r = ImportVoxFile(in, options);
  if (!r.Ok()) {
    for (const std::string& e : r.errors) err << e << "\n";
    return kBadFile;
  }
  if (!WriteVoxelModelFile(target, r.model)) {
    err << target.string() << ": could not be written\n";
    return kBadFile;
  }
  // This count is taken before scaling down, so it can be larger than the voxel count in the
  // figures that follow.
  out << target.string() << ": " << r.sourceVoxels << " voxels in the file";
  if (r.scaleDown > 1) out << ", scaled down " << r.scaleDown << " times";
  out << "; " << Figures(r.model) << "\n";
  return kOk;
}

int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // An empty list of options means that anything starting with "--" and a name is refused as
  // unknown; preview does the same.
  Args a = Split(args, 1, {});
  if (a.error.empty() && a.positional.empty()) a.error = "expected at least one FILE.json";
  if (!a.error.empty()) {
    err << "vorlakin-level check: " << a.error << "\n" << kUsage;
    return kUsageError;
  }
  int status = kOk;
  for (const std::string& file : a.positional) {
    VoxelModelLoad load = ReadVoxelModelFile(file);
    if (!load.Ok()) {
      err << load.Message() << "\n";
      status = kBadFile;
      continue;
    }
    out << file << ": " << load.model.name << ": " << Figures(load.model) << "\n";
  }
  return status;
}

int Preview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a = Split(args, 1, {});
  if (a.error.empty() && a.positional.size() != 2) a.error = "expected FILE.json and OUT.png";
  if (!a.error.empty()) {
    err << "vorlakin-level preview: " << a.error << "\n" << kUsage;
    return kUsageError;
  }
  // PreviewLevel gets the error stream and reports its own failures there, so nothing is added
  // here. Its nonzero codes all become kBadFile, which keeps the usage status for wrong arguments.
  int code = PreviewLevel(a.positional[0], a.positional[1], err);
  if (code == 0) out << a.positional[1] << ": written\n";
  return code == 0 ? kOk : kBadFile;
}

}  // namespace

// Both default folders are fixed at build time by the VK_SOURCE_DIR macro and do not depend on the
// current directory.
fs::path DefaultShapesDir() { return fs::path(VK_SOURCE_DIR) / "tools" / "shapes"; }
fs::path DefaultLevelsDir() { return fs::path(VK_SOURCE_DIR) / "assets" / "levels"; }

// args starts with the command, not the program name. No arguments at all is a usage error on err,
// whereas asking for help prints the same text to out and succeeds.
int RunLevelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return kUsageError;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    return kOk;
  }
  if (command == "generate") return Generate(args, out, err);
  if (command == "import") return Import(args, out, err);
  if (command == "check") return Check(args, out, err);
  if (command == "preview") return Preview(args, out, err);
  err << "vorlakin-level: unknown command \"" << command << "\"\n" << kUsage;
  return kUsageError;
}

}  // namespace game
