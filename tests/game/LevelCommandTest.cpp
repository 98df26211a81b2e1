// vorlakin-level: each command's output, and the exit codes that scripts rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/VoxBytes.h"
#include "tests/support/TempDir.h"
#include "game/level/VoxelModelFile.h"
#include "tools/LevelCommand.h"

namespace {

// The two streams stay apart so that a test can tell a report from an error message.
struct CommandRun {
  int code;
  std::string out, err;
};

// Runs the command inside the test process on string streams. The list starts at the subcommand,
// without a program name, so an empty list is a call with no arguments.
CommandRun Level(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = game::RunLevelCommand(args, out, err);
  return {code, out.str(), err.str()};
}

// Binary mode keeps the bytes free of newline translation, and the stream closes on return, so the
// file is complete before a command reads it.
void WriteBytes(const std::filesystem::path& p, const vktest::Bytes& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The box measures 1 x 2 x 1, which at voxel size 0.5 makes 2 x 4 x 2 = 16 voxels. The single
// offset makes a voxel carry the one directly above it.
const char* kShape = R"({"name": "Pillar", "output": "pillar", "voxelSize": 0.5, "palette": ["#808080"],
  "dependencies": {"offsets": [[0, 1, 0]]},
  "shapes": [{"type": "box", "min": [-0.5, 0, -0.5], "max": [0.5, 2, 0.5]}]})";

}  // namespace

TEST(LevelCommandTest, GenerateWritesTheModelAndCheckReportsIt) {
  vktest::TempDir dir;
  std::ofstream(dir / "pillar-def.json") << kShape;
  // The test does not create the out directory, so generate has to. The definition's output field
  // supplies the file name, pillar.json.
  CommandRun g = Level({"generate", (dir / "pillar-def.json").string(), "--out", (dir / "out").string()});
  ASSERT_EQ(g.code, 0) << g.err;
  EXPECT_NE(g.out.find("Pillar: 16 voxels"), std::string::npos) << g.out;
  CommandRun c = Level({"check", (dir / "out" / "pillar.json").string()});
  EXPECT_EQ(c.code, 0) << c.err;
  EXPECT_NE(c.out.find("16 voxels, voxel size 0.5"), std::string::npos) << c.out;
  // Four bottom voxels each bring down the three above them: 4 + 12 = all 16.
  EXPECT_NE(c.out.find("100% falls with the bottom layer"), std::string::npos) << c.out;
}

TEST(LevelCommandTest, ABadFileExitsOneWithTheReason) {
  vktest::TempDir dir;
  // Two unrelated mistakes, a colour index past a one-colour palette and a win share above 1, must
  // both be reported by a single run.
  std::ofstream(dir / "bad.json") << R"({"format": "vorlakin-voxel-model", "version": 1, "voxelSize": 0.5,
    "palette": ["#808080"], "dependencies": {"offsets": [[0, 1, 0]]}, "voxels": [0,0,0,1,3,1],
    "scene": {"percentToWin": 1.5}})";
  CommandRun c = Level({"check", (dir / "bad.json").string()});
  EXPECT_EQ(c.code, 1);
  EXPECT_NE(c.err.find("voxels[0].colour: index 3 is outside the palette of 1 colours"), std::string::npos) << c.err;
  EXPECT_NE(c.err.find("scene.percentToWin: 1.5 is not in (0, 1)"), std::string::npos) << c.err;
  EXPECT_EQ(Level({"check", (dir / "missing.json").string()}).code, 1);

  std::ofstream(dir / "bad-def.json") << R"({"output": "x", "voxelSize": 0.5, "shapes": [{"type": "blob"}]})";
  CommandRun g = Level({"generate", (dir / "bad-def.json").string(), "--out", dir.Path().string()});
  EXPECT_EQ(g.code, 1);
  EXPECT_NE(g.err.find("unknown shape \"blob\""), std::string::npos) << g.err;
  // --out is an existing directory here, so only the refusal itself can keep x.json from
  // appearing.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.json"));
}

TEST(LevelCommandTest, ImportTurnsAVoxFileIntoALevel) {
  using namespace vktest;
  vktest::TempDir dir;
  std::vector<VoxPoint> points;
  for (int z = 0; z < 4; ++z)
    for (int x = 0; x < 3; ++x) points.push_back({x, 0, z, 2});
  // The wall is 3 wide and 4 high, hence the 12 voxels expected in the report.
  WriteBytes(dir / "wall.vox", VoxFileBytes({SizeChunk(3, 1, 4), XyziChunk(points), RgbaChunk()}));
  CommandRun i = Level({"import", (dir / "wall.vox").string(), (dir / "wall.json").string(), "--health", "2.5"});
  ASSERT_EQ(i.code, 0) << i.err;
  EXPECT_NE(i.out.find("12 voxels in the file"), std::string::npos) << i.out;
  auto load = game::ReadVoxelModelFile(dir / "wall.json");
  ASSERT_TRUE(load.Ok()) << load.Message();
  EXPECT_EQ(load.model.name, "wall");
  EXPECT_FLOAT_EQ(load.model.voxels[0].health, 2.5f);

  // This file has a size chunk but no voxel chunk, so there is nothing to import and no level may
  // be written.
  WriteBytes(dir / "cut.vox", VoxFileBytes({SizeChunk(3, 1, 4)}));
  CommandRun bad = Level({"import", (dir / "cut.vox").string(), (dir / "cut.json").string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("cut.vox: damaged .vox file"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "cut.json"));
}

TEST(LevelCommandTest, UsageErrorsExitTwo) {
  EXPECT_EQ(Level({}).code, 2);
  EXPECT_EQ(Level({"paint"}).code, 2);
  EXPECT_EQ(Level({"check"}).code, 2);
  // None of these files exist, yet the code is 2 and not 1: the arguments are judged before a
  // file's absence counts.
  EXPECT_EQ(Level({"import", "a.vox"}).code, 2);
  EXPECT_EQ(Level({"import", "a.vox", "b.json", "--max-voxels", "lots"}).code, 2);
  EXPECT_EQ(Level({"import", "a.vox", "b.json", "--voxel-size", "3"}).code, 2);
  EXPECT_EQ(Level({"generate", "--colour", "red"}).code, 2);
  CommandRun help = Level({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: vorlakin-level generate"), std::string::npos);
}

TEST(LevelCommandTest, TheProgramExitsNonZeroOnABadFile) {
  const char* bin = std::getenv("VK_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  vktest::TempDir dir;
  std::ofstream(dir / "bad.json") << "{\"format\": 3}";
  std::string program = (std::filesystem::path(bin) / "vorlakin-level").string();
  std::string quiet = " >/dev/null 2>&1";
  // std::system returns a wait status, from which WEXITSTATUS takes the exit code. The single
  // quotes keep a path with spaces in one piece for the shell.
  int bad = std::system(("'" + program + "' check '" + (dir / "bad.json").string() + "'" + quiet).c_str());
  EXPECT_EQ(WEXITSTATUS(bad), 1);
  // A level that passes shows that the 1 above comes from the bad file and not from a program that
  // fails on everything.
  int good = std::system(("'" + program + "' check '" + (game::DefaultLevelsDir() / "level-01.json").string() + "'" +
                          quiet).c_str());
  EXPECT_EQ(WEXITSTATUS(good), 0);
}
