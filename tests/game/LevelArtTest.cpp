// The art made by code: the slingshot skins and the pouch as voxel meshes, and the sounds.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/TestEngine.h"
#include "engine/audio/AudioClip.h"
#include "game/level/LevelSounds.h"
#include "game/level/VoxelMesh.h"
#include "game/level/VoxelModelFile.h"
#include "tools/LevelCommand.h"

using engine::Vec3;

TEST(LevelArtTest, VoxelMeshesKeepOnlyUncoveredFacesWoundOutward) {
  game::VoxelModel m;
  m.voxelSize = 0.5f;
  m.palette = {engine::Color::White(), engine::Color::Black()};
  // The fourth number picks the palette entry: the first two voxels are white, the one on top is
  // black.
  m.voxels = {{0, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 1, 0, 1, 1}};
  // A scale of 2 on voxels of 0.5 gives cubes with an edge of 1, so the bounds below can be read
  // as voxel counts. The result has one mesh for each colour in use.
  auto meshes = game::BuildVoxelMeshes(m, 2.0f);
  ASSERT_EQ(meshes.size(), 2u);
  // Two white cubes side by side with one on top: 12 faces less the 2 touching, less the top
  // face of the first covered by the black one.
  EXPECT_EQ(meshes[0].mesh->TriangleCount(), 9u * 2);
  // The black cube loses only its bottom face to the white one below. A neighbour covers a face
  // whatever its colour, even though the two end up in different meshes.
  EXPECT_EQ(meshes[1].mesh->TriangleCount(), 5u * 2);
  EXPECT_EQ(meshes[1].colour, engine::Color::Black());
  EXPECT_EQ(meshes[0].mesh->BoundsMax(), (Vec3{2, 1, 1}));
  const auto& v = meshes[0].mesh->Vertices();
  const auto& idx = meshes[0].mesh->Indices();
  for (size_t t = 0; t < idx.size(); t += 3) {
    // The cross product of two edges gives the side that the triangle's winding faces. A positive
    // dot product with the stored normal means both agree, so a flipped triangle would show up
    // here by its number.
    Vec3 n = Vec3::Cross(v[idx[t + 1]].position - v[idx[t]].position, v[idx[t + 2]].position - v[idx[t]].position);
    EXPECT_GT(Vec3::Dot(n, v[idx[t]].normal), 0) << "triangle " << t / 3;
  }
}

TEST(LevelArtTest, FourDistinctSkinsAndThePouch) {
  std::set<std::string> names;
  // Skins with equal voxel counts would collapse into one entry, so four entries at the end show
  // that the shapes differ and not just the names.
  std::set<size_t> counts;
  for (const char* file : {"skin-1", "skin-2", "skin-3", "skin-4"}) {
    auto load = game::ReadVoxelModelFile(game::DefaultLevelsDir() / (std::string(file) + ".json"));
    ASSERT_TRUE(load.Ok()) << load.Message();
    names.insert(load.model.name);
    counts.insert(load.model.Count());
    auto meshes = game::BuildVoxelMeshes(load.model);
    EXPECT_GE(meshes.size(), 2u) << file;
    size_t triangles = 0;
    for (auto& m : meshes) triangles += m.mesh->TriangleCount();
    // A cube with nothing around it has 6 faces of 2 triangles, so 12 per voxel is the count with
    // no face dropped. Voxels that touch must bring it below that.
    EXPECT_LT(triangles, load.model.Count() * 12) << file << ": covered faces are dropped";
  }
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(counts.size(), 4u);
  auto pouch = game::ReadVoxelModelFile(game::DefaultLevelsDir() / "pouch.json");
  ASSERT_TRUE(pouch.Ok()) << pouch.Message();
}

TEST(LevelArtTest, SoundsAreMadeAndRegisteredByName) {
  engine::TestEngine run;  // the names are registered in the run's clips
  const auto& s = game::GetLevelSounds();
  EXPECT_EQ(s.launch.size(), 2u);
  EXPECT_EQ(s.hits.size(), 3u);
  EXPECT_EQ(s.mediumBursts.size(), 2u);
  EXPECT_EQ(s.bigBursts.size(), 2u);
  ASSERT_TRUE(s.coin);
  // Compares only the first clip of each kind: the big burst has to last longer than the medium
  // one.
  EXPECT_GT(s.bigBursts[0]->length(), s.mediumBursts[0]->length());
  EXPECT_GT(s.hits[0]->length(), 0.05);
  for (const char* name : {"Launch1", "Hit3", "BurstMedium2", "BurstBig1", "Coin"}) {
    auto clip = engine::AudioClips::Find(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_FALSE(clip->samples.empty()) << name;
  }
  // The same address on a second call shows that the set is kept and handed out by reference, not
  // made anew.
  EXPECT_EQ(&game::GetLevelSounds(), &s);
}
