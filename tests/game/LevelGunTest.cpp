// The slingshot in a headless engine with real physics and the game's pools: loading, pulling,
// launching, the ammunition and the fail order, pooled projectiles, the preview and skins.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/Templates.h"
#include "tests/support/TestEngine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "game/input/JoystickVirtual.h"
#include "game/level/LevelLayers.h"
#include "game/level/VoxelModelBuilder.h"
#include "game/level/slingshot/GunController.h"
#include "game/level/slingshot/Projectile.h"
#include "game/level/slingshot/TrajectoryMath.h"
#include "game/level/slingshot/TrajectoryRenderer.h"
#include "game/services/PoolManager.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// The name serves both as the template to build from and as the key under which the pool counts
// idle projectiles.
constexpr const char* kProjectile = "TestProjectile";

class LevelGunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pool is reached through static calls and is not part of the fixture, so projectiles left
    // from an earlier test could otherwise be handed out here.
    game::PoolManager::ClearPool();
    engine::Templates::Register<engine::Rigidbody>(kProjectile, [](GameObject& go) {
      go.layer = game::ProjectileLayer();
      go.AddComponent<engine::Rigidbody>();
      go.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
      go.AddComponent<game::Projectile>();
    });
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the pooled objects are dropped
    // while their engine still exists.
    game::PoolManager::ClearPool();
  }

  // The slingshot at (0, 1, -6) facing +z, with its pouch and preview; the stick unset up.
  game::GunController* Slingshot() {
    GameObject* sling = GameObject::Create("Slingshot");
    sling->transform().SetPosition({0, 1, -6});
    pouch = GameObject::Create("Pouch");
    pouch->transform().SetPosition({0, 1, -6});
    GameObject* previewObject = GameObject::Create("Preview");
    previewObject->AddComponent<engine::render::LineRenderer>();
    preview = previewObject->AddComponent<game::TrajectoryRenderer>();
    // The preview looks for voxels by a layer mask, so the layer number is turned into its bit.
    preview->_layerVoxel = engine::physics::LayerBit(game::VoxelLayer());
    aim = GameObject::Create("Aim");
    preview->_aim = aim;
    preview->Setup();
    auto* gun = sling->AddComponent<game::GunController>();
    gun->_projectileTemplate = kProjectile;
    gun->_pullObject = pouch;
    gun->_trajectoryRenderer = preview;
    stick = GameObject::Create("Stick")->AddComponent<game::JoystickVirtual>();
    gun->Setup(&upgradeButton, &skinChange, nullptr, stick);
    // The listeners are connected after Setup, so the list holds only changes made by the test
    // itself and not what Setup may raise.
    ammoEvents.clear();
    ammoConnection = gun->OnUpdateAmmoEvent().Connect([this](int a) { ammoEvents.push_back(a); });
    failConnection = gun->OnEmptyAmmoMagazineEvent.Connect([this] { ++fails; });
    return gun;
  }

  void Touch() {
    // The flag is set before the event is raised, so a listener that reads the stick finds the new
    // state. Release keeps the same order.
    stick->SetIsTouch(true);
    stick->OnTouchDownEvent.Raise();
  }
  void Release() {
    stick->SetIsTouch(false);
    stick->OnTouchReleasedEvent.Raise();
  }
  void Fixed(int steps) {
    // One step is 0.02 s, so 50 steps make one second of game time.
    for (int i = 0; i < steps; ++i) engine.Step(0.02);
  }

  // Members are destroyed in reverse order, so with the engine declared first the connections at
  // the end are cut before the engine and its objects go.
  engine::TestEngine engine;
  GameObject* pouch = nullptr;
  GameObject* aim = nullptr;
  game::TrajectoryRenderer* preview = nullptr;
  game::JoystickVirtual* stick = nullptr;
  game::UpgradeButtonEvent upgradeButton;
  engine::Event<int> skinChange;
  std::vector<int> ammoEvents;
  int fails = 0;
  engine::ScopedConnection ammoConnection, failConnection;
};

}  // namespace

// Counted in steps, the launches come at 5 and 60, and a flight of 10 s lasts 500, so they end at
// about 505 and 560. The checks at 515 and 575 fall after the first end and after the second.
TEST_F(LevelGunTest, TwoShotsSpendTheAmmunitionAndTheLevelFailsWhenBothHaveEnded) {
  game::GunController* gun = Slingshot();
  ASSERT_EQ(gun->Ammo(), 2);
  Touch();
  ASSERT_TRUE(gun->CurrentProjectile());
  Fixed(5);  // a pull
  Release();
  EXPECT_EQ(gun->Ammo(), 1);
  Fixed(50);  // one second later
  Touch();
  Fixed(5);
  Release();
  EXPECT_EQ(ammoEvents, (std::vector<int>{1, 0}));
  EXPECT_EQ(gun->AliveProjectiles(), 2);
  // The slingshot no longer hears the stick.
  Touch();
  EXPECT_FALSE(gun->CurrentProjectile());
  Release();
  EXPECT_EQ(ammoEvents.size(), 2u);
  // The first ends 10 s after its launch: no fail yet; the second a second later: the fail.
  Fixed(455);
  EXPECT_EQ(gun->AliveProjectiles(), 1);
  EXPECT_EQ(fails, 0);
  Fixed(60);
  EXPECT_EQ(gun->AliveProjectiles(), 0);
  EXPECT_EQ(fails, 1);
  // Further time with no projectile alive must not raise the fail event a second time.
  Fixed(60);
  EXPECT_EQ(fails, 1);
}

TEST_F(LevelGunTest, APooledProjectileStartsStillAndWithZeroSpreadFollowsThePreview) {
  // Both values are saved before Slingshot() so that the gun is set up with them. Accuracy 15
  // gives a spread of 0, where accuracy 0 gives 15 degrees.
  engine::Stores::Save().SetFloat("_accuracy", 15);  // the spread is 0
  engine::Stores::Save().SetInt("_ammo", 3);
  game::GunController* gun = Slingshot();
  EXPECT_FLOAT_EQ(gun->Spread(), 0);
  Touch();
  game::Projectile* first = gun->CurrentProjectile();
  // This spin gives the pool something to clear: without it the check for zero angular velocity
  // after reuse would prove nothing.
  first->Body()->SetAngularVelocity({0, 5, 0});
  Fixed(3);
  Release();
  (void)first;
  // 600 steps are 12 s, longer than a flight of 10 s, so the loop ends by itself and a projectile
  // that never ends cannot hang the test.
  for (int f = 0; f < 600 && gun->AliveProjectiles() > 0; ++f) Fixed(1);
  ASSERT_EQ(game::PoolManager::IdleCount(kProjectile), 1);  // back in its pool
  Touch();
  game::Projectile* p = gun->CurrentProjectile();
  ASSERT_EQ(p, first);  // the same object again, from the pool
  EXPECT_EQ(game::PoolManager::IdleCount(kProjectile), 0);
  EXPECT_EQ(p->Body()->velocity(), Vec3{});
  EXPECT_EQ(p->Body()->angularVelocity(), Vec3{});
  EXPECT_EQ(p->transform().rotation(), engine::Quat::Identity());
  EXPECT_TRUE(p->InPouch());
  for (int i = 0; i < 30; ++i) gun->TensionRope(1.0f);  // the pouch settles at its target
  // Origin and velocity are read before Release, while the pouch is still pulled back and the gun
  // still holds this aim.
  const Vec3 origin = pouch->transform().position();
  const Vec3 velocity = gun->Direction();
  EXPECT_EQ(p->transform().position(), origin);
  Release();
  // Where the flight is, the preview said it would be.
  const Vec3 gravity = engine::Physics::gravity();
  // 25 steps cover half a second of flight. The limit of 0.06 is the same for each of them, so a
  // drift that grows with time shows in the later steps first.
  for (int step = 1; step <= 25; ++step) {
    Fixed(1);
    Vec3 expected = game::PreviewPoint(origin, velocity, gravity, 0.02f, step);
    EXPECT_NEAR((p->transform().position() - expected).Length(), 0, 0.06f) << "step " << step;
  }
}

TEST_F(LevelGunTest, TheSpreadTurnsTheLaunchByTheDrawnPitchAndYaw) {
  game::GunController* gun = Slingshot();  // accuracy 0: up to 15 degrees either way
  ASSERT_FLOAT_EQ(gun->Spread(), 15);
  // Queued floats are drawn in order, pitch first and then yaw. The opposite signs make swapped
  // axes fail the comparison.
  engine.random().QueueFloat(15);
  engine.random().QueueFloat(-15);
  Touch();
  game::Projectile* p = gun->CurrentProjectile();
  gun->TensionRope(1.0f);
  Vec3 pulled = gun->Direction();
  Release();
  Fixed(1);
  Vec3 v = p->Body()->velocity();
  // One physics step has passed since the launch, so gravity has already added 0.02 s of fall to
  // the launch velocity.
  Vec3 expected = game::Spread(pulled, 15, -15) + engine::Physics::gravity() * 0.02f;
  EXPECT_NEAR((v - expected).Length(), 0, 1e-3f);
}

TEST_F(LevelGunTest, ATapBeforeAnyPullDropsTheProjectile) {
  game::GunController* gun = Slingshot();
  Touch();
  game::Projectile* p = gun->CurrentProjectile();
  // With no step or rope tension between touch and release there is no launch speed. The one step
  // that follows gives only gravity's downward part.
  Release();
  Fixed(1);
  Vec3 v = p->Body()->velocity();
  EXPECT_NEAR(v.x, 0, 1e-6f);
  EXPECT_NEAR(v.z, 0, 1e-6f);
  EXPECT_LT(v.y, 0);
}

TEST_F(LevelGunTest, ThePreviewStopsAtTheFirstVoxelItWouldTouch) {
  game::GunController* gun = Slingshot();
  // A voxel right at the pouch: the preview shows one point, the marker there.
  game::VoxelModel m;
  m.voxelSize = 0.2f;
  m.palette = {engine::Color::White()};
  m.voxels = {{0, 0, 0, 0, 1}};
  // The list of first positions has one entry more than there are voxels. Two equal entries for
  // one voxel mean that nothing depends on it.
  m.dependencies.first = {0, 0};
  game::DestructibleObject* d = game::BuildVoxelModel(m);
  d->transform().SetPosition({0, 0.9f, -8.1f});
  d->Setup();
  Fixed(1);
  preview->ShowTrajectory({0, 1, -8}, {0, 0, 10}, 0);
  EXPECT_EQ(preview->Shown(), 1);
  EXPECT_TRUE(aim->activeSelf());
  // The last argument sets the marker's size: 0 gives a scale of 0.4 and 15 gives about 0.94. The
  // size is updated even when the marker stays hidden, as the second call shows.
  EXPECT_NEAR(aim->transform().localScale().x, 0.4f, 1e-6f);
  // Clear air: every point, no marker.
  preview->ShowTrajectory({0, 1, -4}, {0, 0, 10}, 15);
  EXPECT_EQ(preview->Shown(), static_cast<int>(preview->Points().size()));
  EXPECT_FALSE(aim->activeSelf());
  EXPECT_NEAR(aim->transform().localScale().x, 0.94f, 0.005f);
  preview->Hide();
  EXPECT_EQ(preview->Line()->positionCount(), 0);
  (void)gun;
}

TEST_F(LevelGunTest, APreviewStepOfZeroIsReportedAtLoad) {
  GameObject* go = GameObject::Create("Preview");
  go->AddComponent<engine::render::LineRenderer>();
  auto* t = go->AddComponent<game::TrajectoryRenderer>();
  // A step of 0 cannot divide the preview's length into points. Setup logs it and leaves the list
  // empty, and showing a trajectory then draws nothing.
  t->_step = 0;
  t->Setup();
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "preview step 0 is not above 0"));
  EXPECT_TRUE(t->Points().empty());
  t->ShowTrajectory({}, {0, 0, 1}, 0);
  EXPECT_EQ(t->Shown(), 0);
  // Setup can be called again with good values. A length of 2.5 with a step of 1 gives two points,
  // as the remaining half step adds none.
  t->_length = 2.5f;
  t->_step = 1;
  t->Setup();
  EXPECT_EQ(t->Points().size(), 2u);
}

TEST_F(LevelGunTest, SkinsShowOneAtATime) {
  game::GunController* gun = Slingshot();
  for (int i = 0; i < 4; ++i) gun->_skins.push_back(GameObject::Create("Skin"));
  // The event passed to Setup leads to the same skin change as a direct call. An index past the
  // end, such as 7 of 4, hides all the skins.
  skinChange.Raise(2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gun->_skins[static_cast<size_t>(i)]->activeSelf(), i == 2);
  gun->ChangeSkin(7);
  for (auto& s : gun->_skins) EXPECT_FALSE(s->activeSelf());
}

TEST_F(LevelGunTest, UpgradesArriveThroughTheButtonEventAndAddAmmunition) {
  game::GunController* gun = Slingshot();
  int price = 0;
  // The callback receives a price back from the gun: 115 once the first ammunition upgrade is
  // done.
  upgradeButton.Raise("_ammo", [&](int p) { price = p; });
  EXPECT_EQ(price, 115);
  EXPECT_EQ(gun->Ammo(), 3);
  EXPECT_EQ(ammoEvents.back(), 3);
  upgradeButton.Raise("_power", [&](int p) { price = p; });
  EXPECT_FLOAT_EQ(gun->Power(), 2.5f);
  Touch();
  EXPECT_FLOAT_EQ(gun->CurrentProjectile()->State().RawPower(), 2.5f);
  gun->ResetValues();
  // The fallback of 0 differs from the expected 2, so a missing key cannot pass for a reset value.
  EXPECT_EQ(engine::Stores::Save().GetInt("_ammo", 0), 2);
}
