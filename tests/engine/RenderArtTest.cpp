/*
 * Tests the built-in generated artwork and the image type behind it. The artwork tests go through
 * the kinds by number, check that name and kind convert both ways, and sample a few pixels of the
 * drawn shapes. The image tests follow pixels through two conversions, to texture data and to a
 * PNG file on disk, and compare corner pixels so that a vertical flip would show. File tests work
 * in a temporary directory and also cover failing writes and reads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/TempDir.h"
#include "engine/render/GeneratedArt.h"
#include "engine/render/Image.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;


TEST(RenderArt, EveryKindIsDrawnAndNamed) {
  // The loop counts from 0 to Particle, so a kind declared after Particle would not be visited
  // until this bound is moved.
  for (int k = 0; k <= static_cast<int>(ArtKind::Particle); ++k) {
    auto kind = static_cast<ArtKind>(k);
    SCOPED_TRACE(GeneratedArt::Name(kind));
    EXPECT_EQ(GeneratedArt::FromName(GeneratedArt::Name(kind)), kind);
    TexturePtr t = GeneratedArt::GetTexture(kind);
    ASSERT_TRUE(t);
    EXPECT_EQ(t, GeneratedArt::GetTexture(kind)) << "one shared texture per kind";
    const Image& img = t->GetImage();
    ASSERT_FALSE(img.Empty());
    int opaque = 0, clear = 0;
    for (const Rgba8& p : img.Pixels()) {
      if (p.a > 200) ++opaque;
      if (p.a < 10) ++clear;
    }
    EXPECT_GT(opaque + clear / 4, 0);
    // White is exempt because it is the one kind not required to have any see-through pixels.
    if (kind != ArtKind::White) {
      EXPECT_GT(clear, 0) << "shapes have transparent surroundings";
    }
  }
  EXPECT_FALSE(GeneratedArt::FromName("Nope").has_value());
}

TEST(RenderArt, ShapesLookLikeWhatTheyAre) {
  Image coin = GeneratedArt::Draw(ArtKind::Coin);
  Color c = coin.At(64, 40).ToColor();
  EXPECT_GT(c.r, 0.9f);
  EXPECT_GT(c.g, 0.6f);
  EXPECT_LT(c.b, 0.4f) << "gold";
  EXPECT_EQ(coin.At(2, 2).a, 0);

  Image particle = GeneratedArt::Draw(ArtKind::Particle);
  EXPECT_GT(particle.At(32, 32).a, 240);
  // Same column as the centre sample but 30 pixels further up, where the particle has to have
  // faded out almost completely.
  EXPECT_LT(particle.At(32, 62).a, 10);

  Image dots = GeneratedArt::Draw(ArtKind::DottedLine);
  EXPECT_GT(dots.At(32, 16).a, 250);
  EXPECT_EQ(dots.At(1, 16).a, 0) << "gaps between dots";
  EXPECT_EQ(GeneratedArt::GetTexture(ArtKind::DottedLine)->Wrap(), TextureWrap::Repeat);

  Image hand = GeneratedArt::Draw(ArtKind::Hand);
  EXPECT_GT(hand.At(52, 100).a, 250) << "the finger points up";
  EXPECT_LT(hand.At(100, 110).a, 10);

  Sprite button = GeneratedArt::GetSprite(ArtKind::RoundButton);
  EXPECT_FALSE(button.border.Empty());
  EXPECT_EQ(button.PixelSize(), Vec2(128, 128));
}

TEST(RenderArt, TextureDataRowsAreTurnedOver) {
  Image img(2, 2);
  img.Set(0, 0, {10, 0, 0, 255});  // bottom-left
  TextureData t = img.ToTextureData();
  // Row 0 of a two-row image becomes row 1 in texture data. The packed value holds red in the
  // highest byte and alpha in the lowest, so red 10 gives 0x0A and alpha 255 gives 0xFF.
  EXPECT_EQ(t.PixelAt(0, 1), 0x0A0000FFu) << "texture data keeps the top row first";
  EXPECT_EQ(Image::FromTextureData(t).At(0, 0), (Rgba8{10, 0, 0, 255}));
  // A 3 by 3 texture needs nine pixels and gets three, which must produce an empty image instead
  // of a read past the end.
  EXPECT_TRUE(Image::FromTextureData(TextureData{3, 3, {1, 2, 3}}).Empty()) << "inconsistent data";
}

TEST(RenderArt, PngRoundTripKeepsPixelsAndOrientation) {
  vktest::TempDir dir;
  Image img(3, 2, Rgba8{0, 0, 0, 255});
  img.Set(0, 0, {255, 0, 0, 255});  // bottom-left
  img.Set(2, 1, {0, 0, 255, 128});  // top-right
  std::string error;
  fs::path file = dir.Path() / "a.png";
  ASSERT_TRUE(img.WritePng(file, error)) << error;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator{}), 1) << "no temporary left";
  Image back;
  ASSERT_TRUE(Image::ReadPng(file, back, error)) << error;
  ASSERT_EQ(back.Width(), 3);
  ASSERT_EQ(back.Height(), 2);
  EXPECT_EQ(back.At(0, 0), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(back.At(2, 1), (Rgba8{0, 0, 255, 128}));
}

TEST(RenderArt, PngErrorsAreReportedAndLeaveNoFiles) {
  vktest::TempDir dir;
  std::string error;
  Image img(2, 2);
  EXPECT_FALSE(img.WritePng(dir.Path() / "missing" / "x.png", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  // An image without pixels is refused, and the attempt must not leave a zero-length file behind.
  EXPECT_FALSE(Image().WritePng(dir.Path() / "empty.png", error));
  EXPECT_FALSE(fs::exists(dir.Path() / "empty.png"));

  Image out;
  EXPECT_FALSE(Image::ReadPng(dir.Path() / "none.png", out, error));
  std::ofstream(dir.Path() / "junk.png") << "not a picture";
  EXPECT_FALSE(Image::ReadPng(dir.Path() / "junk.png", out, error));
  EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
  EXPECT_TRUE(out.Empty());
}

}  // namespace
}  // namespace engine::render
