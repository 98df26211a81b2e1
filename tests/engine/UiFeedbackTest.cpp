/*
 * Plays feedback entries through a FeedbackPlayer and checks what they leave behind: a text on the
 * canvas, a scale on the model, a callback count, a logged sound, a haptic count. The fixture
 * makes the canvas, the camera and the model that carries the player. A test adds entries, calls
 * Play and steps the engine by fixed times, so the expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "engine/audio/Audio.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Viewport.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {
class UiFeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = Ui::CreateCanvas();
    GameObject* cam = GameObject::Create("cam");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    model = GameObject::Create("model");
    player = model->AddComponent<FeedbackPlayer>();
  }
  // Declared before the engine, so the viewport has its size when the engine is built and until
  // after it is destroyed.
  ScopedViewportSize size{{1080, 1920}};
  TestEngine engine;
  Canvas* canvas = nullptr;
  GameObject* model = nullptr;
  FeedbackPlayer* player = nullptr;
};
}  // namespace

TEST_F(UiFeedbackTest, FloatingTextRisesFadesAndGoes) {
  auto& floating = player->Add<FloatingTextFeedback>();
  floating.lifetime = 1;
  floating.rise = 100;
  floating.ease = Ease::Linear;
  // Find must give back the entry that Add made, or the text read below would not be this one.
  player->Find<FloatingTextFeedback>()->text = "Awesome!";
  player->Play();
  GameObject* text = floating.lastText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetComponent<Text>()->text, "Awesome!");
  Vec2 start = RectTransform::Require(*text).ScreenCenter();
  EXPECT_NEAR(start.x, 540, 1e-2);  // the model is straight ahead of the camera
  EXPECT_NEAR(start.y, 960, 1e-2);
  EXPECT_TRUE(player->isPlaying());
  engine.StepFrames(2, 0.25);
  // Half of the one second has passed, so a linear rise of 100 has covered 50: 960 + 50 = 1010.
  EXPECT_NEAR(RectTransform::Require(*text).ScreenCenter().y, 1010, 1e-2);
  // Alpha is still full at half the lifetime and 0.5 at 0.75 s, so the fade takes up the second
  // half.
  EXPECT_EQ(text->GetComponent<Text>()->color.a, 1);
  engine.StepFrames(1, 0.25);
  EXPECT_NEAR(text->GetComponent<Text>()->color.a, 0.5f, 1e-4);
  // The raw pointer must not be used once the text is destroyed; the Ref can still be asked.
  Ref<GameObject> ref(text);
  engine.StepFrames(2, 0.25);
  EXPECT_FALSE(ref.Alive());
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(UiFeedbackTest, EntriesWaitForTheirDelayAndStopCancels) {
  int calls = 0;
  auto& call = player->Add<CallbackFeedback>();
  call.delay = 0.5f;
  call.call = [&](Vec3) { ++calls; };
  auto& punch = player->Add<PunchScaleFeedback>();
  punch.duration = 0.2f;
  // Entries run side by side, so the total is the latest end, 0.5, and not the sum 0.5 + 0.2.
  EXPECT_FLOAT_EQ(player->totalDuration(), 0.5f);
  player->Play();
  engine.StepFrames(1, 0.125);
  EXPECT_EQ(calls, 0);
  EXPECT_NE(model->transform().localScale(), Vec3(1, 1, 1));
  // Four steps of 0.125 s make exactly 0.5 s, the callback's delay, and the 0.2 s punch is over.
  engine.StepFrames(3, 0.125);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(model->transform().localScale(), Vec3(1, 1, 1));
  player->Play();
  // Stopped before any step, the second callback stays out although a full second follows.
  player->Stop();
  engine.StepFrames(4, 0.25);
  EXPECT_EQ(calls, 1);

  // Sound and haptic entries; a failing haptics library does not stop the rest.
  auto& sound = player->Add<SoundFeedback>();
  sound.clip = AudioClip::Tone("praise", 600, 0.1f);
  player->Add<HapticFeedback>();
  Haptics::Reset();
  Haptics::SetFailing(true);
  player->Play();
  // Reset also ends the failing mode, which is why the next Play counts one haptic.
  Haptics::Reset();
  ASSERT_EQ(AudioSystem::Get().nullBackend()->Log().size(), 1u);
  EXPECT_EQ(AudioSystem::Get().nullBackend()->Log()[0].clip, "praise");
  player->Play();
  EXPECT_EQ(Haptics::PlayedCount(), 1);
  Haptics::Reset();

  // Behind the camera there is nowhere to show a text.
  auto& floating = player->Add<FloatingTextFeedback>();
  floating.text = "hidden";
  // The camera stands at z -10 and looks towards 0, so z -20 is behind it.
  player->Play({0, 0, -20});
  EXPECT_EQ(floating.lastText(), nullptr);
}
