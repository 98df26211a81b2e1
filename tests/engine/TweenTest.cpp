/*
 * Checks easing curves, tweens and sequences by stepping a TestEngine through frames of fixed
 * length and comparing positions, scales and callback counts with values worked out by hand. A
 * tween is made through Tweens, configured by chained calls and then driven by the engine's
 * frames; the returned handle is needed only to query it, stop it or put it in a sequence. Linear
 * easing is set in many tests so that the expected value is plain proportion. Each fixture test
 * has its own engine, but the time scale is set through static calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestEngine.h"
#include "engine/Time.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test {
 protected:
  GameObject* Make(const char* name = "t") { return GameObject::Create(name); }
  // Steps whole frames of `step` seconds.
  void Advance(double seconds, double step = 0.25) {
    // Rounds, since a quotient such as 2.9999999 must give 3 frames and not 2. The default step of
    // 0.25 is exact in binary, so the frame times add up without drift.
    int frames = static_cast<int>(std::lround(seconds / step));
    engine.StepFrames(frames, step);
  }
  TestEngine engine;
};

// An independent version of the elastic curve to compare with. The shift s makes it start at 0: at
// t = 0 the sine is -1/a, so the result is 1 + a * (-1/a) = 0. It needs a >= 1, as asin has no
// real result beyond 1.
float ElasticFormula(float t, float a, float p) {
  float s = p / (2 * kPi) * std::asin(1 / a);
  return 1 + a * std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / p);
}

}  // namespace

TEST(EaseTest, CurvesAtChosenTimes) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Worked by hand, for example out-quad at 0.25: 1 - 0.75 * 0.75 = 0.4375. Out-back passes 1 on
  // its way, hence 1.0876975 at half time.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::InOutSine, 0.25f, 0.14644661f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5) << EaseName(c.ease) << " " << c.t;
  // Walks the enum by number up to OutBounce, so a curve placed after it would not be visited. The
  // ends are compared exactly, with no tolerance, because a finished tween has to land on its
  // target value itself.
  for (int e = 0; e <= static_cast<int>(Ease::OutBounce); ++e) {
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0), 0) << EaseName(static_cast<Ease>(e));
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1), 1) << EaseName(static_cast<Ease>(e));
  }
}

TEST(EaseTest, ElasticOutFollowsTheFormula) {
  for (float t : {0.05f, 0.1f, 0.2f, 0.37f, 0.5f, 0.8f, 0.95f}) {
    // With the period left out, the curve must match the formula at 0.3.
    EXPECT_NEAR(EaseValue(Ease::OutElastic, t, 2.0f), ElasticFormula(t, 2, 0.3f), 1e-5) << t;
    EXPECT_NEAR(EaseValue(Ease::OutElastic, t, 1.5f, 0.4f), ElasticFormula(t, 1.5f, 0.4f), 1e-5) << t;
  }
  // Below 1 the amplitude counts as 1, so the curve still starts at 0.
  EXPECT_NEAR(EaseValue(Ease::OutElastic, 0.1f, 0.5f), ElasticFormula(0.1f, 1, 0.3f), 1e-5);
  EXPECT_NEAR(EaseValue(Ease::OutElastic, 1e-4f, 2.0f), 0, 1e-2);
}

TEST_F(TweenTest, ScaleFollowsItsEaseAndCompletesOnce) {
  GameObject* linear = Make();
  GameObject* eased = Make();
  int completed = 0;
  Tweens::Scale(linear->transform(), 2.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Tween t = Tweens::Scale(eased->transform(), 2.0f, 1.0f);  // out-quad by default
  Advance(0.25);
  EXPECT_NEAR(linear->transform().localScale().x, 1.25f, 1e-5);
  Advance(0.25);
  EXPECT_NEAR(linear->transform().localScale().y, 1.5f, 1e-5);
  // Out-quad at half time gives 0.75, so the scale from 1 to 2 stands at 1.75 while the linear one
  // is at 1.5.
  EXPECT_NEAR(eased->transform().localScale().x, 1.75f, 1e-5);
  EXPECT_TRUE(t.IsPlaying());
  Advance(0.5);
  EXPECT_EQ(linear->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(eased->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  // A further second of frames shows that a finished tween is gone and does not call OnComplete
  // again.
  Advance(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenItStarts) {
  GameObject* go = Make();
  Tweens::Move(go->transform(), {10, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  Advance(0.25);
  go->transform().SetPosition({2, 0, 0});  // moved during the delay
  Advance(0.25);
  EXPECT_NEAR(go->transform().position().x, 2, 1e-5);
  // At 0.5 the delay has just ended and x is still 2. Half a second later the tween is half way
  // from 2 to 10, which is 6; a start read at creation would have given 5.
  Advance(0.5);
  EXPECT_NEAR(go->transform().position().x, 6, 1e-4);
}

// In the first frame the setter isn't called at all, so value stays -1 and doesn't even become 0.
// The second frame counts in full and gives 0.25. The made flag keeps later updates from adding
// more tweens.
TEST_F(TweenTest, TweenMadeDuringAFrameStartsInTheNextFrame) {
  struct Starter : Component {
    void OnUpdate() override {
      if (!made) Tweens::Float(0, 1, 1, [this](float v) { value = v; }).SetEase(Ease::Linear);
      made = true;
    }
    bool made = false;
    float value = -1;
  };
  auto* s = Make()->AddComponent<Starter>();
  engine.Step(0.25);
  EXPECT_EQ(s->value, -1);
  engine.Step(0.25);
  EXPECT_NEAR(s->value, 0.25f, 1e-5);
}

// A yoyo loop plays every second pass backwards. At 1.25 the second pass is a quarter done, so x
// is 4 * 0.75 = 3, and after two passes it is back at 0. OnStepComplete fires at the end of each
// pass, OnComplete only after the last.
TEST_F(TweenTest, YoyoLoopsGoBackAndForth) {
  GameObject* go = Make();
  int steps = 0, completed = 0;
  Tweens::LocalMove(go->transform(), {4, 0, 0}, 1)
      .SetEase(Ease::Linear)
      .SetLoops(2, LoopType::Yoyo)
      .OnStepComplete([&] { ++steps; })
      .OnComplete([&] { ++completed; });
  Advance(0.5);
  EXPECT_NEAR(go->transform().localPosition().x, 2, 1e-5);
  Advance(0.75);  // 1.25: on the way back
  EXPECT_NEAR(go->transform().localPosition().x, 3, 1e-5);
  EXPECT_EQ(steps, 1);
  Advance(0.75);
  EXPECT_NEAR(go->transform().localPosition().x, 0, 1e-5);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completed, 1);

  GameObject* endless = Make();
  Tween forever = Tweens::Scale(endless->transform(), 2.0f, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  Advance(3.25);  // fourth loop, backwards, a quarter in
  EXPECT_NEAR(endless->transform().localScale().x, 1.75f, 1e-5);
  EXPECT_EQ(forever.CompletedLoops(), 3);
  Advance(100);
  EXPECT_TRUE(forever.IsActive());
}

TEST_F(TweenTest, RestartLoopsBeginAgainFromTheStart) {
  GameObject* go = Make();
  Tweens::LocalMove(go->transform(), {4, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(3);
  // A quarter into the second loop, x is 4 * 0.25 = 1: without a loop type, each loop jumps back
  // to the start. After the third loop the tween stays at 4 and is removed.
  Advance(1.25);
  EXPECT_NEAR(go->transform().localPosition().x, 1, 1e-5);
  Advance(2.0);
  EXPECT_NEAR(go->transform().localPosition().x, 4, 1e-5);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatObjectsTweens) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int killed = 0, completed = 0;
  Tweens::Scale(a->transform(), 3.0f, 1).OnKill([&] { ++killed; }).OnComplete([&] { ++completed; });
  Tweens::LocalMove(a->transform(), {5, 0, 0}, 1).OnKill([&] { ++killed; });
  Tween other = Tweens::Scale(b->transform(), 3.0f, 1).SetEase(Ease::Linear);
  EXPECT_EQ(Tweens::Count(a), 2);
  Advance(0.25);
  Vec3 frozen = a->transform().localScale();
  // Kill returns how many tweens it stopped. OnKill runs for each, OnComplete does not, and the
  // values stay where the last frame left them.
  EXPECT_EQ(Tweens::Kill(a), 2);
  EXPECT_EQ(killed, 2);
  EXPECT_FALSE(Tweens::IsTweening(a));
  Advance(0.5);
  EXPECT_EQ(a->transform().localScale(), frozen);
  EXPECT_EQ(completed, 0);
  // b has run undisturbed for 0.75 of its second: 1 + 2 * 0.75 = 2.5.
  EXPECT_NEAR(b->transform().localScale().x, 2.5f, 1e-5);
  EXPECT_TRUE(other.IsActive());

  // Killing with completion jumps to the end.
  Tweens::Kill(b, true);
  EXPECT_EQ(b->transform().localScale(), Vec3(3, 3, 3));
}

TEST_F(TweenTest, TweenDiesWithItsTarget) {
  GameObject* go = Make();
  int completed = 0;
  Tween t = Tweens::Scale(go->transform(), 2.0f, 1).OnComplete([&] { ++completed; });
  float seen = 0;
  // A float tween has only a setter and no object of its own; SetTarget is what ties its life to
  // go.
  Tween f = Tweens::Float(0, 1, 1, [&](float v) { seen = v; }).SetTarget(go).SetEase(Ease::Linear);
  Advance(0.25);
  Destroy(go);
  // Destroy is deferred, so the tween still gets this frame and reaches 0.5. After that the setter
  // is no longer called, and dying with the target does not count as completing.
  Advance(0.25);  // the object goes at the end of this frame
  EXPECT_NEAR(seen, 0.5f, 1e-5);
  Advance(0.5);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(f.IsActive());
  EXPECT_NEAR(seen, 0.5f, 1e-5);
  EXPECT_EQ(completed, 0);
}

// Join starts its tween together with the one appended before it, so the length is 1 + 0.5 + 1 =
// 2.5, and the sequence's own delay of 0.5 is not part of it. On the test's clock the first move
// runs from 0.5 to 1.5, the pause until 2.0 and the second move until 3.0.
TEST_F(TweenTest, SequenceWithJoinIntervalAndCallbacks) {
  GameObject* go = Make();
  std::vector<std::string> calls;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::LocalMove(go->transform(), {10, 0, 0}, 1).SetEase(Ease::Linear))
      .Join(Tweens::Scale(go->transform(), 2.0f, 1).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback([&] { calls.push_back("middle"); })
      .Append(Tweens::LocalMove(go->transform(), {20, 0, 0}, 1).SetEase(Ease::Linear))
      .SetDelay(0.5f)
      .OnComplete([&] { calls.push_back("done"); });
  EXPECT_EQ(Tweens::ActiveCount(), 1);  // the nested tweens belong to the sequence
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  Advance(0.5);
  EXPECT_EQ(go->transform().localPosition().x, 0);
  Advance(0.5);
  EXPECT_NEAR(go->transform().localPosition().x, 5, 1e-5);
  EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-5);
  Advance(0.5);
  EXPECT_NEAR(go->transform().localPosition().x, 10, 1e-5);
  EXPECT_TRUE(calls.empty());
  Advance(0.5);  // 2.0: the callback's time
  EXPECT_EQ(calls, std::vector<std::string>{"middle"});
  Advance(0.5);
  EXPECT_NEAR(go->transform().localPosition().x, 15, 1e-5);
  Advance(0.5);
  EXPECT_NEAR(go->transform().localPosition().x, 20, 1e-5);
  EXPECT_EQ(calls, (std::vector<std::string>{"middle", "done"}));
  EXPECT_FALSE(s.IsActive());
}

// The first tween's delay counts towards the sequence, 1 + 1 = 2. The joined tween starts at 0,
// where the first one was placed, and doesn't wait for that delay: at 0.5 back is half way while
// text is still at 1.
TEST_F(TweenTest, JoinedTweenWithItsOwnDelayStartsLater) {
  GameObject* text = Make("text");
  GameObject* back = Make("back");
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Scale(text->transform(), 2.0f, 1).SetEase(Ease::Linear).SetDelay(1))
      .Join(Tweens::Scale(back->transform(), 2.0f, 1).SetEase(Ease::Linear));
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  Advance(0.5);
  EXPECT_NEAR(back->transform().localScale().x, 1.5f, 1e-5);
  EXPECT_EQ(text->transform().localScale().x, 1);
  Advance(1.0);
  EXPECT_NEAR(text->transform().localScale().x, 1.5f, 1e-5);
}

TEST_F(TweenTest, EndlessSequencesRestartFromTheStartOrPlayAsYoyo) {
  GameObject* hand = Make("hand");
  hand->transform().SetLocalPosition({0, 100, 0});
  int ticks = 0;
  Sequence pull = Tweens::NewSequence();
  // One loop lasts 1.5 + 1 = 2.5 seconds, with the callback at its very end. The frame that
  // reaches 2.5 has to run the callback and also start the next loop, which puts y back at 100.
  pull.Append(Tweens::LocalMove(hand->transform(), {0, 20, 0}, 1.5f).SetEase(Ease::Linear))
      .AppendInterval(1)
      .AppendCallback([&] { ++ticks; })
      .SetLoops(-1);
  Advance(2.25);
  EXPECT_NEAR(hand->transform().localPosition().y, 20, 1e-4);  // holding during the pause
  EXPECT_EQ(ticks, 0);
  Advance(0.25);
  EXPECT_EQ(ticks, 1);
  EXPECT_NEAR(hand->transform().localPosition().y, 100, 1e-4);  // the next loop starts over
  Advance(0.75);  // half way down again
  EXPECT_NEAR(hand->transform().localPosition().y, 60, 1e-4);
  // Brings the clock to 10.0, the end of the fourth loop, so the callback has run four times.
  Advance(2.5 * 3 - 0.75);
  EXPECT_EQ(ticks, 4);

  GameObject* aim = Make("aim");
  Sequence sway = Tweens::NewSequence();
  sway.Append(Tweens::LocalMove(aim->transform(), {240, 0, 0}, 1).SetEase(Ease::Linear)).SetLoops(-1, LoopType::Yoyo);
  // The second pass runs backwards: a quarter in, x is 240 * 0.75 = 180. A second later the third
  // pass goes forwards again and x is 240 * 0.25 = 60.
  Advance(1.25);
  EXPECT_NEAR(aim->transform().localPosition().x, 180, 1e-3);
  Advance(1.0);
  EXPECT_NEAR(aim->transform().localPosition().x, 60, 1e-3);
  pull.Kill();
  sway.Kill();
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TwoMovesOfOneTargetRewindInOrderWhenTheSequenceRestarts) {
  GameObject* go = Make();
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::LocalMove(go->transform(), {10, 0, 0}, 1).SetEase(Ease::Linear))
      .Append(Tweens::LocalMove(go->transform(), {30, 0, 0}, 1).SetEase(Ease::Linear))
      .SetLoops(2);
  // The second move starts where the first ended, so half way it is at 10 + 20 * 0.5 = 20. The
  // next loop must begin at 0, not at the second move's start of 10; only then does a quarter of
  // the first move give 2.5.
  Advance(1.5);
  EXPECT_NEAR(go->transform().localPosition().x, 20, 1e-4);
  Advance(0.75);  // 2.25: the second loop, a quarter into the first move
  EXPECT_NEAR(go->transform().localPosition().x, 2.5f, 1e-4);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
  float scaled = 0, real = 0;
  Tweens::Float(0, 1, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
  Tweens::Float(0, 1, 1, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUnscaledTime();
  // With a scale of 0 frames still pass, but scaled time stands still. The scale is static state,
  // so the test sets it back to 1 at the end.
  Time::SetTimeScale(0);
  Advance(0.5);
  EXPECT_EQ(scaled, 0);
  EXPECT_NEAR(real, 0.5f, 1e-5);
  Time::SetTimeScale(1);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheTweenGoesOn) {
  float v = 0;
  int updates = 0;
  Tweens::Float(0, 1, 1, [&](float x) { v = x; })
      .OnUpdate([&] {
        // Throws in the first of four frames only. v reaching 1 shows that the later frames still
        // ran.
        if (++updates == 1) throw std::runtime_error("listener failed");
      });
  Advance(1);
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Exception, "listener failed"));
}

TEST_F(TweenTest, PunchScaleSwingsAndReturnsToTheStart) {
  EXPECT_NEAR(PunchShape(0.5f, 1, 0), 1, 1e-5);
  // With 0 as the last argument the shape never drops below 0; with 1 it swings past the start to
  // negative values.
  for (float t = 0.01f; t < 1; t += 0.01f) EXPECT_GE(PunchShape(t, 3, 0), 0) << t;
  EXPECT_LT(PunchShape(0.3f, 3, 1), 0);
  EXPECT_NEAR(PunchShape(0.1f, 3, 1), std::sin(kPi * 0.5f), 1e-5);

  GameObject* go = Make();
  Tweens::PunchScale(go->transform(), {0.12f, 0.12f, 0.12f}, 0.4f, 1, 0).SetEase(Ease::Linear);
  // Steps of 0.05 let a frame fall on the middle of the 0.4 seconds, where the shape peaks at 1
  // and the scale is 1 + 0.12. At the end the scale must be exactly 1 again.
  Advance(0.2, 0.05);
  EXPECT_NEAR(go->transform().localScale().x, 1.12f, 1e-4);
  Advance(0.2, 0.05);
  EXPECT_EQ(go->transform().localScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, StartedOrKilledTweensCannotJoinASequence) {
  GameObject* go = Make();
  Tween running = Tweens::Scale(go->transform(), 2.0f, 1);
  Advance(0.25);
  Sequence s = Tweens::NewSequence();
  // Appending a running tween logs an error and leaves it independent. The duration of 0 further
  // down covers both attempts, as either tween would have added a second.
  s.Append(running);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "before it has started"));
  EXPECT_FALSE(running.IsNested());
  Tween killed = Tweens::Scale(go->transform(), 2.0f, 1);
  killed.Kill();
  s.Append(killed);
  EXPECT_FLOAT_EQ(s.Duration(), 0);
  Tween handle;  // an empty handle does nothing
  handle.Kill();
  handle.Complete();
  EXPECT_FALSE(handle.IsActive());
}
