/*
 * Tests that JSON and PNG assets load by name from a root folder, and that each kind of failure
 * gives its own status and a message pointing at the cause. The fixture makes a temporary folder
 * and overrides the assets root with it, so a test writes files there and loads them by a relative
 * name. The background tests block the loader thread with a promise, queue loads behind it and
 * then release it, which makes the pending state visible without sleeping. The last test does
 * without the fixture, because it checks how the root itself is chosen.
 */
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, because ofstream does not create them and would fail silently.
// The temporary stream closes at the end of its statement, so the file is complete before a test
// loads it.
void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Green rises by 40 per pixel up to 200, so no two pixels are alike and a swapped or flipped one
// would show. Odd pixels have alpha 128, which also tests partial transparency.
TextureData Checker() {
  TextureData t;
  t.width = 3;
  t.height = 2;
  for (int i = 0; i < 6; ++i) {
    bool on = i % 2 == 0;
    t.rgba.insert(t.rgba.end(), {std::uint8_t(on ? 255 : 0), std::uint8_t(i * 40), 7, std::uint8_t(on ? 255 : 128)});
  }
  return t;
}

class ResourcesTest : public ::testing::Test {
 protected:
  // Must stay above root: members are built in order, and root reads dir.Path(). In reverse, the
  // override ends before the folder object is destroyed.
  vktest::TempDir dir;
  ScopedAssetsRoot root{dir.Path()};
};

}  // namespace

TEST_F(ResourcesTest, LoadsJsonByName) {
  WriteText(dir / "settings/QelvGameSettings.json", R"({"targetFrameRate": 60, "levels": ["a", "b"]})");
  auto r = Resources::LoadJson("settings/QelvGameSettings");
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.value["targetFrameRate"], 60);
  EXPECT_EQ(r.value["levels"].size(), 2u);
  EXPECT_TRUE(Resources::LoadJson("settings/QelvGameSettings.json").Ok()) << "the extension may be given";
}

TEST_F(ResourcesTest, MissingJsonIsNotFound) {
  auto r = Resources::LoadJson("settings/Nope");
  EXPECT_EQ(r.status, ResourceStatus::NotFound);
  // The message holds both the name as it was asked for and the full path that was tried,
  // extension included.
  EXPECT_NE(r.error.find("not found: 'settings/Nope'"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find((dir / "settings/Nope.json").string()), std::string::npos) << r.error;
}

TEST_F(ResourcesTest, MalformedJsonSaysWhere) {
  WriteText(dir / "bad.json", "{\n  \"a\": 1,\n  \"b\": }\n");
  auto r = Resources::LoadJson("bad");
  EXPECT_EQ(r.status, ResourceStatus::Malformed);
  EXPECT_NE(r.error.find("line 3"), std::string::npos) << r.error;
  // A folder with the right name exists but cannot be read as a file, so it is Unreadable and not
  // NotFound.
  fs::create_directories(dir / "folder.json");
  EXPECT_EQ(Resources::LoadJson("folder").status, ResourceStatus::Unreadable);
}

TEST_F(ResourcesTest, NamesThatCouldLeaveTheFolderAreRefused) {
  const std::string outside = dir.Path().filename().string() + "-outside";
  // The target really exists beside the root, so InvalidName shows that the name itself was
  // refused, not that a file was missing.
  WriteText(dir.Path().parent_path() / (outside + ".json"), "{}");
  for (std::string name : {std::string("../") + outside, std::string("a/../../") + outside,
                           (dir.Path().parent_path() / outside).string(), std::string(""), std::string("a//b"),
                           std::string("./a"), std::string("a/."), std::string("a\\b"), std::string("a/")}) {
    auto r = Resources::LoadJson(name);
    EXPECT_EQ(r.status, ResourceStatus::InvalidName) << '"' << name << '"';
  }
  // Lies outside dir, so it is removed by hand.
  fs::remove(dir.Path().parent_path() / (outside + ".json"));
  // The explicit length keeps the embedded zero byte; a plain literal would end at "a".
  EXPECT_EQ(Resources::LoadJson(std::string_view("a\0b", 3)).status, ResourceStatus::InvalidName);
  EXPECT_EQ(Resources::LoadJson("[Qelv]SplashScreen").status, ResourceStatus::NotFound) << "brackets are fine";
}

TEST_F(ResourcesTest, PngRoundTripKeepsEveryPixel) {
  TextureData t = Checker();
  fs::create_directories(dir / "sprites");
  ASSERT_TRUE(SavePng(dir / "sprites/checker.png", t));
  auto r = Resources::LoadTexture("sprites/checker");
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.value.width, 3);
  EXPECT_EQ(r.value.height, 2);
  EXPECT_EQ(r.value.rgba, t.rgba);
  // Red is in the top byte and alpha in the lowest: pixel 0 is 255, 0, 7, 255 and pixel 1 is 0,
  // 40, 7, 128. Coordinates outside the image give 0.
  EXPECT_EQ(r.value.PixelAt(0, 0), 0xFF0007FFu);
  EXPECT_EQ(r.value.PixelAt(1, 0), 0x00280780u);
  EXPECT_EQ(r.value.PixelAt(5, 5), 0u);
}

TEST_F(ResourcesTest, BadTexturesAreRefusedWithAReason) {
  std::string png = EncodePng(Checker());
  ASSERT_FALSE(png.empty());
  std::string huge = png;
  // The width follows the 8-byte signature, 4-byte chunk length and 4-byte chunk type, high byte
  // first: 0x2710 is 10000.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x27, huge[19] = 0x10;  // IHDR width 10000
  struct Case {
    const char* name;
    std::string bytes;
    const char* fragment;
  };
  // Cutting at 40 bytes keeps the signature and the whole IHDR chunk (8 + 25 = 33), so the data
  // still starts like a PNG but cannot be decoded.
  const Case cases[] = {
      {"text", "hello, not an image", "not a PNG"},
      {"truncated", png.substr(0, 40), "unreadable PNG"},
      {"huge", huge, "larger than 8192"},
      {"empty", "", "not a PNG"},
  };
  for (const Case& c : cases) {
    WriteText(dir / (std::string(c.name) + ".png"), c.bytes);
    auto r = Resources::LoadTexture(c.name);
    EXPECT_EQ(r.status, ResourceStatus::Malformed) << c.name;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.name << ": " << r.error;
  }
  EXPECT_EQ(Resources::LoadTexture("missing").status, ResourceStatus::NotFound);
  EXPECT_TRUE(EncodePng(TextureData{}).empty());
  // A 2 x 2 image needs 16 bytes and has 3; the encoder answers with an empty string.
  EXPECT_TRUE(EncodePng(TextureData{2, 2, {1, 2, 3}}).empty());
}

TEST_F(ResourcesTest, BackgroundLoadsFinishOnTheLoaderThreadInOrder) {
  WriteText(dir / "a.json", R"({"n": 1})");
  ASSERT_TRUE(SavePng(dir / "t.png", Checker()));

  // Hold the loader thread so the handles are seen pending first.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  RunOnLoaderThread([released] { released.wait(); });
  auto json = Resources::LoadJsonAsync("a");
  auto texture = Resources::LoadTextureAsync("t");
  auto missing = Resources::LoadJsonAsync("missing");
  EXPECT_FALSE(json.IsDone());
  EXPECT_EQ(json.TryGet(), nullptr);
  release.set_value();

  // Waiting for the load asked for last is enough: the two before it must be done by then.
  EXPECT_EQ(missing.Wait().status, ResourceStatus::NotFound);
  EXPECT_TRUE(json.IsDone() && texture.IsDone()) << "loads finish in the order they were asked for";
  ASSERT_NE(json.TryGet(), nullptr);
  EXPECT_EQ(json.TryGet()->value["n"], 1);
  EXPECT_EQ(texture.Wait().value.rgba, Checker().rgba);
}

TEST_F(ResourcesTest, BackgroundNameIsResolvedWhenAsked) {
  WriteText(dir / "a.json", R"({"n": 2})");
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  RunOnLoaderThread([released] { released.wait(); });
  auto json = Resources::LoadJsonAsync("a");
  vktest::TempDir other;
  {
    // The root moves before the loader is released, so the value 2 can only come from a path fixed
    // at the LoadJsonAsync call.
    ScopedAssetsRoot moved(other.Path());
    release.set_value();
    EXPECT_EQ(json.Wait().value["n"], 2);
  }
}

TEST(ResourcesRoot, OverrideThenEnvironmentThenSourceTree) {
  const char* env = std::getenv("VORLAKIN_ASSETS");
  // Copies the text, since the pointer from getenv may no longer be valid after setenv or
  // unsetenv.
  std::optional<std::string> saved = env ? std::optional<std::string>(env) : std::nullopt;
  ::unsetenv("VORLAKIN_ASSETS");
  EXPECT_EQ(Resources::Root(), fs::path(VK_SOURCE_DIR) / "assets");
  ::setenv("VORLAKIN_ASSETS", "/opt/vk-assets", 1);
  EXPECT_EQ(Resources::Root(), fs::path("/opt/vk-assets"));
  {
    ScopedAssetsRoot scoped("/tmp/elsewhere");
    EXPECT_EQ(Resources::Root(), fs::path("/tmp/elsewhere"));
  }
  EXPECT_EQ(Resources::Root(), fs::path("/opt/vk-assets"));
  // The environment belongs to the whole process, so later tests need it back as it was.
  if (saved) ::setenv("VORLAKIN_ASSETS", saved->c_str(), 1);
  else ::unsetenv("VORLAKIN_ASSETS");
}
