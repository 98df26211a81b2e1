// Rigidbody and colliders on scene objects, stepped by the engine's fixed step.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "tests/support/TestEngine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

// Two separate layers let queries pick out voxels alone and let the collision between the pair be
// switched off.
constexpr int kProjectileLayer = 8;
constexpr int kVoxelLayer = 9;

// Logs each enter before running the optional callback, so an enter is on record whatever the
// callback then does. Colliders are kept as raw pointers and compared by address.
struct TriggerLog : Component {
  std::vector<Collider*> others;
  std::function<void(Collider&)> onEnter;
  void OnTriggerEnter(Collider& other) override {
    others.push_back(&other);
    if (onEnter) onEnter(other);
  }
};

class PhysicsComponents : public ::testing::Test {
 protected:
  // One frame of 0.02 s is one fixed step.
  void Fixed(int steps) {
    for (int i = 0; i < steps; ++i) engine.Step(0.02);
  }

  // A trigger sphere without a Rigidbody, which is the kind of collider the tests expect to find
  // in the world's trigger grid.
  GameObject* Voxel(Vec3 at) {
    GameObject* go = GameObject::Create("voxel");
    go->layer = kVoxelLayer;
    go->transform().SetPosition(at);
    go->transform().SetLocalScale({0.25f, 0.25f, 0.25f});  // radius 0.5 x 0.25
    go->AddComponent<SphereCollider>()->SetTrigger(true);
    go->AddComponent<TriggerLog>();
    return go;
  }

  // A moving sphere of radius 0.05 that is not a trigger. Together with a voxel's 0.125 this gives
  // the radius sum 0.175, so the two touch when their centres are 0.175 apart. Gravity is off
  // unless asked for, which keeps flight paths straight and positions easy to work out.
  GameObject* Projectile(Vec3 at, Vec3 velocity, bool gravity = false) {
    GameObject* go = GameObject::Create("projectile");
    go->layer = kProjectileLayer;
    go->transform().SetPosition(at);
    auto* body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(gravity);
    go->AddComponent<SphereCollider>()->SetRadius(0.05f);
    go->AddComponent<TriggerLog>();
    body->SetVelocity(velocity);
    return go;
  }

  physics::PhysicsWorld& World() { return physics::PhysicsSystem::Get().World(); }

  TestEngine engine;
};

TriggerLog& LogOf(GameObject* go) { return *go->GetComponent<TriggerLog>(); }
Collider* ColliderOf(GameObject* go) { return go->GetComponent<Collider>(); }

}  // namespace

TEST_F(PhysicsComponents, AFallingBodyMovesItsTransformOncePerFixedStep) {
  GameObject* ball = Projectile({0, 10, 0}, {2, 0, 0}, true);
  engine.Step(0.05);  // two fixed steps
  // Two steps at speed 2 give 2 x 0.04 = 0.08. The 0.01 s left over is carried to the next frame,
  // and the transform is not moved ahead for it.
  EXPECT_NEAR(ball->transform().position().x, 0.08f, 1e-4f);
  engine.Step(0.01);  // the third one
  EXPECT_NEAR(ball->transform().position().x, 0.12f, 1e-4f);
  // Brings the total to 50 steps, exactly one second.
  Fixed(47);
  const float t = 1.0f;
  // Integrating in steps of 0.02 s strays from the exact curve by 0.5 x 9.81 x 0.02 = 0.098 after
  // one second, which the tolerance of 0.11 covers.
  EXPECT_NEAR(ball->transform().position().y, 10 - 0.5f * 9.81f * t * t, 0.11f);
  EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().y, -9.81f, 1e-3f);
}

TEST_F(PhysicsComponents, BothObjectsHearTheEnterAndTheVoxelLivesInTheGrid) {
  GameObject* voxel = Voxel({1, 0, 0});
  GameObject* ball = Projectile({0, 0, 0}, {40, 0, 0});
  EXPECT_TRUE(World().IsInTriggerGrid(ColliderOf(voxel)->handle()));
  // The ball covers 0.8 a step. Contact is at x = 0.825, so it falls in the second step, and the
  // third carries the ball clear of the voxel.
  Fixed(3);
  EXPECT_EQ(LogOf(voxel).others, std::vector<Collider*>{ColliderOf(ball)});
  EXPECT_EQ(LogOf(ball).others, std::vector<Collider*>{ColliderOf(voxel)});
  Fixed(3);
  // Passing through counts as one enter; further steps add none.
  EXPECT_EQ(LogOf(voxel).others.size(), 1u);
}

TEST_F(PhysicsComponents, HandlersSeeTheBodyWhereItTouchesAndEachOthersVelocityWrites) {
  std::vector<GameObject*> row;
  for (int i = 0; i < 4; ++i) row.push_back(Voxel({1.0f + 0.25f * i, 0, 0}));
  // One step at full speed reaches from 0.7 to 1.5. The contacts at 0.825, 1.075 and 1.325 all lie
  // on that stretch, so several handlers run within a single step.
  GameObject* ball = Projectile({0.7f, 0, 0}, {40, 0, 0});
  auto* body = ball->GetComponent<Rigidbody>();
  std::vector<float> speeds, contactX;
  for (GameObject* v : row)
    LogOf(v).onEnter = [&](Collider& other) {
      speeds.push_back(other.attachedRigidbody()->velocity().Length());
      contactX.push_back(other.transform().position().x);
      // Halves the speed for whoever is called next: the first handler reads 40 and the second 20.
      body->SetVelocity(body->velocity() * 0.5f);
    };
  Fixed(1);
  ASSERT_GE(speeds.size(), 2u);
  EXPECT_NEAR(speeds[0], 40, 1e-3f);
  EXPECT_NEAR(speeds[1], 20, 1e-3f);
  // Each handler sees the transform at its own contact point, not at the start or the end of the
  // step.
  EXPECT_NEAR(contactX[0], 1.0f - 0.175f, 1e-3f);  // one radius sum short of the first voxel
  EXPECT_NEAR(contactX[1], 1.25f - 0.175f, 1e-3f);
}

TEST_F(PhysicsComponents, AVoxelPushedByItsHandlerMovesInTheGridAtOnce) {
  GameObject* first = Voxel({1, 0, 0});
  // Its contact at 1.075 falls in the same step as the first one's at 0.825. The step must
  // therefore call handlers in order of contact and look at the second voxel's current place
  // before reporting it.
  GameObject* second = Voxel({1.25f, 0, 0});
  Projectile({0.7f, 0, 0}, {40, 0, 0});
  // The first voxel, when hit, pushes the second off the path before the sweep reaches it.
  LogOf(first).onEnter = [&](Collider&) { second->transform().Translate({0, 2, 0}, true); };
  Fixed(2);
  EXPECT_EQ(LogOf(first).others.size(), 1u);
  EXPECT_TRUE(LogOf(second).others.empty());
  EXPECT_EQ(World().ColliderCenter(ColliderOf(second)->handle()), Vec3(1.25f, 2, 0));
}

TEST_F(PhysicsComponents, AVoxelMovedByHandOntoARestingBodyIsEntered) {
  GameObject* voxel = Voxel({0, 0, 0});
  GameObject* ball = Projectile({5, 0, 0}, {});
  Fixed(2);
  EXPECT_TRUE(LogOf(voxel).others.empty());
  // The ball does not move, so there is no path to meet the voxel on. The enter has to come from
  // the overlap: the centres are 0.1 apart, less than the radius sum 0.175.
  voxel->transform().SetPosition({5, 0, 0.1f});
  Fixed(2);
  EXPECT_EQ(LogOf(voxel).others, std::vector<Collider*>{ColliderOf(ball)});
}

TEST_F(PhysicsComponents, ADeactivatedObjectsBodyLeavesAndComesBackAtRest) {
  GameObject* ball = Projectile({0, 0, 0}, {5, 0, 0});
  auto* body = ball->GetComponent<Rigidbody>();
  body->SetAngularVelocity({0, 2, 0});
  Fixed(1);
  ball->SetActive(false);
  EXPECT_FALSE(World().IsBodyActive(body->handle()));
  EXPECT_TRUE(Physics::OverlapSphere(ball->transform().position(), 0.01f).empty());
  Fixed(5);
  // One step at speed 5 gave 0.1, and the five steps spent inactive add nothing.
  EXPECT_NEAR(ball->transform().position().x, 0.1f, 1e-4f);
  ball->transform().SetPosition({3, 3, 3});  // placed while away, as a pooled object is
  ball->SetActive(true);
  // Both velocities set earlier are gone on return, and the body takes the place its transform was
  // given while away. Code that reuses a body must set its velocity again after activation.
  EXPECT_EQ(body->velocity(), Vec3::Zero());
  EXPECT_EQ(body->angularVelocity(), Vec3::Zero());
  EXPECT_EQ(body->position(), Vec3(3, 3, 3));
  Fixed(3);
  EXPECT_EQ(ball->transform().position(), Vec3(3, 3, 3));
}

TEST_F(PhysicsComponents, AKinematicBodyFollowsItsTransformThenLaunches) {
  GameObject* ball = Projectile({0, 0, 0}, {});
  auto* body = ball->GetComponent<Rigidbody>();
  body->SetKinematic(true);
  body->SetUseGravity(true);
  ball->transform().SetPosition({1, 2, 3});
  Fixed(2);
  // While kinematic the body takes its position from the transform, and gravity does not pull it
  // although it is switched on.
  EXPECT_EQ(body->position(), Vec3(1, 2, 3));
  EXPECT_EQ(ball->transform().position(), Vec3(1, 2, 3));
  body->SetKinematic(false);
  // VelocityChange adds 20 straight to the velocity, whatever the mass: one step moves the ball 20
  // x 0.02 = 0.4 along z. Gravity acts from now on as well, so only z is checked.
  body->AddForce({0, 0, 20}, ForceMode::VelocityChange);
  Fixed(1);
  EXPECT_NEAR(ball->transform().position().z, 3 + 20 * 0.02f, 1e-3f);
}

TEST_F(PhysicsComponents, CollidersBelowABodyMoveWithItAndEarlierOnesJoinIt) {
  GameObject* root = GameObject::Create("body");
  auto* own = root->AddComponent<SphereCollider>();  // made before the body: static at first
  GameObject* child = GameObject::Create("arm", &root->transform());
  child->transform().SetLocalPosition({0, 0, 1});
  auto* arm = child->AddComponent<BoxCollider>();
  arm->SetSize({0.2f, 0.2f, 0.2f});
  EXPECT_EQ(own->attachedRigidbody(), nullptr);
  // Adding the body takes over the colliders already present, both on its own object and on the
  // child.
  auto* body = root->AddComponent<Rigidbody>();
  EXPECT_EQ(own->attachedRigidbody(), body);
  EXPECT_EQ(arm->attachedRigidbody(), body);
  body->SetUseGravity(false);
  // Drag would slow the spin, and the arm would fall short of its quarter turn after 50 steps.
  body->SetAngularDrag(0);
  body->SetAngularVelocity({0, 3.14159265f / 2, 0});  // a quarter turn a second about y
  body->SetVelocity({1, 0, 0});
  Fixed(50);
  // The body turns about its object's origin, not about a point between its colliders: the origin
  // moves to x = 1 and the arm lies one unit further, at x = 2.
  const Vec3 armCenter = World().ColliderCenter(arm->handle());
  EXPECT_LT(Vec3::Distance(armCenter, child->transform().position()), 1e-3f);
  EXPECT_NEAR(armCenter.x, 2.0f, 0.02f);  // turned from +z to +x while the body moved 1 along x
  EXPECT_NEAR(armCenter.z, 0.0f, 0.02f);
  // The root's own sphere has radius 0.5 and its centre is one unit away, so a query of 0.05
  // around the arm finds the arm alone.
  EXPECT_EQ(Physics::OverlapSphere(child->transform().position(), 0.05f), std::vector<Collider*>{arm});
}

TEST_F(PhysicsComponents, ADisabledColliderIsNotFoundAndQueriesReturnComponents) {
  GameObject* voxel = Voxel({0, 0, 5});
  Collider* c = ColliderOf(voxel);
  auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, c);
  EXPECT_EQ(hit->transform(), &voxel->transform());
  // The ray stops at the voxel's surface: 5 - 0.125 = 4.875.
  EXPECT_NEAR(hit->distance, 4.875f, 1e-3f);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 0.1f, LayerBit(kVoxelLayer)), std::vector<Collider*>{c});
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 5}, 0.1f, LayerBit(kVoxelLayer)));
  // The last argument set to false leaves triggers out, and the voxel is the only thing there.
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 5}, 0.1f, LayerBit(kVoxelLayer), false));
  c->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100).has_value());
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 0.1f).empty());
  // Moved while off, it is found where it went once back on.
  voxel->transform().SetPosition({0, 0, 7});
  // A step runs while the collider is off, so the move must not be lost when that step deals with
  // changed transforms.
  Fixed(1);
  c->SetEnabled(true);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 7}, 0.1f), std::vector<Collider*>{c});
}

TEST_F(PhysicsComponents, AHandlerMayDestroyItsOwnObject) {
  GameObject* first = Voxel({1, 0, 0});
  GameObject* second = Voxel({1.25f, 0, 0});
  GameObject* ball = Projectile({0.7f, 0, 0}, {40, 0, 0});
  // The voxel is told of the contact before the projectile is. Once its handler has destroyed it,
  // the projectile's call for that pair is dropped, since the collider it would be handed is gone.
  LogOf(first).onEnter = [&](Collider&) { DestroyImmediate(first); };
  Fixed(2);
  // The projectile heard only the voxel that outlived its own handler.
  EXPECT_EQ(LogOf(ball).others, std::vector<Collider*>{ColliderOf(second)});
  EXPECT_EQ(LogOf(second).others.size(), 1u);
  // Destroying the first voxel took its grid entry along; only the second is left.
  EXPECT_EQ(World().GridEntryCount(), 1u);
}

TEST_F(PhysicsComponents, TheGameObjectLayerIsTheCollidersLayer) {
  GameObject* voxel = Voxel({1, 0, 0});
  Projectile({0, 0, 0}, {40, 0, 0});
  Physics::IgnoreLayerCollision(kProjectileLayer, kVoxelLayer);
  // The pair is set in one order and read in the other: ignoring is symmetric.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kVoxelLayer, kProjectileLayer));
  Fixed(3);
  EXPECT_TRUE(LogOf(voxel).others.empty());
  voxel->layer = 3;
  // Passes the object's new layer on to the collider held by the physics world, which is what the
  // next line reads.
  ColliderOf(voxel)->RefreshLayer();
  EXPECT_EQ(World().ColliderLayer(ColliderOf(voxel)->handle()), 3);
}

TEST_F(PhysicsComponents, SettingsMadeBeforeActivationApplyWhenTheBodyIsMade) {
  GameObject* go = GameObject::Create("pooled");
  go->SetActive(false);
  auto* body = go->AddComponent<Rigidbody>();
  body->SetKinematic(true);
  body->SetMass(3);
  // An inactive object has no body in the world yet, so the component has to keep its settings
  // until activation makes one. A null handle must not be passed to the world.
  EXPECT_TRUE(body->handle().IsNull());
  go->SetActive(true);
  ASSERT_FALSE(body->handle().IsNull());
  EXPECT_TRUE(World().IsKinematic(body->handle()));
  EXPECT_FLOAT_EQ(World().Mass(body->handle()), 3);
  Fixed(5);
  EXPECT_EQ(go->transform().position(), Vec3::Zero());
}

TEST(PhysicsLayers, NamesTurnIntoNumbersAndMasks) {
  TestEngine run;  // the names are the run's
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("no such layer"), -1);
  EXPECT_TRUE(Layers::SetName(9, "Voxel"));
  EXPECT_EQ(Layers::NameToLayer("Voxel"), 9);
  EXPECT_EQ(Layers::LayerToName(9), "Voxel");
  // The unknown name adds no bit to the mask and does not spoil the rest.
  EXPECT_EQ(Layers::GetMask({"Voxel", "Default", "nothing"}), LayerBit(9) | LayerBit(0));
  auto sink = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(sink);
  // A name may belong to one layer only, or NameToLayer would have no single answer. The next call
  // fails on its number: 32 lies outside the layer range.
  EXPECT_FALSE(Layers::SetName(10, "Voxel"));
  EXPECT_FALSE(Layers::SetName(32, "Far"));
  EXPECT_EQ(Layers::LayerToName(40), "");
  EXPECT_TRUE(Layers::SetName(9, ""));
  EXPECT_EQ(Layers::NameToLayer("Voxel"), -1);
}
