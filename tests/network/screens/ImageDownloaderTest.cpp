// The icon cache: an address is downloaded once and kept in the store for later runs; a bad or
// oversized image is never cached and is asked for again; the game id is percent-encoded.
#include "tests/network/screens/MoreGamesTestFixture.h"

#include <nlohmann/json.hpp>

#include "engine/Stores.h"
#include "engine/crypto/Base64.h"
#include "network/client/QuosaGamesConstants.h"

using namespace network;

namespace {

class ImageDownloaderTest : public testsupport::MoreGamesTest {
 protected:
  engine::render::TexturePtr Get(const std::string& url) {
    engine::render::TexturePtr got;
    bool called = false;
    downloader->GetTexture(url, [&](engine::render::TexturePtr t) {
      called = true;
      got = std::move(t);
    });
    EXPECT_TRUE(called);
    return got;
  }
  std::vector<std::string> StoredAddresses() {
    std::vector<std::string> urls;
    auto json = nlohmann::json::parse(engine::Stores::Prefs().GetString(EncryptedSaveKeys::Textures, "{}"), nullptr, false);
    if (json.is_object())
      for (const auto& [url, value] : json.items()) urls.push_back(url);
    return urls;
  }
};

// A PNG whose header claims a size, without the pixels to back it.
std::string ClaimedSize(std::uint32_t w, std::uint32_t h) {
  std::string png = testsupport::IconBytes(1, 1);
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>((w >> (24 - 8 * i)) & 0xff);
    png[20 + i] = static_cast<char>((h >> (24 - 8 * i)) & 0xff);
  }
  return png;
}

}  // namespace

TEST_F(ImageDownloaderTest, TheIconAddressPercentEncodesTheGameId) {
  EXPECT_EQ(ImageDownloader::IconAddress("skyforge"), QuosaGamesConstants::GAME_ICON_URL_TEMPLATE() + "skyforge.png");
  EXPECT_EQ(ImageDownloader::IconAddress("a b/../c?d#e"),
            QuosaGamesConstants::GAME_ICON_URL_TEMPLATE() + "a%20b%2F..%2Fc%3Fd%23e.png");
}

TEST_F(ImageDownloaderTest, OnlyImagesWithinTheLimitsDecode) {
  struct Case {
    const char* what;
    std::string bytes;
    bool decodes;
  };
  std::string big = testsupport::IconBytes(8, 8);
  big.resize(ImageDownloader::kMaxIconBytes + 1, '\0');
  const std::string good = testsupport::IconBytes(16, 16);
  const std::vector<Case> cases = {
      {"a small PNG", good, true},
      {"1024 x 1024", testsupport::IconBytes(1024, 1024), true},
      {"1025 wide", testsupport::IconBytes(1025, 1), false},
      {"1025 high", testsupport::IconBytes(1, 1025), false},
      {"a header claiming 60000 x 60000", ClaimedSize(60000, 60000), false},
      {"a header claiming 0 x 5", ClaimedSize(0, 5), false},
      {"more than 4 MiB", big, false},
      {"not a PNG", "GIF89a not an image at all, but long enough", false},
      {"a cut-off PNG", good.substr(0, good.size() / 2), false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    std::string why;
    auto texture = ImageDownloader::DecodeIcon(c.bytes, "x", why);
    EXPECT_EQ(texture != nullptr, c.decodes) << c.what << ": " << why;
    if (!c.decodes) {
      EXPECT_FALSE(why.empty()) << c.what;
    }
  }
}

// Empty image-data chunks carry nothing: an icon with them (before its data, between, after)
// is the same picture as without.
TEST_F(ImageDownloaderTest, EmptyDataChunksDecodeAsWithoutThem) {
  const std::string png = testsupport::IconBytes(16, 8, 90);
  const std::string emptyData("\0\0\0\0IDAT\xAE\x42\x60\x82", 12);
  const size_t data = png.find("IDAT") - 4;
  ASSERT_NE(data, std::string::npos);
  std::string why;
  auto plain = ImageDownloader::DecodeIcon(png, "x", why);
  ASSERT_TRUE(plain) << why;
  for (const std::string& bytes : {png.substr(0, data) + emptyData + png.substr(data),
                                   png.substr(0, data) + emptyData + emptyData + png.substr(data)}) {
    auto texture = ImageDownloader::DecodeIcon(bytes, "x", why);
    ASSERT_TRUE(texture) << why;
    EXPECT_EQ(texture->GetImage().ToTextureData().rgba, plain->GetImage().ToTextureData().rgba);
  }
}

// A chunk that claims more bytes than the file has is refused before anything is decoded (the
// decoder would first allocate what the chunk claims: here 2 GiB for a file of a few hundred
// bytes); what comes after the end chunk is not read.
TEST_F(ImageDownloaderTest, AChunkThatRunsPastTheEndIsRefusedBeforeDecoding) {
  const std::string png = testsupport::IconBytes(16, 8, 90);
  const size_t data = png.find("IDAT") - 4;
  struct Case {
    const char* what;
    std::string bytes;
    bool decodes;
  };
  const Case cases[] = {
      {"a data chunk claiming 2 GiB", png.substr(0, data) + std::string("\x7F\xFF\xFF\xF0IDAT", 8) + png.substr(data + 8), false},
      {"an ancillary chunk claiming more than follows", png.substr(0, data) + std::string("\0\0\x10\0tEXtab", 10) + png.substr(data), false},
      {"a chunk header cut off", png.substr(0, data + 10), false},
      {"bytes after the end chunk", png + std::string("\xFF\xFF\xFF\xFFjunk", 8), true},
  };
  for (const auto& c : cases) {
    std::string why;
    auto texture = ImageDownloader::DecodeIcon(c.bytes, "x", why);
    EXPECT_EQ(texture != nullptr, c.decodes) << c.what << ": " << why;
    if (!c.decodes) {
      EXPECT_NE(why.find("the file ends inside"), std::string::npos) << c.what << ": " << why;
    }
  }
}

// A small file whose data unpacks to far more than its header's picture (here a 2048 x 2048
// picture's data under a 16 x 16 header: 16 MiB from a few kilobytes) is refused before the
// decoder unpacks it, however it compresses.
TEST_F(ImageDownloaderTest, ImageDataThatUnpacksToMoreThanItsPictureIsRefused) {
  std::string bomb = testsupport::IconBytes(2048, 2048, 0);
  ASSERT_LT(bomb.size(), 200'000u);
  for (int i = 0; i < 4; ++i) {
    bomb[16 + i] = static_cast<char>((16u >> (24 - 8 * i)) & 0xff);
    bomb[20 + i] = static_cast<char>((16u >> (24 - 8 * i)) & 0xff);
  }
  std::string why;
  EXPECT_FALSE(ImageDownloader::DecodeIcon(bomb, "x", why));
  EXPECT_NE(why.find("unpacks to more than a 16x16 picture holds"), std::string::npos) << why;
  // Pictures that fill their header decode, at every side the cache takes.
  for (int side : {1, 3, 16, 1024}) {
    auto texture = ImageDownloader::DecodeIcon(testsupport::IconBytes(side, side), "x", why);
    ASSERT_TRUE(texture) << side << ": " << why;
    EXPECT_EQ(texture->Width(), side);
  }
}

TEST_F(ImageDownloaderTest, AnIconIsDownloadedOnceAndKeptForLaterRuns) {
  const std::string a = ImageDownloader::IconAddress("skyforge"), b = ImageDownloader::IconAddress("tilecrush");
  icons[a] = testsupport::IconBytes(32, 16);
  icons[b] = testsupport::IconBytes(8, 8, 40);
  auto first = Get(a);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Width(), 32);
  EXPECT_EQ(first->Height(), 16);
  ASSERT_TRUE(Get(a));
  EXPECT_EQ(downloads, std::vector<std::string>{a});
  ASSERT_TRUE(Get(b));
  EXPECT_EQ(StoredAddresses(), (std::vector<std::string>{a, b}));

  Restart();
  EXPECT_EQ(downloader->textureMap.size(), 2u);
  auto again = Get(a);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), 32);
  EXPECT_EQ(again->GetImage().At(0, 0), first->GetImage().At(0, 0));
  EXPECT_TRUE(downloads.empty());
}

TEST_F(ImageDownloaderTest, ABadOrMissingIconIsNeverCachedAndIsAskedForAgain) {
  const std::string url = ImageDownloader::IconAddress("pixelpets");
  icons[url] = testsupport::IconBytes(2048, 2);
  EXPECT_FALSE(Get(url));
  icons[url] = "not an image";
  EXPECT_FALSE(Get(url));
  icons.erase(url);
  EXPECT_FALSE(Get(url));
  EXPECT_EQ(downloads.size(), 3u);
  EXPECT_TRUE(downloader->textureMap.empty());
  EXPECT_TRUE(StoredAddresses().empty());
  icons[url] = testsupport::IconBytes(4, 4);
  EXPECT_TRUE(Get(url));
  EXPECT_EQ(StoredAddresses(), std::vector<std::string>{url});
}

TEST_F(ImageDownloaderTest, StoredEntriesThatDoNotDecodeAreLeftOutAndTheRestLoad) {
  const std::string good = testsupport::IconBytes(4, 4);
  nlohmann::json stored = {
      {"https://icons.test/good.png",
       engine::Base64Encode(engine::ByteView(reinterpret_cast<const std::uint8_t*>(good.data()), good.size()))},
      {"https://icons.test/notbase64.png", "***"},
      {"https://icons.test/notpng.png", "aGVsbG8="},
      {"https://icons.test/number.png", 7},
  };
  engine::Stores::Prefs().SetString(EncryptedSaveKeys::Textures, stored.dump());
  Restart();
  ASSERT_EQ(downloader->textureMap.size(), 1u);
  EXPECT_EQ(downloader->textureMap.begin()->first, "https://icons.test/good.png");
  engine::Stores::Prefs().SetString(EncryptedSaveKeys::Textures, "[1,2]");
  Restart();
  EXPECT_TRUE(downloader->textureMap.empty());
}
