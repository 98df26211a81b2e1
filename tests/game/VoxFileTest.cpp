// The .vox reader on files written here byte by byte: what it reads, what it skips, and how it
// refuses damaged files without reading past their end.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/VoxBytes.h"
#include "tools/VoxFile.h"

using namespace vktest;

namespace {

// A small complete file: a 2 x 2 x 3 model with three voxels and its own palette. PACK comes
// first, so its header starts at byte 20, after the 8-byte file header and MAIN's 12-byte chunk
// header. The damage table relies on that position.
Bytes SimpleFile() {
  return VoxFileBytes({Chunk("PACK", {1, 0, 0, 0}), SizeChunk(2, 2, 3),
                       XyziChunk({{0, 0, 0, 1}, {1, 0, 0, 2}, {1, 1, 2, 200}}), RgbaChunk()});
}

std::string ErrorOf(const Bytes& b) { return game::ReadVox(b).error; }

}  // namespace

TEST(VoxFileTest, ReadsSizeVoxelsAndPalette) {
  auto r = game::ReadVox(SimpleFile());
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.file.version, 150);
  ASSERT_EQ(r.file.models.size(), 1u);
  const auto& m = r.file.models[0];
  EXPECT_EQ(m.sizeX, 2);
  EXPECT_EQ(m.sizeZ, 3);
  ASSERT_EQ(m.voxels.size(), 3u);
  EXPECT_EQ(m.voxels[2].z, 2);
  EXPECT_EQ(m.voxels[2].colour, 200);
  // Colour index i is entry i - 1: (i, 255 - i, 7).
  EXPECT_TRUE(r.file.hasPalette);
  // Red is in the lowest byte and alpha in the highest: entry 1 is (1, 254, 7), read from the top
  // as ff 07 fe 01. For entry 200, 255 - 200 = 55 is hex 37 and 200 is hex c8.
  EXPECT_EQ(r.file.palette[1], 0xff07fe01u);
  EXPECT_EQ(r.file.palette[200], 0xff0737c8u);
  // Without scene nodes no placement is made up; the model list stands alone.
  EXPECT_TRUE(r.file.instances.empty());
}

TEST(VoxFileTest, UnknownChunksAreSkippedByTheirSizes) {
  // An unknown chunk with content and a child of its own. Skipping it takes both sizes from its
  // header; with the content size alone, the reader would land on YYYY and list that as well.
  Bytes nested = Chunk("ZZZZ", {1, 2, 3}, Chunk("YYYY", {9, 9}));
  // ZZZZ stands between SIZE and XYZI on purpose: a skipped chunk must not break the pairing of a
  // size with the voxels that follow it.
  auto r = game::ReadVox(VoxFileBytes({Chunk("NOTE", {0, 0, 0, 0}), SizeChunk(1, 1, 1), nested,
                                       XyziChunk({{0, 0, 0, 5}}), Chunk("MATL", Bytes(40, 0xee)),
                                       Chunk("LAYR", Bytes(12, 0)), Chunk("rOBJ", Bytes(8, 1))},
                                      200));
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.file.version, 200);
  ASSERT_EQ(r.file.models.size(), 1u);
  EXPECT_EQ(r.file.models[0].voxels[0].colour, 5);
  EXPECT_EQ(r.file.skippedChunks, (std::vector<std::string>{"NOTE", "ZZZZ", "MATL", "LAYR", "rOBJ"}));
}

TEST(VoxFileTest, AFileWithoutPaletteUsesTheEditorsDefault) {
  auto r = game::ReadVox(VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}})}));
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_FALSE(r.file.hasPalette);
  EXPECT_EQ(r.file.palette, game::VoxDefaultPalette());
  // Voxels use colour indices from 1 up, so entry 0 is only a filler.
  EXPECT_EQ(game::VoxDefaultPalette()[0], 0u);
  EXPECT_EQ(game::VoxDefaultPalette()[1], 0xffffffffu);  // white
  EXPECT_EQ(game::VoxDefaultPalette()[255], 0xff111111u);
}

TEST(VoxFileTest, SceneGraphPlacesEachShapeWithItsComposedTransform) {
  // root transform 0 -> group 1 -> (transform 2 -> shape 3: model 0), (transform 4 -> shape 5: model 1)
  auto r = game::ReadVox(VoxFileBytes({SizeChunk(2, 2, 2), XyziChunk({{0, 0, 0, 1}}), SizeChunk(1, 1, 1),
                                       XyziChunk({{0, 0, 0, 2}}), TransformNode(0, 1, "1 0 0"), GroupNode(1, {2, 4}),
                                       TransformNode(2, 3, "10 -4 3"), ShapeNode(3, 0),
                                       TransformNode(4, 5, "0 0 7", "17"), ShapeNode(5, 1)}));
  ASSERT_TRUE(r.Ok()) << r.error;
  ASSERT_EQ(r.file.instances.size(), 2u);
  const auto& a = r.file.instances[0];
  EXPECT_EQ(a.model, 0);
  // Translations add up from the root down: (1, 0, 0) and (10, -4, 3) give (11, -4, 3). The root
  // has no rotation, so the child's offset is not turned.
  EXPECT_EQ(a.translation[0], 11);
  EXPECT_EQ(a.translation[1], -4);
  EXPECT_EQ(a.translation[2], 3);
  const auto& b = r.file.instances[1];
  EXPECT_EQ(b.model, 1);
  EXPECT_EQ(b.translation[0], 1);
  EXPECT_EQ(b.translation[2], 7);
  // "_r" 17 = 0b0010001: row 0 takes column 1, row 1 column 0, row 0 negated.
  EXPECT_EQ(b.rotation[0][1], -1);
  EXPECT_EQ(b.rotation[1][0], 1);
  // The number gives columns only for rows 0 and 1, and row 2 takes the one that is left.
  EXPECT_EQ(b.rotation[2][2], 1);
  EXPECT_EQ(b.rotation[0][0], 0);
}

// One damaged input: what labels a failure, and message is a fragment that the reader's error has
// to contain.
struct Damage {
  const char* what;
  Bytes bytes;
  const char* message;
};

TEST(VoxFileTest, DamagedFilesAreRefusedWithAMessage) {
  Bytes good = SimpleFile();
  Bytes longCount = VoxFileBytes({SizeChunk(2, 2, 2), XyziChunk({{0, 0, 0, 1}})});
  // The index adds up what stands before the count: the file header (8), MAIN's header (12), the
  // whole SIZE chunk (24) and XYZI's header (12), which makes byte 56. The chunk's 8 bytes hold
  // the count and one voxel.
  longCount[8 + 12 + 24 + 12] = 50;  // the XYZI count, now beyond its 8 bytes
  Bytes mainTooLong = good;
  // Byte 16 is the low byte of that size: MAIN starts at 8, followed by 4 bytes of id and 4 of
  // content size.
  mainTooLong[16] += 1;  // MAIN's children size one beyond the file
  Bytes badNode;
  // The node's id comes first, then the number of pairs in its dictionary.
  PutU32(badNode, 0);
  PutU32(badNode, 1000);  // a dictionary of 1000 pairs in 8 bytes
  // Transform 0 leads to group 1, which leads back to 0. Only the depth limit ends this walk, so
  // the expected message is about depth.
  Bytes cycle = VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), TransformNode(0, 1, "0 0 0"),
                              GroupNode(1, {0})});
  // Each entry breaks one rule and expects that rule's own message, so a reader that fails earlier
  // for another reason does not pass. Byte 20 + 7 is the top byte of PACK's content size, turning
  // 4 into 0x7f000004. A y of 2 is outside a side of 2, where 0 and 1 are valid. Rotation 3 asks
  // for column 3 in row 0, but the columns are 0 to 2. In "no root node" the nodes are 3 and 4,
  // while the walk starts at 0.
  const Damage cases[] = {
      {"empty", {}, "not a .vox file"},
      {"other magic", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not a .vox file"},
      {"header only", {'V', 'O', 'X', ' ', 150, 0, 0, 0}, "ends before its MAIN chunk"},
      {"no MAIN", [] { Bytes b = VoxFileBytes({}); b[8] = 'X'; return b; }(), "the first chunk is 'XAIN', not MAIN"},
      {"MAIN past the end", mainTooLong, "MAIN announces"},
      {"chunk past its parent", [&] { Bytes b = good; b[20 + 7] = 0x7f; return b; }(), "chunk 'PACK' at byte 20 claims"},
      {"count beyond the chunk", longCount, "announces 50 voxels"},
      {"voxel outside the model",
       VoxFileBytes({SizeChunk(2, 2, 2), XyziChunk({{0, 2, 0, 1}})}), "lies outside its 2 x 2 x 2"},
      {"colour index 0", VoxFileBytes({SizeChunk(2, 2, 2), XyziChunk({{0, 0, 0, 0}})}), "colour index 0"},
      {"voxels without size", VoxFileBytes({XyziChunk({{0, 0, 0, 1}})}), "has no SIZE before it"},
      {"size zero", VoxFileBytes({SizeChunk(0, 2, 2), XyziChunk({})}), "each side must be 1 to 1024"},
      {"size huge", VoxFileBytes({SizeChunk(5000, 2, 2), XyziChunk({})}), "measures 5000 x 2 x 2"},
      {"size without voxels", VoxFileBytes({SizeChunk(1, 1, 1)}), "last SIZE has no XYZI"},
      {"no model", VoxFileBytes({RgbaChunk()}), "holds no model"},
      {"short palette", VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), Chunk("RGBA", Bytes(100, 1))}),
       "RGBA at byte"},
      {"scene node cut off", VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), Chunk("nGRP", badNode)}),
       "scene node 'nGRP'"},
      {"no root node",
       VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), TransformNode(3, 4, ""), ShapeNode(4, 0)}),
       "no root node 0"},
      {"missing node", VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), TransformNode(0, 9, "")}),
       "missing node 9"},
      {"shape of a missing model",
       VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), TransformNode(0, 1, ""), ShapeNode(1, 3)}),
       "refers to model 3 of 1"},
      {"bad rotation", VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), TransformNode(0, 1, "", "3"),
                                     ShapeNode(1, 0)}),
       "rotation \"3\""},
      {"bad translation", VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), TransformNode(0, 1, "1 x 2"),
                                        ShapeNode(1, 0)}),
       "translation \"1 x 2\""},
      {"cycle", cycle, "deeper than 64"},
      {"node twice",
       VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), ShapeNode(0, 0), ShapeNode(0, 0)}),
       "node 0 is given twice"},
  };
  for (const Damage& d : cases) {
    std::string error = ErrorOf(d.bytes);
    // Only a fragment is compared, so the rest of the wording can change; an accepted file fails
    // here too.
    EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
  }
}

TEST(VoxFileTest, EveryCutOfAFileIsReadOrRefusedNeverOverrun) {
  // Holds model, scene and palette chunks, so the cuts fall inside each kind of content as well as
  // inside the headers.
  Bytes full = VoxFileBytes({SizeChunk(3, 3, 3), XyziChunk({{0, 0, 0, 1}, {2, 2, 2, 3}}), TransformNode(0, 1, "1 2 3"),
                             ShapeNode(1, 0), RgbaChunk()});
  for (size_t n = 0; n < full.size(); ++n) {
    // A copy of exactly n bytes, so the sanitizer sees any read past it.
    std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
    auto r = game::ReadVox(cut.data(), cut.size());
    EXPECT_FALSE(r.Ok()) << "cut at " << n;  // MAIN's size always says more is missing
    EXPECT_FALSE(r.error.empty());
  }
  // The uncut file is accepted, which shows that the refusals above come from the cutting and not
  // from the file.
  EXPECT_TRUE(game::ReadVox(full).Ok());
}

TEST(VoxFileTest, FlippedBytesNeverCrashTheReader) {
  Bytes full = VoxFileBytes({SizeChunk(3, 3, 3), XyziChunk({{0, 0, 0, 1}, {2, 2, 2, 3}}), TransformNode(0, 1, "1 2 3"),
                             GroupNode(1, {2}), ShapeNode(2, 0), RgbaChunk()});
  // The seed is fixed and mt19937 gives the same numbers on every platform, so a failing trial can
  // be repeated.
  std::mt19937 random(1234);
  for (int trial = 0; trial < 2000; ++trial) {
    Bytes b = full;
    // Up to three bytes change; two writes may hit the same byte, and a write may store the value
    // already there. The right side of the assignment is evaluated first since C++17, so the value
    // is drawn before the position and the sequence is well defined.
    for (int k = 0; k < 3; ++k) b[random() % b.size()] = static_cast<std::uint8_t>(random());
    auto r = game::ReadVox(b);
    // Some trials still give a readable file, for example when only a palette byte or a voxel's
    // colour changes. Success is therefore allowed, and a refusal only has to carry a message.
    if (!r.Ok()) {
      EXPECT_FALSE(r.error.empty());
    }
  }
}
