// The scale-in: from nothing to the object's own scale in unscaled time, exactly its own at
// the end with the clip played there; disabling restores the own scale.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "tests/support/TestEngine.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "network/screens/ScaleInAnimation.h"

using network::ScaleInAnimation;

namespace {
// Runs the scale-in on one UI object under a hand-stepped engine clock and reads the object's x
// scale between steps. Make sets the object up while it is inactive, so a test can still change
// the component's options before its own SetActive(true) starts the growth. The own scale is 2
// rather than 1, so ending at a plain unit scale would not pass. The clip arriving on the audio
// source is the sign that the growth has ended.
struct ScaleInTest : ::testing::Test {
  engine::TestEngine engine;
  engine::Canvas* canvas = engine::Ui::CreateCanvas("C");
  engine::GameObject* go = engine::Ui::CreateElement("Grows", &canvas->transform());

  ScaleInAnimation* Make(float duration, bool withClip) {
    go->SetActive(false);
    go->transform().SetLocalScale({2, 2, 1});
    auto* anim = go->AddComponent<ScaleInAnimation>();
    anim->duration = duration;
    if (withClip) {
      source = go->AddComponent<engine::AudioSource>();
      anim->clip = std::make_shared<engine::AudioClip>();
    }
    return anim;
  }
  float Scale() const { return go->transform().localScale().x; }
  engine::AudioSource* source = nullptr;
};
}  // namespace

TEST_F(ScaleInTest, GrowsFromNothingToItsOwnScaleThenPlaysItsClip) {
  auto* anim = Make(0.5f, true);
  go->SetActive(true);
  EXPECT_EQ(Scale(), 0);
  EXPECT_EQ(anim->initialScale.x, 2);
  engine.time().timeScale = 0;  // unscaled time: a paused game still grows it
  float last = 0;
  // Ten steps of 0.04 s reach 0.4 s, still short of the 0.5 s duration, so the scale must be below
  // 2 after each one. The ten steps after the loop pass the end.
  for (int i = 0; i < 10; ++i) {
    engine.Step(0.04);
    EXPECT_GT(Scale(), last);
    EXPECT_LT(Scale(), 2);
    last = Scale();
  }
  EXPECT_EQ(source->clip, nullptr);
  engine.StepFrames(10, 0.04);
  EXPECT_EQ(Scale(), 2) << "exactly its own scale";
  EXPECT_EQ(source->clip, anim->clip);
}

TEST_F(ScaleInTest, ANoDurationGrowthEndsAtOnceAndPlaysTheClipThere) {
  for (bool minScale : {false, true}) {
    SCOPED_TRACE(minScale);
    // Make adds components to go, so each round needs a new object; otherwise the second round
    // would run two animations on one object.
    go = engine::Ui::CreateElement("Grows", &canvas->transform());
    auto* anim = Make(0, true);
    anim->startWithMinScale = minScale;
    go->SetActive(true);
    EXPECT_EQ(Scale(), 2);
    EXPECT_EQ(source->clip, anim->clip);
  }
}

TEST_F(ScaleInTest, DisablingRestoresTheOwnScaleAndAnimateRestartsWithoutRetakingIt) {
  auto* anim = Make(1, false);
  go->SetActive(true);
  // 0.25 s of a one-second growth: the object is disabled part-way, not at its end.
  engine.StepFrames(5, 0.05);
  go->SetActive(false);
  EXPECT_EQ(Scale(), 2);
  go->SetActive(true);
  engine.StepFrames(30, 0.05);
  // Set after the enable, so growing back to 2 instead of 3 shows that Animate does not read the
  // current scale again.
  go->transform().SetLocalScale({3, 3, 1});
  anim->Animate();
  EXPECT_EQ(Scale(), 0);
  engine.StepFrames(30, 0.05);
  EXPECT_EQ(Scale(), 2) << "the scale taken at the enable";
}

TEST_F(ScaleInTest, WithoutPlayOnEnableItWaitsForAnimate) {
  auto* anim = Make(0.2f, false);
  anim->playsOnEnable = false;
  anim->startWithMinScale = true;
  go->SetActive(true);
  engine.StepFrames(20);
  EXPECT_EQ(Scale(), 0);
  anim->Animate();
  engine.StepFrames(20);
  EXPECT_EQ(Scale(), 2);
}
