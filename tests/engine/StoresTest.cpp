/*
 * Exercises the key-value stores PreferenceStore and SaveFile against real files in temporary
 * directories. The usual pattern is to change a store and then open a second one on the same path,
 * so that the values read back have to come from disk and not from memory. Failures are provoked
 * by a write hook, directory permissions, a file size limit or bad contents, and the tests then
 * look at the return value, the value in memory, the files left behind or the captured log. Tests
 * of the static Stores functions create a TestEngine for each run.
 */
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads in binary so that comparisons are byte for byte. A file that can't be opened yields an
// empty string, the same as an empty file.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Returns the permission bits, or 0xFFFF when stat fails. The mask keeps a real mode at or below
// 0xFFF, so a missing file can't match an expected mode.
unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
}

// Lists files in dir itself, not in its subdirectories, whose names contain ".tmp-", the mark of
// an atomic write's temporary file.
std::vector<std::string> TempLeftovers(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) out.push_back(e.path().filename());
  return out;
}

// A record with mixed field types for SetRecord and GetRecord. The defaulted comparison lets
// EXPECT_EQ compare whole records.
struct Progress {
  int level = 0;
  std::string name;
  std::vector<int> stars;
  bool operator==(const Progress&) const = default;
};
// Generates the JSON conversions. Reading looks up each listed field by name and throws if one is
// absent, so a new field has to be added here too.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Progress, level, name, stars)

// Root ignores directory permissions; dropping the override capability from this thread makes a
// read-only directory read-only for it too. Restored at scope end.
class ScopedNoPermissionOverride {
 public:
  // Leaves changed_ false, and the destructor idle, when the thread isn't root or a system call
  // fails. Version 3 of the header uses two 32-bit data blocks; the three capabilities dropped
  // have numbers below 32, so they sit in the first. Only the effective set shrinks: the permitted
  // set stays whole, which is what lets the destructor raise them again.
  ScopedNoPermissionOverride() {
    if (::geteuid() != 0) return;
    header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~ScopedNoPermissionOverride() {
    if (changed_) ::syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

// True when this thread can still create files in dir (so a read-only test would prove nothing).
bool CanCreateIn(const fs::path& dir) {
  fs::path probe = dir / "probe";
  int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// The hook is set through a free function and outlives the fixture, so TearDown clears it even
// when a test returns early from a failed ASSERT. log has to be declared before scopedLog, which
// is initialised from it; destruction then runs the other way, removing the sink before the
// fixture lets go of it.
class StoresTest : public ::testing::Test {
 protected:
  void TearDown() override { SetAtomicWriteHookForTests({}); }
  vktest::TempDir dir;
  std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
  ScopedLogSink scopedLog{log};
};

}  // namespace

// The first pair of stores is destroyed at the end of the inner block, so the second pair can only
// get its values from the files. Non-ASCII text, a negative int, a map and a struct each make the
// round trip, with no error logged.
TEST_F(StoresTest, ReopenedStoresReadBackEveryType) {
  {
    PreferenceStore prefs(dir / "prefs.json");
    EXPECT_TRUE(prefs.SetString("name", "Вася"));
    EXPECT_TRUE(prefs.SetInt("count", -42));
    EXPECT_TRUE(prefs.SetFloat("ratio", 0.25f));
    SaveFile save(dir / "save.json");
    EXPECT_TRUE(save.SetInt("CurrentUserGameLevel", 7));
    EXPECT_TRUE(save.SetFloat("volume", 2.0f));
    EXPECT_TRUE(save.SetBool("TutorialComplete", true));
    EXPECT_TRUE(save.SetString("skin", "gold"));
    EXPECT_TRUE(save.SetJson("Settings", std::map<std::string, bool>{{"OnSounds", true}, {"OnMusic", false}}));
    EXPECT_TRUE(save.SetRecord("ProgressSkin", Progress{3, "b", {1, 2}}));
  }
  PreferenceStore prefs(dir / "prefs.json");
  EXPECT_EQ(prefs.GetString("name"), "Вася");
  EXPECT_EQ(prefs.GetInt("count"), -42);
  EXPECT_FLOAT_EQ(prefs.GetFloat("ratio"), 0.25f);
  SaveFile save(dir / "save.json");
  EXPECT_EQ(save.GetInt("CurrentUserGameLevel"), 7);
  EXPECT_FLOAT_EQ(save.GetFloat("volume"), 2.0f);
  EXPECT_TRUE(save.GetBool("TutorialComplete"));
  EXPECT_EQ(save.GetString("skin"), "gold");
  auto settings = save.GetRecord<std::map<std::string, bool>>("Settings", {});
  EXPECT_EQ(settings, (std::map<std::string, bool>{{"OnSounds", true}, {"OnMusic", false}}));
  EXPECT_EQ(save.GetRecord("ProgressSkin", Progress{}), (Progress{3, "b", {1, 2}}));
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(StoresTest, CrashBetweenWriteAndRenameLeavesPreviousFile) {
  fs::path file = dir / "prefs.json";
  PreferenceStore prefs(file);
  ASSERT_TRUE(prefs.SetInt("coins", 1));
  const std::string before = ReadText(file);

  std::string written;
  // The hook gets the temporary file's path once the text is written. Returning false ends the
  // write before the rename, so SetInt fails and the target file is not replaced.
  SetAtomicWriteHookForTests([&](const fs::path& temp) {
    written = ReadText(temp);
    return false;  // the process "dies" here
  });
  EXPECT_FALSE(prefs.SetInt("coins", 2));
  SetAtomicWriteHookForTests({});

  EXPECT_NE(written.find('2'), std::string::npos) << "the crash came after the new text was written";
  EXPECT_EQ(ReadText(file), before);
  // Memory has to agree with the file: a value that did not reach the disk is not kept in the
  // store either.
  EXPECT_EQ(prefs.GetInt("coins"), 1);
  // Unlike an ordinary failed write, the simulated crash leaves its temporary file behind; the
  // next open of the same path sweeps it away.
  EXPECT_EQ(TempLeftovers(dir.Path()).size(), 1u);

  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.GetInt("coins"), 1);
  EXPECT_TRUE(TempLeftovers(dir.Path()).empty()) << "opening clears an interrupted write's leftovers";
}

// Each case puts something unusable at the store's path, opens it and then writes through the same
// store. The truncated case does contain the start of key "a", yet HasKey("a") is false: nothing
// is salvaged from a broken file. The directory case shows that whatever sits at the path is moved
// aside, which is what makes room for the later SetInt.
TEST_F(StoresTest, CorruptOrUnreadableFileReadsAsEmptyWithError) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"garbage", [](const fs::path& p) { WriteText(p, "\x01\x02 not json"); }},
      {"truncated", [](const fs::path& p) { WriteText(p, "{\"a\": {\"type\": \"int\", \"va"); }},
      {"array", [](const fs::path& p) { WriteText(p, "[1, 2, 3]"); }},
      {"empty", [](const fs::path& p) { WriteText(p, ""); }},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case keeps the ".corrupt" names apart, and clearing the log makes
    // the error found below belong to this case.
    vktest::TempDir d;
    log->Clear();
    fs::path file = d / "save.json";
    c.make(file);
    SaveFile save;
    EXPECT_FALSE(save.Open(file));
    EXPECT_FALSE(save.HasKey("a"));
    EXPECT_EQ(save.GetInt("a", 9), 9);
    EXPECT_TRUE(log->Contains(LogLevel::Error, file.string()));
    EXPECT_TRUE(fs::exists(d / "save.json.corrupt")) << "the bad file is kept aside";
    EXPECT_TRUE(save.SetInt("a", 1));
    EXPECT_EQ(SaveFile(file).GetInt("a"), 1);
  }
}

TEST_F(StoresTest, WriteIntoReadOnlyDirectoryKeepsOldValue) {
  fs::path file = dir / "prefs.json";
  PreferenceStore prefs(file);
  ASSERT_TRUE(prefs.SetString("k", "old"));
  const std::string before = ReadText(file);
  {
    // Read and execute without write: the existing file can still be read, but no temporary file
    // can be created beside it.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    ScopedNoPermissionOverride noOverride;
    if (CanCreateIn(dir.Path())) GTEST_SKIP() << "permissions are not enforced for this process";
    log->Clear();
    // Replacing a value, adding a key and deleting everything must each fail without touching
    // memory, so "k" still reads "old" and "other" never appears.
    EXPECT_FALSE(prefs.SetString("k", "new"));
    EXPECT_FALSE(prefs.SetString("other", "x"));
    EXPECT_FALSE(prefs.DeleteAll());
    EXPECT_EQ(prefs.GetString("k"), "old");
    EXPECT_FALSE(prefs.HasKey("other"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, file.string()));
  }
  fs::permissions(dir.Path(), fs::perms::owner_all);
  EXPECT_EQ(ReadText(file), before);
  EXPECT_EQ(PreferenceStore(file).GetString("k"), "old");
}

TEST_F(StoresTest, WriteCutShortByFileSizeLimitKeepsOldValue) {
  fs::path file = dir / "save.json";
  SaveFile save(file);
  ASSERT_TRUE(save.SetString("k", "old"));
  const std::string before = ReadText(file);

  // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write call fails instead and the store can report it.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised back to the saved value. The
  // 1000-character string can't fit in 64 bytes.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because the limit applies to any file this process
  // writes, including test output sent to a file. The signal handler is put back after the limit
  // for the same reason.
  bool ok = save.SetString("k", std::string(1000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(save.GetString("k"), "old");
  EXPECT_TRUE(log->Contains(LogLevel::Error, file.string()));
  EXPECT_EQ(ReadText(file), before);
  EXPECT_TRUE(TempLeftovers(dir.Path()).empty()) << "a failed write removes its temporary file";
}

TEST_F(StoresTest, FilesAreOwnerOnlyWhateverTheUmask) {
  // A zero mask removes no permission bits, so the modes 0700 and 0600 seen below must be the ones
  // the stores ask for. The mask belongs to the whole process and is put back once the files
  // exist.
  mode_t oldMask = ::umask(0);
  fs::path data = dir / "data" / "vorlakin";
  {
    TestEngine run;
    ASSERT_TRUE(Stores::Open(data));
    EXPECT_TRUE(Stores::Prefs().SetInt("a", 1));
    EXPECT_TRUE(Stores::Save().SetInt("a", 1));
    ::umask(oldMask);
    EXPECT_EQ(Stores::DataDir(), data);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data / "prefs.json"), 0600u);
    EXPECT_EQ(ModeOf(data / "save.json"), 0600u);
  }
  TestEngine next;  // a new run's stores are in memory until opened
  EXPECT_TRUE(Stores::DataDir().empty());
  EXPECT_FALSE(Stores::Prefs().HasKey("a"));
  // The new value 2 stays in memory; the file from the first run still holds 1, as the next line
  // confirms.
  EXPECT_TRUE(Stores::Prefs().SetInt("a", 2));
  EXPECT_EQ(PreferenceStore(data / "prefs.json").GetInt("a"), 1);
}

// A corrupt store file does not stop the start: the run opens with that store empty, the
// file kept aside under a name no later corruption overwrites.
TEST_F(StoresTest, ACorruptStoreOpensEmptyAndEveryBadFileIsKept) {
  for (const char* name : {"save.json", "prefs.json"}) {
    SCOPED_TRACE(name);
    vktest::TempDir d;
    const fs::path file = d / name;
    // Three bad files in a row at one path go to ".corrupt", ".corrupt.1" and ".corrupt.2". The
    // round number is part of the text, so each kept file can be matched to its round.
    for (int round = 0; round < 3; ++round) {
      const std::string bad = "{ broken " + std::to_string(round);
      WriteText(file, bad);
      TestEngine run;
      ASSERT_TRUE(Stores::Open(d.Path())) << "round " << round;
      EXPECT_FALSE(Stores::Save().HasKey("a"));
      EXPECT_FALSE(Stores::Prefs().HasKey("a"));
      EXPECT_TRUE(run.log().Contains(LogLevel::Error, file.string()));
      const fs::path aside = round == 0 ? fs::path(file.string() + ".corrupt")
                                        : fs::path(file.string() + ".corrupt." + std::to_string(round));
      EXPECT_TRUE(run.log().Contains(LogLevel::Error, aside.string()));
      EXPECT_EQ(ReadText(aside), bad);
      // Opening moves the bad file away and writes no new one in its place; the store has no file
      // until something is set.
      EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(ReadText(file.string() + ".corrupt"), "{ broken 0") << "the first bad file is never overwritten";
    EXPECT_EQ(ReadText(file.string() + ".corrupt.1"), "{ broken 1");
  }
}

// A getter of another type returns its default and never converts: int 5 doesn't read as a float,
// nor the string "7" as an int. The float 2.0 is not an int after reopening either, so the file
// has to keep the type and not just the number.
TEST_F(StoresTest, ValuesKeepTheirTypes) {
  PreferenceStore prefs(dir / "prefs.json");
  prefs.SetInt("int", 5);
  prefs.SetFloat("float", 2.0f);
  prefs.SetString("string", "7");
  PreferenceStore p(dir / "prefs.json");
  EXPECT_EQ(p.GetString("int", "def"), "def");
  EXPECT_FLOAT_EQ(p.GetFloat("int", -1), -1);
  EXPECT_EQ(p.GetInt("float", -1), -1);
  EXPECT_FLOAT_EQ(p.GetFloat("float", -1), 2.0f);
  EXPECT_EQ(p.GetInt("string", -1), -1);

  SaveFile save(dir / "save.json");
  save.SetBool("bool", true);
  save.SetInt("int", 1);
  save.SetString("string", "x");
  save.SetJson("list", {1, 2});
  SaveFile s(dir / "save.json");
  EXPECT_EQ(s.GetInt("bool", -1), -1);
  EXPECT_FALSE(s.GetBool("int", false));
  EXPECT_FLOAT_EQ(s.GetFloat("int", -1), -1);
  EXPECT_EQ(s.GetJson("string"), nullptr);
  EXPECT_EQ(s.GetString("list", "def"), "def");
  // The JSON array has no "level" field to fill a Progress from, so the default comes back, while
  // the same key does read as a vector of ints.
  EXPECT_EQ(s.GetRecord("list", Progress{1, "d", {}}), (Progress{1, "d", {}})) << "a mistyped record reads as the default";
  EXPECT_EQ(s.GetRecord<std::vector<int>>("list", {}), (std::vector<int>{1, 2}));
}

TEST_F(StoresTest, OutOfRangeAndNonFiniteValuesReadOrRefuseSafely) {
  // Written by hand to get numbers into the file that SetInt's int parameter can't carry.
  // 4294967296 is 2^32, which would become 0 if cut to 32 bits; the expected -1 shows that it is
  // rejected as out of range. 2147483647 is the largest int and still reads.
  WriteText(dir / "prefs.json", R"({"big": 4294967296, "neg": -4294967296, "max": 2147483647})");
  PreferenceStore prefs(dir / "prefs.json");
  EXPECT_EQ(prefs.GetInt("big", -1), -1);
  EXPECT_EQ(prefs.GetInt("neg", -1), -1);
  EXPECT_EQ(prefs.GetInt("max", -1), 2147483647);
  // JSON has no notation for NaN or infinity, so such a float is refused when set and its key is
  // not created.
  EXPECT_FALSE(prefs.SetFloat("nan", std::nanf("")));
  EXPECT_FALSE(prefs.HasKey("nan"));
  SaveFile save(dir / "save.json");
  EXPECT_FALSE(save.SetFloat("inf", std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "non-finite"));
}

TEST_F(StoresTest, TextThatIsNotUtf8IsRefusedAndNothingIsLost) {
  PreferenceStore prefs(dir / "prefs.json");
  ASSERT_TRUE(prefs.SetString("name", "ok"));
  // The bytes FF, FE and C0 never occur in valid UTF-8. Keys are checked as well as values, and
  // the check below also reaches a string inside a JSON object.
  EXPECT_FALSE(prefs.SetString("name", "bad \xFF\xFE"));
  EXPECT_FALSE(prefs.SetInt("key \xC0", 1));
  EXPECT_EQ(prefs.GetString("name"), "ok");
  EXPECT_FALSE(prefs.HasKey("key \xC0"));
  SaveFile save;  // in memory only: refused all the same
  EXPECT_FALSE(save.SetJson("record", {{"name", "\xFF"}}));
  EXPECT_FALSE(save.HasKey("record"));
  // One error for each refusal: the value, the key and the nested string.
  EXPECT_EQ(log->Count(LogLevel::Error), 3u);
  EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetString("name"), "ok");
}

TEST_F(StoresTest, DeleteKeyAndDeleteAllReachTheFile) {
  PreferenceStore prefs(dir / "prefs.json");
  SaveFile save(dir / "save.json");
  for (const char* key : {"a", "b", "c"}) {
    prefs.SetInt(key, 1);
    save.SetInt(key, 1);
  }
  EXPECT_TRUE(prefs.DeleteKey("a"));
  // Deleting an absent key counts as success.
  EXPECT_TRUE(prefs.DeleteKey("missing"));
  EXPECT_FALSE(PreferenceStore(dir / "prefs.json").HasKey("a"));
  EXPECT_TRUE(PreferenceStore(dir / "prefs.json").HasKey("b"));
  EXPECT_TRUE(prefs.DeleteAll());
  EXPECT_TRUE(save.DeleteAll());
  PreferenceStore p(dir / "prefs.json");
  SaveFile s(dir / "save.json");
  for (const char* key : {"a", "b", "c"}) {
    EXPECT_FALSE(p.HasKey(key));
    EXPECT_FALSE(s.HasKey(key));
  }
}

// Eight threads write 25 keys each, 200 in all, to one store. Reading the live store would catch
// an update lost in memory; reading the reopened one would catch an older state written to disk
// over a newer one. The value t * 100 + k differs for each key, since k stays below 100: thread 3,
// key 7 stores 307.
TEST_F(StoresTest, ManyThreadsSettingDistinctKeysAllLand) {
  PreferenceStore prefs(dir / "prefs.json");
  constexpr int kThreads = 8, kKeys = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&prefs, t] {
      for (int k = 0; k < kKeys; ++k) prefs.SetInt("t" + std::to_string(t) + "k" + std::to_string(k), t * 100 + k);
    });
  for (auto& th : threads) th.join();
  PreferenceStore reopened(dir / "prefs.json");
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
      EXPECT_EQ(prefs.GetInt(key, -1), t * 100 + k);
      EXPECT_EQ(reopened.GetInt(key, -1), t * 100 + k);
    }
}

TEST(DefaultDataDir, FollowsXdgThenHome) {
  // Copies the value, because a later setenv may invalidate the pointer getenv returned. nullopt
  // records that the variable was not set, so that restore unsets it again and doesn't leave it
  // empty.
  auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1);
    else ::unsetenv(name);
  };
  auto xdg = keep("XDG_DATA_HOME"), home = keep("HOME");
  ::setenv("HOME", "/home/tester", 1);
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(DefaultDataDir(), fs::path("/xdg/data/vorlakin"));
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  // A relative XDG_DATA_HOME is ignored as if it were unset, and the path falls back to HOME.
  EXPECT_EQ(DefaultDataDir(), fs::path("/home/tester/.local/share/vorlakin"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultDataDir(), fs::path("/home/tester/.local/share/vorlakin"));
  // The environment is shared by the whole process, so later tests would otherwise see these
  // paths.
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}
