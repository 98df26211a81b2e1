// The level's pieces made by code: templates, the slingshot, the podium, and the preview
// picture of a level.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "tests/support/TestEngine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/TempDir.h"
#include "engine/TextureData.h"
#include "game/level/DestructibleObject.h"
#include "game/level/LevelContent.h"
#include "game/level/LevelLayers.h"
#include "game/level/slingshot/ParticleController.h"
#include "game/level/slingshot/Projectile.h"
#include "game/level/slingshot/TrajectoryRenderer.h"
#include "game/services/PoolManager.h"
#include "tools/LevelPreview.h"

using engine::GameObject;

TEST(LevelContentTest, TemplatesMakeTheProjectileEffectsAndCoin) {
  engine::TestEngine engine;
  // Registration comes first because the pools below are asked for templates by name.
  game::RegisterLevelTemplates();
  for (const char* name : {game::kProjectileTemplate, game::kHitSparkleTemplate, game::kVoxelDebrisTemplate,
                           game::kVoxelExplosionTemplate, game::kCoinTemplate})
    EXPECT_TRUE(engine::Templates::Has(name)) << name;
  auto* p = game::PoolManager::GetPool<game::Projectile>(game::kProjectileTemplate, {0, 1, 0});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->gameObject()->layer, game::ProjectileLayer());
  EXPECT_TRUE(p->Body());
  EXPECT_FALSE(p->_hitClips.empty());
  // An effect plays when taken and goes back to its pool by itself when it is over.
  GameObject* effect = game::PoolManager::GetPool(game::kVoxelExplosionTemplate, {0, 1, 0});
  ASSERT_TRUE(effect);
  EXPECT_TRUE(effect->GetComponent<engine::render::ParticleSystem>()->isPlaying());
  // Nothing returns the effect by hand. Stepping the engine lets it play out, after which it must
  // be inactive and counted as idle.
  engine.StepFrames(120);
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_EQ(game::PoolManager::IdleCount(game::kVoxelExplosionTemplate), 1);
  GameObject* again = game::PoolManager::GetPool(game::kVoxelExplosionTemplate, {0, 2, 0});
  // The same pointer proves reuse instead of a second copy, and the next check proves that a
  // finished particle system is started again when it is taken.
  EXPECT_EQ(again, effect);
  EXPECT_TRUE(again->GetComponent<engine::render::ParticleSystem>()->isPlaying());
  // The pools are reached through static calls, so they are emptied here, while the engine that
  // owns the scene still exists.
  game::PoolManager::ClearPool();
}

TEST(LevelContentTest, TheSlingshotHasFourSkinsAPouchAndAPreview) {
  engine::TestEngine engine;
  game::GunController* gun = game::BuildSlingshot(nullptr, {0, 1.5f, -8});
  // Stops the test on a wrong count, since the skins are indexed next. Only skin 0 may start
  // active.
  ASSERT_EQ(gun->_skins.size(), 4u);
  EXPECT_TRUE(gun->_skins[0]->activeSelf());
  for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(gun->_skins[i]->activeSelf());
  EXPECT_TRUE(gun->_pullObject);
  ASSERT_TRUE(gun->_trajectoryRenderer);
  EXPECT_FALSE(gun->_trajectoryRenderer->Points().empty());
  EXPECT_FALSE(gun->_launchClips.empty());
  // The slingshot stands at z = -8, so facing +z points it at the origin.
  EXPECT_EQ(gun->transform().forward(), (engine::Vec3{0, 0, 1}));
  GameObject* podium = game::BuildPodium(nullptr);
  // 9.6 is twice the podium radius of 4.8 that the level file reader enforces.
  EXPECT_FLOAT_EQ(podium->transform().lossyScale().x, 9.6f);
  // Centre height plus half the thickness gives the top surface, which must lie at y = 0, where a
  // model's lowest layer starts.
  EXPECT_FLOAT_EQ(podium->transform().position().y + podium->transform().lossyScale().y / 2, 0.0f);
}

TEST(LevelContentTest, APreviewPictureOfALevel) {
  vktest::TempDir dir;
  std::ostringstream err;
  int code = game::PreviewLevel(std::filesystem::path(VK_SOURCE_DIR) / "assets/levels/level-01.json",
                                dir / "level-01.png", err);
  // Only a machine that cannot draw offscreen skips the test; every other failure reaches the
  // assertion below. A skip also leaves out the missing-file check at the end.
  if (code != 0 && err.str().find("cannot draw offscreen") != std::string::npos)
    GTEST_SKIP() << "no offscreen OpenGL here: " << err.str();
  ASSERT_EQ(code, 0) << err.str();
  // The size floor catches an empty or cut picture; no pixels are compared.
  EXPECT_GT(std::filesystem::file_size(dir / "level-01.png"), 10000u);
  std::ostringstream bad;
  EXPECT_EQ(game::PreviewLevel(dir / "none.json", dir / "x.png", bad), 1);
  EXPECT_NE(bad.str().find("no such file"), std::string::npos);
}
