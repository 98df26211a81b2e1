// A level's voxel model as scene objects in a headless engine, through real physics: built
// from its file, set up, hit by a real projectile, breaking and flying, and bringing coins.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "tests/support/TestEngine.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "game/level/LevelLayers.h"
#include "game/level/Voxel.h"
#include "game/level/VoxelModelBuilder.h"
#include "game/level/VoxelModelFile.h"
#include "game/level/coins/CoinsAsset.h"
#include "game/level/coins/CoinsController.h"
#include "game/level/slingshot/Projectile.h"
#include "game/services/PoolManager.h"
#include "tools/LevelCommand.h"

using engine::GameObject;
using engine::Vec3;

namespace {

class LevelSceneTest : public ::testing::Test {
 protected:
  // A fixed seed makes the random parts of breaking and flying the same on each run.
  void SetUp() override { engine.UseSeededRandom(3); }

  game::VoxelModel Level(const char* name) {
    auto load = game::ReadVoxelModelFile(game::DefaultLevelsDir() / (std::string(name) + ".json"));
    // An ASSERT needs a function that returns void, so a failed load is recorded here and the test
    // goes on with the model it got.
    EXPECT_TRUE(load.Ok()) << load.Message();
    return load.model;
  }

  // A projectile like the slingshot's: a ball on the projectiles' layer.
  game::Projectile* Ball(Vec3 at, float power, float size = 2.5f) {
    GameObject* go = GameObject::Create("Projectile");
    go->layer = game::ProjectileLayer();
    go->transform().SetPosition(at);
    go->AddComponent<engine::Rigidbody>()->SetUseGravity(true);
    go->AddComponent<engine::SphereCollider>()->SetRadius(0.05f);
    auto* p = go->AddComponent<game::Projectile>();
    // The projectile is set up by hand without a slingshot, hence the null first argument. Power
    // and size come from the caller, so a test can choose how hard the ball hits.
    p->Setup(nullptr, power, size);
    return p;
  }

  void Fixed(int steps) {
    for (int i = 0; i < steps; ++i) engine.Step(0.02);
  }

  engine::TestEngine engine;
};

}  // namespace

TEST_F(LevelSceneTest, TheModelIsBuiltAsVoxelObjectsWithTriggersAndRenderers) {
  game::VoxelModel m = Level("level-01");
  game::DestructibleObject* d = game::BuildVoxelModel(m);
  d->Setup();
  ASSERT_EQ(d->_voxels.size(), m.Count());
  ASSERT_EQ(d->Destruction().Count(), m.Count());
  // Checking each 97th voxel samples the whole model, from bottom to top, without the cost of
  // testing them all.
  for (size_t i = 0; i < m.Count(); i += 97) {
    game::Voxel* v = d->_voxels[i].Get();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Index(), i);
    // The position is held in two places, the scene object and the destruction model. Both must
    // start at the position that the model file gives.
    EXPECT_EQ(v->transform().position(), m.WorldPosition(i));
    EXPECT_EQ(d->Destruction().Position(static_cast<game::VoxelIndex>(i)), m.WorldPosition(i));
    // Trigger colliders report an overlap without pushing back, so a projectile flies on through
    // the voxels that it hits.
    EXPECT_TRUE(v->Collider()->isTrigger());
    EXPECT_EQ(v->gameObject()->layer, game::VoxelLayer());
    auto* r = v->Renderer();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->shadowCastingMode, engine::render::ShadowCasting::Off);
    EXPECT_FALSE(r->useLightProbes);
    EXPECT_EQ(r->sharedMaterial()->Name(), "VoxelColored");
    // The material is shared between voxels and the colour sits in a property block on each
    // renderer, so the colour has to be read from there and not from the material.
    engine::render::PropertyBlock block;
    r->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor(), m.DisplayColor(i));
  }
  EXPECT_FLOAT_EQ(d->_percentToWin, 0.9f);
  EXPECT_EQ(d->_layerCollision, engine::physics::LayerBit(game::ProjectileLayer()));
}

TEST_F(LevelSceneTest, GradientModelsAreColouredByHeight) {
  game::VoxelModel m = Level("stress-50k");
  // Voxels are stored bottom up, so cutting the list to 2000 keeps the lowest ones.
  m.voxels.resize(2000);  // the lowest layers suffice
  // The old dependency lists still refer to voxels that the cut removed, so they are derived again
  // from the remaining cells and the model's own offsets.
  m.dependencies = game::DeriveDependencies(m.voxels, m.dependencyOffsets);
  game::DestructibleObject* d = game::BuildVoxelModel(m);
  d->Setup();
  engine::render::PropertyBlock low, high;
  d->_voxels.front()->Renderer()->GetPropertyBlock(low);
  d->_voxels.back()->Renderer()->GetPropertyBlock(high);
  EXPECT_EQ(low.GetColor(), m.DisplayColor(0));
  EXPECT_EQ(high.GetColor(), m.DisplayColor(1999));
  // Without this check, a model shown in one flat colour would pass the two comparisons above.
  EXPECT_NE(*low.GetColor(), *high.GetColor());
}

TEST_F(LevelSceneTest, AProjectileThroughRealPhysicsBreaksVoxelsAndRaisesProgress) {
  game::VoxelModel m = Level("level-04");
  game::DestructibleObject* d = game::BuildVoxelModel(m);
  d->Setup();
  float progress = 0;
  auto c = d->OnProgressDestroyObjectEvent.Connect([&](float p) { progress = p; });
  game::Projectile* ball = Ball({0, 1.2f, -7}, 10);
  // At speed 22 the ball covers about 17 units in the 40 steps, or 0.8 s, that follow. Starting
  // from z = -7, that is enough to carry it through a model around the origin.
  ball->Launch(Vec3{0, 0.12f, 1}.Normalized() * 22.0f);
  Fixed(40);
  EXPECT_GT(d->Destruction().TotalDestroyed(), 50);
  EXPECT_GT(progress, 0.0f);
  EXPECT_LT(ball->State().RawPower(), 10.0f);  // the hits cut its power
  // Broken voxels have no collider any more and fly; their objects follow the model's state.
  game::VoxelIndex broken = 0;
  while (!d->Destruction().Destroyed(broken)) ++broken;
  game::Voxel* v = d->_voxels[broken].Get();
  EXPECT_FALSE(v->Collider()->enabled());
  // The flight is computed in the destruction model, and the scene object is moved to match it.
  EXPECT_EQ(v->transform().position(), d->Destruction().Position(broken));
  // Later every piece of debris has finished and is invisible.
  Fixed(400);
  // 400 steps are 8 s, the time allowed for the last piece to finish its flight.
  EXPECT_EQ(d->Destruction().FlyingCount(), 0u);
  EXPECT_FALSE(v->Renderer()->enabled());
}

TEST_F(LevelSceneTest, SomethingElseOnTheProjectileLayerIsIgnored) {
  game::VoxelModel m = Level("level-01");
  game::DestructibleObject* d = game::BuildVoxelModel(m);
  d->Setup();
  GameObject* stray = GameObject::Create("Stray");
  stray->layer = game::ProjectileLayer();
  stray->transform().SetPosition({0, 0.5f, -4});
  auto* body = stray->AddComponent<engine::Rigidbody>();
  // Without gravity the body keeps its height of 0.5. At speed 20 it travels 16 units in 40 steps,
  // from z = -4 to z = 12, so it crosses the model.
  body->SetUseGravity(false);
  stray->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
  body->SetVelocity({0, 0, 20});
  Fixed(40);
  // The layer alone lets the stray body through the collision mask, but it has no Projectile
  // component. The contact must break nothing and must not throw.
  EXPECT_EQ(d->Destruction().TotalDestroyed(), 0);
  EXPECT_TRUE(engine.log().Texts(engine::LogLevel::Exception).empty());
}

TEST_F(LevelSceneTest, EveryThirdBrokenVoxelFliesToTheCoinIconAndPays) {
  vktest::TempDir dir;
  // The wallet saves into a temporary folder, so the test leaves the player's real save alone.
  engine::SaveFile save{dir / "save.json"};
  game::CoinsController wallet(save);
  engine::Templates::Register<engine::RectTransform>("TestCoin", [](GameObject& go) {
    engine::RectTransform::Require(go).SetSizeDelta({40, 40});
  });
  // Coins start at a voxel in the world and end at an icon on the canvas, so the scene needs a
  // main camera to relate the two.
  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = engine::Camera::kMainCameraTag;
  camera->AddComponent<engine::Camera>();
  camera->transform().SetPosition({0, 3, -10});
  camera->transform().LookAt({0, 1.5f, 0});
  GameObject* canvasObject = GameObject::Create("Canvas");
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  GameObject* icon = GameObject::Create("CoinIcon", &canvasObject->transform());
  auto& iconRect = engine::RectTransform::Require(*icon);
  iconRect.SetAnchoredPosition({400, 800});

  auto coins = std::make_shared<game::CoinsAsset>();
  coins->Setup(&iconRect, &wallet, canvas);
  game::VoxelModel m = Level("level-01");
  // Equal entries throughout give each voxel an empty range of dependents. Breaking one then
  // brings down no others, and the test controls the exact number broken.
  m.dependencies.first.assign(m.Count() + 1, 0);  // each voxel breaks alone
  m.dependencies.dependents.clear();
  game::DestructibleObject* d = game::BuildVoxelModel(m);
  d->_coinsAsset = coins;
  d->_coinTemplate = "TestCoin";
  d->Setup();
  // Six broken voxels send out two coins, one for each third voxel. The wallet ends at 6, so each
  // coin pays for the three voxels behind it.
  for (game::VoxelIndex v = 0; v < 6; ++v) d->Destruction().Destruct(v, {0, 1, 0}, 0.1f);
  engine.Step(1.0 / 60);
  EXPECT_EQ(coins->InFlight(), 2u);
  // The limit of 240 frames, or 4 s, ends the loop if a coin never arrives. The test calls Tick
  // itself to move the coins on in each frame.
  for (int f = 0; f < 240 && coins->InFlight() > 0; ++f) {
    coins->Tick();
    engine.Step(1.0 / 60);
  }
  EXPECT_EQ(coins->InFlight(), 0u);
  EXPECT_EQ(wallet.Coins(), 6);
  EXPECT_EQ(coins->LevelCoinsReward(), 6);
  // After the level ends nothing more is credited.
  coins->Clear();
  // Three more voxels would be enough for another coin, so an unchanged wallet shows that Clear
  // has stopped the payment.
  for (game::VoxelIndex v = 6; v < 9; ++v) d->Destruction().Destruct(v, {0, 1, 0}, 0.1f);
  for (int f = 0; f < 120; ++f) {
    coins->Tick();
    engine.Step(1.0 / 60);
  }
  EXPECT_EQ(wallet.Coins(), 6);
}

TEST_F(LevelSceneTest, AFrameTakesABoundedNumberOfEffectsWhileEveryBrokenVoxelCounts) {
  int explosions = 0, debris = 0;
  // The template builders only count, so the test sees how many effect objects were made without
  // needing real effects.
  engine::Templates::Register("TestExplosion", [&](GameObject&) { ++explosions; });
  engine::Templates::Register("TestDebris", [&](GameObject&) { ++debris; });
  game::VoxelModel m = Level("level-01");
  m.dependencies.first.assign(m.Count() + 1, 0);  // each voxel breaks alone
  m.dependencies.dependents.clear();
  ASSERT_GT(m.Count(), 300u);
  game::DestructibleObject* d = game::BuildVoxelModel(m);
  d->_templateExplosionStone = "TestExplosion";
  d->_templateDestroy = "TestDebris";
  d->maxEffectsPerFrame = 5;
  d->Setup();
  // 300 broken voxels in one frame would ask for 30 explosions.
  for (game::VoxelIndex v = 0; v < 300; ++v) d->Destruction().Destruct(v, {0, 1, 0}, 0.1f);
  EXPECT_EQ(d->Destruction().TotalDestroyed(), 300);
  // The budget limits only the effects. All 300 voxels still count as destroyed, or the level's
  // progress would depend on how many broke in the same frame.
  EXPECT_EQ(explosions, 5);
  engine.Step(1.0 / 60);
  // The next frame has a budget of its own.
  for (game::VoxelIndex v = 300; v < 320; ++v) d->Destruction().Destruct(v, {0, 1, 0}, 0.1f);
  // One explosion for ten voxels makes two for these 20, which is within the new budget: 5 + 2 =
  // 7.
  EXPECT_EQ(explosions, 7);
  for (int f = 0; f < 300 && d->Destruction().FlyingCount() > 0; ++f) {
    engine.Step(1.0 / 60);
    // Debris is made over many frames as pieces finish flying. With at most 5 in a frame, the
    // total after frame f cannot pass 5 * (f + 1).
    EXPECT_LE(debris, 5 * (f + 1));
  }
  EXPECT_EQ(d->Destruction().FlyingCount(), 0u);
  EXPECT_GT(debris, 0);
  // The pool is static and this fixture has no TearDown, so the test empties it here while the
  // engine still exists.
  game::PoolManager::ClearPool();
}

TEST_F(LevelSceneTest, TheLevelUsesTheModelsCoinAssetAndEmptyClipListsPlayNothing) {
  game::VoxelModel m = Level("level-01");
  game::DestructibleObject* d = game::BuildVoxelModel(m);
  auto given = std::make_shared<game::CoinsAsset>();
  d->_coinsAsset = given;
  EXPECT_EQ(d->CoinsAssetInUse(), given);
  game::DestructibleObject* bare = game::BuildVoxelModel(m);
  // With no asset given, the first request makes one and stores it in the field, so later users of
  // the level share the same one.
  auto made = bare->CoinsAssetInUse();
  ASSERT_TRUE(made);
  EXPECT_EQ(bare->_coinsAsset, made);
  // A burst large enough for the medium and the big sounds, with no clips at all.
  d->Setup();
  ASSERT_TRUE(d->_mediumHitClips.empty());
  // The dependencies are intact in this model, so breaking one voxel may already have brought down
  // a later one. Those are skipped.
  for (game::VoxelIndex v = 0; v < 120; ++v)
    if (!d->Destruction().Destroyed(v)) d->Destruction().Destruct(v, {0, 1, 0}, 0.2f);
  // The burst is followed by 30 frames so that work put off to a later frame also runs before the
  // log is checked.
  engine.StepFrames(30);
  EXPECT_TRUE(engine.log().Texts(engine::LogLevel::Exception).empty());
  EXPECT_TRUE(engine.log().Texts(engine::LogLevel::Error).empty());
}
