/*
 * Checks that skin pictures and interface sounds drawn or computed in code hold real content:
 * enough covered pixels, clear differences between pictures, sensible lengths and audible samples.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/screens/ScreenSounds.h"
#include "game/skins/SkinArt.h"

using game::SkinArt;

namespace {
// Counts the pixels that are more than half opaque, so faint edges don't add to the covered area.
int Opaque(const engine::render::Image& img) {
  int n = 0;
  for (const auto& p : img.Pixels()) n += p.a > 128;
  return n;
}
}  // namespace

TEST(SkinArtTest, FourDistinctSkinsWithSilhouettesAndShopPictures) {
  auto all = SkinArt::All();
  // Four skins with three pictures each: main, silhouette and shop.
  ASSERT_EQ(all.size(), 12u);
  std::set<std::string> names;
  for (const auto& [name, img] : all) {
    names.insert(name);
    EXPECT_EQ(img.Width(), 256) << name;
    // The bound is 65536 / 40, or 1638 pixels, about 2.5 percent of the picture.
    EXPECT_GT(Opaque(img), 256 * 256 / 40) << name;  // something is drawn
  }
  EXPECT_TRUE(names.count("SkinMain3") && names.count("SkinSilhouette0") && names.count("ShopSkin2"));
  // The silhouette is the shape in black; the pictures of two skins differ in colour.
  auto silhouette = SkinArt::Draw(1, SkinArt::Kind::Silhouette);
  auto main = SkinArt::Draw(1, SkinArt::Kind::Main);
  // Equal counts show that the silhouette covers as much as the picture it stands for.
  EXPECT_EQ(Opaque(silhouette), Opaque(main));
  for (const auto& p : silhouette.Pixels()) {
    if (p.a > 0) {
      EXPECT_EQ(p.r + p.g + p.b, 0);
    }
  }
  EXPECT_NE(SkinArt::Draw(0, SkinArt::Kind::Main).Pixels(), SkinArt::Draw(2, SkinArt::Kind::Main).Pixels());
  EXPECT_GT(Opaque(SkinArt::Draw(0, SkinArt::Kind::Shop)), Opaque(SkinArt::Draw(0, SkinArt::Kind::Main)));
}

TEST(SkinArtTest, ScreenSoundsAreMadeByCode) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  for (Case c : {Case{"Click", 0.05, 0.1}, Case{"Close", 0.1, 0.3}, Case{"NewSkin", 0.5, 1.0},
                 Case{"LevelMusic", 8, 12}}) {
    auto clip = game::ScreenSounds::Make(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_GE(clip->length(), c.minSeconds) << c.name;
    EXPECT_LE(clip->length(), c.maxSeconds) << c.name;
    int loudest = 0;
    // The loudest sample is checked because a silent clip would still pass the length limits.
    for (auto s : clip->samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 3000) << c.name;
  }
  EXPECT_EQ(game::ScreenSounds::Make("Nothing"), nullptr);
}
