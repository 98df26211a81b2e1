/*
 * Runs a camera brain over several virtual cameras and checks which one it shows and what pose and
 * lens reach the real camera. The fixture builds one tagged camera with a brain, and tests add
 * virtual cameras with a priority. Changes to priorities, targets or noise take effect on the next
 * engine step, so each check of the output follows a step. Cuts and zero noise are the starting
 * settings, which keeps positions exact unless a test asks for blending or shake.
 */
#include <gtest/gtest.h>

#include "tests/support/ExpectNear.h"

#include <utility>
#include <vector>

#include "tests/support/TestEngine.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"

using namespace engine;

namespace {

using vktest::ExpectNear;

class CameraRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = Camera::kMainCameraTag;
    camera = go->AddComponent<Camera>();
    brain = go->AddComponent<CameraBrain>();
    // With a cut, one step is enough for the camera to reach its new pose. The blending test
    // replaces this.
    brain->defaultBlend.style = CameraBlend::Style::Cut;
  }
  VirtualCamera* Make(const char* name, Vec3 position, int priority) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority = priority;
    // Shake would move the output off the exact positions the tests compare.
    v->noise.amplitudeGain = 0;
    return v;
  }
  TestEngine engine;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
};

}  // namespace

TEST_F(CameraRigTest, TheHighestPriorityCameraIsShown) {
  VirtualCamera* lobby = Make("lobby", {0, 5, -10}, 1);
  VirtualCamera* play = Make("play", {0, 2, -4}, 0);
  lobby->lens.fieldOfView = 40;
  std::vector<std::pair<VirtualCamera*, VirtualCamera*>> switches;
  // Records each switch as the new and the previous camera, so the end of the test can check order
  // and count.
  brain->cameraActivated.Add([&](VirtualCamera* now, VirtualCamera* before) { switches.emplace_back(now, before); });
  engine.Step();
  EXPECT_EQ(brain->activeCamera(), lobby);
  EXPECT_TRUE(lobby->isLive());
  ExpectNear(camera->gameObject()->transform().position(), {0, 5, -10});
  EXPECT_EQ(camera->fieldOfView, 40);

  play->priority = 1;  // a tie: the one enabled last wins
  lobby->priority = 0;
  engine.Step();
  EXPECT_EQ(brain->activeCamera(), play);
  ExpectNear(camera->gameObject()->transform().position(), {0, 2, -4});
  EXPECT_EQ(camera->fieldOfView, 60);

  // Both now have priority 1. The view stays on play, which was made after lobby, and no switch is
  // reported, so the list ends with three entries rather than more.
  lobby->priority = 1;
  engine.Step();
  EXPECT_EQ(brain->activeCamera(), play);

  play->gameObject()->SetActive(false);
  engine.Step();
  EXPECT_EQ(brain->activeCamera(), lobby);
  ASSERT_EQ(switches.size(), 3u);
  // The first activation has no camera before it, so the second value is null.
  EXPECT_EQ(switches[0], std::make_pair(lobby, static_cast<VirtualCamera*>(nullptr)));
  EXPECT_EQ(switches[1], std::make_pair(play, lobby));
  EXPECT_EQ(switches[2], std::make_pair(lobby, play));
}

TEST_F(CameraRigTest, OnlyEnabledBrainsAreDrivenAndCountForLive) {
  VirtualCamera* lobby = Make("lobby", {0, 5, -10}, 1);
  engine.Step();
  EXPECT_TRUE(lobby->isLive());
  EXPECT_EQ(CameraBrain::All(), std::vector<CameraBrain*>{brain});

  // Switched off, the brain leaves the camera where it is and no longer makes a camera live.
  brain->SetEnabled(false);
  // Moved while the brain is off: the output must stay at the old position and pick up this one
  // only after the brain is enabled again.
  lobby->transform().SetPosition({3, 3, -3});
  engine.Step();
  EXPECT_TRUE(CameraBrain::All().empty());
  EXPECT_FALSE(lobby->isLive());
  ExpectNear(camera->gameObject()->transform().position(), {0, 5, -10});

  brain->SetEnabled(true);
  engine.Step();
  ExpectNear(camera->gameObject()->transform().position(), {3, 3, -3});

  // A destroyed brain is gone from the rig at once.
  DestroyImmediate(camera->gameObject());
  EXPECT_TRUE(CameraBrain::All().empty());
  // A step with no brain left must still run. The fixture's camera and brain pointers dangle from
  // here on, so they can't be used.
  engine.Step();
}

TEST_F(CameraRigTest, ANewCameraIsBlendedTo) {
  brain->defaultBlend = {CameraBlend::Style::Linear, 1.0f};
  VirtualCamera* a = Make("a", {0, 0, 0}, 5);
  engine.Step(0.25);
  VirtualCamera* b = Make("b", {10, 0, 0}, 6);
  b->lens.fieldOfView = 80;
  // The frame that first sees b already counts towards the one-second blend. After 0.25 s a
  // quarter is done: x is 2.5 and the field of view is 60 + 0.25 * 20 = 65.
  engine.Step(0.25);
  EXPECT_TRUE(brain->isBlending());
  ExpectNear(camera->gameObject()->transform().position(), {2.5f, 0, 0});
  EXPECT_NEAR(camera->fieldOfView, 65, 1e-3);
  // Three more quarters complete the second, so the blend must be over and the pose exactly b's.
  engine.StepFrames(3, 0.25);
  EXPECT_FALSE(brain->isBlending());
  ExpectNear(camera->gameObject()->transform().position(), {10, 0, 0});
  (void)a;
}

TEST_F(CameraRigTest, FollowAndLookAtTargets) {
  GameObject* target = GameObject::Create("ball");
  GameObject* model = GameObject::Create("model");
  model->transform().SetPosition({0, 0, 20});
  VirtualCamera* v = Make("follow", {}, 10);
  v->followOffset = {0, 3, -6};
  v->SetFollow(target);
  v->SetLookAt(model);
  // Moved after SetFollow(), so the target's position has to be read during the step: {1, 0, 0}
  // plus the offset {0, 3, -6} gives {1, 3, -6}.
  target->transform().SetPosition({1, 0, 0});
  engine.Step();
  ExpectNear(camera->gameObject()->transform().position(), {1, 3, -6});
  Vec3 forward = camera->gameObject()->transform().forward();
  // The aim is taken from the followed position, so following must be settled before the look-at
  // direction is worked out.
  ExpectNear(forward, (Vec3{0, 0, 20} - Vec3{1, 3, -6}).Normalized());
  // The model is at the centre of the picture.
  Vec3 s = camera->WorldToViewportPoint({0, 0, 20});
  EXPECT_NEAR(s.x, 0.5f, 1e-4);
  EXPECT_NEAR(s.y, 0.5f, 1e-4);
}

TEST_F(CameraRigTest, NoiseAmplitudeGainHoldsWhatWasSet) {
  VirtualCamera* v = Make("shaky", {0, 0, 0}, 10);
  v->noise.profile = NoiseProfile::Shake();
  // A profile alone must not move anything while the gain is zero.
  engine.StepFrames(5);
  ExpectNear(camera->gameObject()->transform().position(), {0, 0, 0});
  v->noise.amplitudeGain = 1.2f;
  float biggest = 0;
  for (int i = 0; i < 30; ++i) {
    engine.Step();
    Vec3 p = camera->gameObject()->transform().position();
    // The shake profile reaches at most 0.15 along x, so a gain of 1.2 allows 0.18, plus a small
    // rounding margin.
    EXPECT_LE(std::fabs(p.x), 0.15f * 1.2f + 1e-4f);
    biggest = std::max(biggest, p.Length());
  }
  // Without a lower bound the loop would also pass if there were no shake at all.
  EXPECT_GT(biggest, 0.01f);
  EXPECT_EQ(v->noise.amplitudeGain, 1.2f);  // nothing decays it but the caller
  ExpectNear(v->gameObject()->transform().position(), {0, 0, 0});  // the shake is in the output only
  v->noise.amplitudeGain = 0;
  engine.Step();
  ExpectNear(camera->gameObject()->transform().position(), {0, 0, 0});
}
