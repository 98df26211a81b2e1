/*
 * Checks how game states pick a camera: the controller hears a state change, raises the priority
 * of the matching cameras, lowers the others and remembers the active one, which then takes the
 * shakes. Most tests put recording rigs under the cameras and read the values written there; the
 * last one uses the engine's virtual cameras instead. The controller subscribes when it is built,
 * so it has to exist before a state is raised.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "game/IGameState.h"
#include "engine/camera/VirtualCamera.h"
#include "game/cameras/CamController.h"
#include "game/cameras/VirtualCameraRig.h"

using namespace game;

namespace {
// Stores what a camera writes, so a test can read it back or change it as another writer would.
struct RecordingRig : ICameraRig {
  int priority = 0;
  engine::Transform* follow = nullptr;
  engine::Transform* lookAt = nullptr;
  float noise = 0;
  int Priority() const override { return priority; }
  void SetPriority(int p) override { priority = p; }
  void SetFollow(engine::Transform* t) override { follow = t; }
  void SetLookAt(engine::Transform* t) override { lookAt = t; }
  float NoiseAmplitude() const override { return noise; }
  void SetNoiseAmplitude(float g) override { noise = g; }
};

struct States : IGameStateEvent {
  engine::Event<GameState> changed;
  engine::Event<GameState>& OnStateChanged() override { return changed; }
};

// Hands the new rig out through the parameter as well, so the test and the camera share one object
// and the test sees what the camera writes.
template <typename T>
T* MakeCam(const char* name, std::shared_ptr<RecordingRig>& rig) {
  rig = std::make_shared<RecordingRig>();
  auto* go = engine::GameObject::Create(name);
  go->SetActive(false);  // the rig goes in before the camera wakes
  auto* cam = go->AddComponent<T>();
  cam->SetRig(rig);
  go->SetActive(true);
  return cam;
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    preview = MakeCam<PreviewSceneCam>("preview", previewRig);
    play = MakeCam<FollowPlayerCam>("play", playRig);
    play2 = MakeCam<FollowPlayerCam>("play2", play2Rig);
  }
  // Same order as Priorities, so the rows of numbers in the tests match these cameras one to one.
  std::vector<engine::Ref<CamBase>> All() { return {preview, play, play2}; }
  std::vector<int> Priorities() { return {previewRig->priority, playRig->priority, play2Rig->priority}; }
  engine::TestEngine engine;
  States states;
  std::shared_ptr<RecordingRig> previewRig, playRig, play2Rig;
  PreviewSceneCam* preview = nullptr;
  FollowPlayerCam* play = nullptr;
  FollowPlayerCam* play2 = nullptr;
};
}  // namespace

TEST_F(CameraTest, PriorityFollowsTheGameState) {
  CamController controller(states, All());
  struct Step {
    GameState state;
    std::vector<int> priorities;
    CamBase* active;
  };
  const std::vector<Step> steps = {
      {GameState::None, {0, 0, 0}, nullptr},
      {GameState::Setup, {1, 0, 0}, preview},
      // Several cameras of the type: all are raised and the last one is active.
      {GameState::GameLoop, {0, 1, 1}, play2},
      {GameState::GameComplete, {0, 1, 1}, play2},  // the result screens keep the play camera
      {GameState::GameSave, {0, 1, 1}, play2},
      {GameState::Setup, {1, 0, 0}, preview},
      {GameState::Tutorial, {0, 1, 1}, play2},
      {GameState::GameFail, {0, 1, 1}, play2},
  };
  // The rows run on one controller, so they also check the change from the state before: going
  // from GameSave to Setup has to bring both play cameras back to 0.
  for (const auto& s : steps) {
    states.changed.Raise(s.state);
    EXPECT_EQ(Priorities(), s.priorities) << ToString(s.state);
    EXPECT_EQ(controller.ActiveCam(), s.active) << ToString(s.state);
  }
  EXPECT_FALSE(engine.log().Contains(engine::LogLevel::Error, "CamController"));
}

TEST_F(CameraTest, ShakeCases) {
  CamController controller(states, All());
  controller.Shake(1.2f, 0.2f);  // no active camera yet: nothing happens
  EXPECT_EQ(playRig->noise, 0);
  // A shake without an active camera is dropped, not kept for the camera that comes next.
  EXPECT_EQ(play2->ShakeTimeLeft(), 0);

  states.changed.Raise(GameState::GameLoop);
  controller.Shake(1.2f, 0.2f);
  EXPECT_FLOAT_EQ(play2Rig->noise, 1.2f);
  // Both play cameras have the raised priority, but the shake goes to the active one alone.
  EXPECT_EQ(playRig->noise, 0);
  // Leaves 0.2 - 0.15 = 0.05 s, so the noise stays.
  play2->StepShake(0.15f);
  EXPECT_FLOAT_EQ(play2Rig->noise, 1.2f);
  // A shake during a shake restarts the timer with the new values.
  controller.Shake(0.7f, 0.3f);
  EXPECT_FLOAT_EQ(play2Rig->noise, 0.7f);
  EXPECT_FLOAT_EQ(play2->ShakeTimeLeft(), 0.3f);
  // Had the first timer gone on, its 0.05 s would end here; the new one still has 0.3 - 0.2 = 0.1
  // s.
  play2->StepShake(0.2f);
  EXPECT_FLOAT_EQ(play2Rig->noise, 0.7f);
  play2->StepShake(0.15f);  // reaches 0: silenced
  EXPECT_EQ(play2Rig->noise, 0);
  play2Rig->noise = 0.5f;  // set by someone else after the shake: left alone
  play2->StepShake(0.1f);
  EXPECT_EQ(play2Rig->noise, 0.5f);
}

TEST_F(CameraTest, ShakeEndsThroughTheFrameLoop) {
  CamController controller(states, All());
  states.changed.Raise(GameState::Tutorial);
  controller.Shake(1, 0.1f);
  // A shake of 0.1 s is six frames of 1/60 s. The checks come after five and after seven, since
  // rounding could tip the sixth either way.
  engine.StepFrames(5, 1.0 / 60);
  EXPECT_FLOAT_EQ(play2Rig->noise, 1);
  engine.StepFrames(2, 1.0 / 60);
  EXPECT_EQ(play2Rig->noise, 0);
}

TEST_F(CameraTest, FollowTargetsGoToEveryCameraOfTheType) {
  CamController controller(states, All());
  auto* target = engine::GameObject::Create("target");
  auto* aim = engine::GameObject::Create("aim");
  // The template argument picks the cameras by type, so both play cameras get the targets and the
  // lobby one does not.
  controller.SetFollow<FollowPlayerCam>(&target->transform(), &aim->transform());
  EXPECT_EQ(playRig->follow, &target->transform());
  EXPECT_EQ(play2Rig->lookAt, &aim->transform());
  EXPECT_EQ(previewRig->follow, nullptr);
}

TEST_F(CameraTest, MissingKindsAreReportedAndDestroyUnsubscribes) {
  {
    CamController onlyPlay(states, {play});
    EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "no lobby camera"));
    EXPECT_FALSE(engine.log().Contains(engine::LogLevel::Error, "no play camera"));
    // Destroy must drop the subscription; if it did not, the state raised next would lift the play
    // camera to 1.
    onlyPlay.Destroy();
    states.changed.Raise(GameState::GameLoop);
    EXPECT_EQ(playRig->priority, 0);
  }
  // Clears the errors from the first controller, so the check below sees those of the second.
  engine.log().Clear();
  // The Ref is made while the camera lives and stands empty once it is destroyed, which is how a
  // hole gets into the list.
  engine::Ref<CamBase> gone(preview);
  engine::DestroyImmediate(preview->gameObject());
  CamController withHole(states, {gone, play});
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "missing camera"));
  states.changed.Raise(GameState::Setup);  // the missing one is skipped
  EXPECT_EQ(playRig->priority, 0);
  // One handler is left, the one of the second controller.
  EXPECT_EQ(states.changed.Count(), 1u);
}

TEST(VirtualCameraRigTest, CamerasDriveTheEnginesVirtualCameras) {
  engine::TestEngine engine;
  States states;
  // The tag carries just the type of the camera to add; its value is not used.
  auto make = [](const char* name, auto tag) {
    auto* go = engine::GameObject::Create(name);
    // Added before the game camera, so it is already there when that one looks for it.
    auto* vcam = go->AddComponent<engine::VirtualCamera>();
    using T = typename decltype(tag)::type;
    go->AddComponent<T>();
    return vcam;
  };
  engine::VirtualCamera* lobby = make("lobby", std::type_identity<PreviewSceneCam>{});
  engine::VirtualCamera* playCam = make("play", std::type_identity<FollowPlayerCam>{});
  EXPECT_FALSE(engine.log().Contains(engine::LogLevel::Error, "no virtual camera"));
  // Looked up by base class, so one call serves both kinds of camera.
  std::vector<engine::Ref<CamBase>> cams{lobby->gameObject()->GetComponent<CamBase>(),
                                         playCam->gameObject()->GetComponent<CamBase>()};
  CamController controller(states, cams);
  states.changed.Raise(GameState::Setup);
  EXPECT_EQ(lobby->priority, 1);
  EXPECT_EQ(playCam->priority, 0);
  states.changed.Raise(GameState::GameLoop);
  EXPECT_EQ(lobby->priority, 0);
  EXPECT_EQ(playCam->priority, 1);
  controller.Shake(1.2f, 0.2f);
  EXPECT_FLOAT_EQ(playCam->noise.amplitudeGain, 1.2f);
  // Enough frames to outlast the 0.2 s shake.
  engine.StepFrames(13);
  EXPECT_EQ(playCam->noise.amplitudeGain, 0);
  auto* target = engine::GameObject::Create("target");
  controller.SetFollow<FollowPlayerCam>(&target->transform(), &target->transform());
  EXPECT_EQ(playCam->follow.Get(), target);
  EXPECT_EQ(playCam->lookAt.Get(), target);

  // No virtual camera on this object, so there is nothing to drive and an error is logged.
  auto* bare = engine::GameObject::Create("bare")->AddComponent<FollowPlayerCam>();
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "no virtual camera"));
  bare->SetMain();  // does nothing without a camera
  bare->ShakeCamera(1, 1);
}
